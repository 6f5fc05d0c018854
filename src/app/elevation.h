#pragma once

#include <QStringList>

namespace velmora {

// Returns true in a process with the rights it needs; otherwise asks for an
// elevated copy and returns false (the caller then ends with code 0).
bool ensure_admin(int argc, char** argv);

}  // namespace velmora
