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

}  // namespace velmora::optimizer
