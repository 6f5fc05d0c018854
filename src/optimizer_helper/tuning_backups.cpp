#include "optimizer_helper/tuning_backups.h"

#include "optimizer_helper/atomic_file.h"
#include "optimizer_helper/network_interfaces.h"

#include <nlohmann/json.hpp>

namespace velmora::optimizer {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* NO_DELAY_EXISTS = "TCPNoDelay_exists";
constexpr const char* NO_DELAY_VALUE = "TCPNoDelay_value";
constexpr const char* ACK_EXISTS = "TcpAckFrequency_exists";
constexpr const char* ACK_VALUE = "TcpAckFrequency_value";
constexpr const char* POWER_GUID = "original_power_scheme_guid";

Json parse_object(const std::string& text) {
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    return value.is_object() ? value : Json::object();
}

Json dword_or_null(const std::optional<uint32_t>& v) { return v ? Json(*v) : Json(nullptr); }

// A stored value: a DWORD-sized non-negative integer, or null.
bool read_value(const Json& v, std::optional<uint32_t>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (v.is_number_unsigned() && v.get<uint64_t>() <= 0xFFFFFFFFull) {
        out = v.get<uint32_t>();
        return true;
    }
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 0xFFFFFFFFll) {
        out = uint32_t(v.get<int64_t>());
        return true;
    }
    return false;
}

bool read_entry(const Json& v, FastPingEntry& e) {
    if (!v.is_object()) return false;
    for (const char* key : {NO_DELAY_EXISTS, NO_DELAY_VALUE, ACK_EXISTS, ACK_VALUE}) {
        if (!v.contains(key)) return false;
    }
    if (!v[NO_DELAY_EXISTS].is_boolean() || !v[ACK_EXISTS].is_boolean()) return false;
    e.no_delay_exists = v[NO_DELAY_EXISTS].get<bool>();
    e.ack_frequency_exists = v[ACK_EXISTS].get<bool>();
    return read_value(v[NO_DELAY_VALUE], e.no_delay_value) &&
           read_value(v[ACK_VALUE], e.ack_frequency_value);
}

}  // namespace

TuningBackups::TuningBackups(std::filesystem::path backup_dir)
    : fast_ping_path_(backup_dir / "fast_ping_backup.json"),
      power_path_(backup_dir / "optimizer_power_backup.json") {}

std::string TuningBackups::fast_ping_text(const FastPingBackup& backup) {
    Json root = Json::object();
    for (const auto& [path, e] : backup) {
        Json entry = Json::object();
        entry[NO_DELAY_EXISTS] = e.no_delay_exists;
        entry[NO_DELAY_VALUE] = dword_or_null(e.no_delay_value);
        entry[ACK_EXISTS] = e.ack_frequency_exists;
        entry[ACK_VALUE] = dword_or_null(e.ack_frequency_value);
        root[path] = std::move(entry);
    }
    return root.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

FastPingBackup TuningBackups::parse_fast_ping(const std::string& text, std::vector<std::string>* refused) {
    const Json root = parse_object(text);
    FastPingBackup backup;
    for (const auto& [path, value] : root.items()) {
        FastPingEntry e;
        if (is_interface_key_path(path) && read_entry(value, e)) {
            backup.emplace_back(path, e);
        } else if (refused) {
            refused->push_back(path);
        }
    }
    return backup;
}

std::optional<std::string> TuningBackups::parse_power_scheme(const std::string& text) {
    const Json root = parse_object(text);
    const auto it = root.find(POWER_GUID);
    if (it == root.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

FastPingBackup TuningBackups::read_fast_ping(std::vector<std::string>* refused) const {
    const auto text = read_whole_file(fast_ping_path_);
    return text ? parse_fast_ping(*text, refused) : FastPingBackup{};
}

bool TuningBackups::write_fast_ping(const FastPingBackup& backup) const {
    return write_file_atomic(fast_ping_path_, fast_ping_text(backup));
}

void TuningBackups::delete_fast_ping() const { remove_file(fast_ping_path_); }

std::optional<std::string> TuningBackups::read_power_scheme() const {
    const auto text = read_whole_file(power_path_);
    return text ? parse_power_scheme(*text) : std::nullopt;
}

bool TuningBackups::write_power_scheme(const std::string& guid) const {
    Json root = Json::object();
    root[POWER_GUID] = guid;
    return write_file_atomic(power_path_, root.dump(2, ' ', false, Json::error_handler_t::replace));
}

void TuningBackups::delete_power_scheme() const { remove_file(power_path_); }

}  // namespace velmora::optimizer
