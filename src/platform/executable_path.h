#pragma once

#include <QString>

namespace velmora::platform {

// Absolute path of the running executable, readable before any Qt object exists.
QString executable_path(const char* argv0);

}  // namespace velmora::platform
