#pragma once

#include <functional>
#include <string>

namespace velmora::optimizer {

// Receives one log message (UTF-8, without time stamp).
using Logger = std::function<void(const std::string&)>;

}  // namespace velmora::optimizer
