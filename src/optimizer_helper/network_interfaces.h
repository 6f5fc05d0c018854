#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::optimizer {

class OsInterface;

inline constexpr const char* TCPIP_INTERFACES_KEY =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";

// Key paths (relative to HKEY_LOCAL_MACHINE) of the interfaces that have an
// address, in enumeration order; empty when the parent key cannot be opened.
std::vector<std::string> interfaces_with_address(OsInterface& os);

// Whether `path` is one this program writes into a backup: the interfaces key
// and one subkey name below it. Anything else in a backup file was not ours.
bool is_interface_key_path(const std::string& path);

// Whether the interface's key is still listed; nothing when the list cannot be read.
std::optional<bool> interface_key_listed(OsInterface& os, const std::string& path);

}  // namespace velmora::optimizer
