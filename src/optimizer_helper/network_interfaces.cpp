#include "optimizer_helper/network_interfaces.h"

#include "optimizer_helper/os_interface.h"
#include "optimizer_helper/text_utils.h"

namespace velmora::optimizer {

namespace {

// A text value's address: the string, or a multi-string's first entry.
std::string address_of(const std::optional<RegValue>& value) {
    if (!value) return {};
    if (value->type != RegType::String && value->type != RegType::MultiString) return {};
    return value->strings.empty() ? std::string() : trim(value->strings.front());
}

bool is_address(const std::string& a) { return !a.empty() && a != "0.0.0.0"; }

}  // namespace

std::vector<std::string> interfaces_with_address(OsInterface& os) {
    std::vector<std::string> paths;
    const auto subkeys = os.registry_subkeys(TCPIP_INTERFACES_KEY);
    if (!subkeys) return paths;
    for (const std::string& name : *subkeys) {
        const std::string path = std::string(TCPIP_INTERFACES_KEY) + "\\" + name;
        const RegRead dhcp = os.registry_read(path, "DhcpIPAddress");
        if (!dhcp.key_opened) continue;
        std::string address = address_of(dhcp.value);
        if (!is_address(address)) address = address_of(os.registry_read(path, "IPAddress").value);
        if (is_address(address)) paths.push_back(path);
    }
    return paths;
}

bool is_interface_key_path(const std::string& path) {
    const std::string prefix = std::string(TCPIP_INTERFACES_KEY) + "\\";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string name = path.substr(prefix.size());
    if (name.size() > 255 || name == "." || name == "..") return false;
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '/') return false;
    }
    return true;
}

std::optional<bool> interface_key_listed(OsInterface& os, const std::string& path) {
    const auto subkeys = os.registry_subkeys(TCPIP_INTERFACES_KEY);
    if (!subkeys) return std::nullopt;
    for (const std::string& name : *subkeys) {
        if (std::string(TCPIP_INTERFACES_KEY) + "\\" + name == path) return true;
    }
    return false;
}

}  // namespace velmora::optimizer
