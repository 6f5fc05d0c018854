#pragma once

#include <string>
#include <vector>

namespace velmora::optimizer {

class OsInterface;

inline constexpr const char* TCPIP_INTERFACES_KEY =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";

// Key paths (relative to HKEY_LOCAL_MACHINE) of the interfaces that have an
// address, in enumeration order; empty when the parent key cannot be opened.
std::vector<std::string> interfaces_with_address(OsInterface& os);

}  // namespace velmora::optimizer
