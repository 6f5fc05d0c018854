/*
 * Turns the clients' original settings into JSON text and back, and keeps that text in one file in
 * the backup folder. Reading goes from file to JSON to entries checked one at a time, so a bad
 * entry costs only itself. Values are checked for type and range before they are narrowed to the
 * types the rest of the program uses.
 */
#include "optimizer_helper/client_backups.h"

#include "optimizer_helper/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace velmora::optimizer {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* START_TIME = "start_time";
constexpr const char* CPUS = "cpus";
constexpr const char* PRIORITY = "priority";
// Far beyond any processor count a system reports.
constexpr int64_t MAX_CPU = 1 << 16;

// The second test covers a non-negative number that the JSON value holds as a signed integer.
bool is_uint(const Json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0); }

// A decimal process id without sign, blanks or leading zeros.
bool parse_pid(const std::string& key, uint32_t& pid) {
    // The largest 32-bit id, 4294967295, has ten digits, so the length limit keeps stoull from
    // overflowing; 9999999999 gets past it and is refused by the range check below. Id 0 is
    // refused by its leading zero.
    if (key.empty() || key.size() > 10 || key.front() == '0') return false;
    if (key.find_first_not_of("0123456789") != std::string::npos) return false;
    const uint64_t value = std::stoull(key);
    if (value > std::numeric_limits<uint32_t>::max()) return false;
    pid = uint32_t(value);
    return true;
}

// Fills `out` only after every check has passed, so a refused entry leaves it untouched.
bool read_entry(const Json& v, ClientOriginal& out) {
    if (!v.is_object() || !v.contains(START_TIME) || !v.contains(CPUS) || !v.contains(PRIORITY)) return false;
    if (!is_uint(v[START_TIME]) || !v[CPUS].is_array() || v[CPUS].empty()) return false;
    const Json& priority = v[PRIORITY];
    if (!priority.is_number_integer()) return false;
    // Must precede the signed read: an unsigned value above the 64-bit signed range would change
    // its meaning there, 18446744073709551615 turning into -1 and passing the range check.
    if (priority.is_number_unsigned() && priority.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    const int64_t p = priority.get<int64_t>();
    if (p < std::numeric_limits<int32_t>::min() || p > std::numeric_limits<int32_t>::max()) return false;
    std::vector<int> cpus;
    for (const Json& c : v[CPUS]) {
        // The limit is tested on the unsigned 64-bit value, before the cast to int could cut it
        // short.
        if (!is_uint(c) || c.get<uint64_t>() >= uint64_t(MAX_CPU)) return false;
        cpus.push_back(int(c.get<uint64_t>()));
    }
    // Brings the list into ascending order without repeats: [3, 1, 3] becomes [1, 3].
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    out.start_time = v[START_TIME].get<uint64_t>();
    out.settings = {std::move(cpus), int32_t(p)};
    return true;
}

}  // namespace

ClientBackups::ClientBackups(const std::filesystem::path& backup_dir)
    : path_(backup_dir / "optimizer_clients_backup.json") {}

// Process ids become the keys as decimal text, the form parse_pid accepts, so written entries can
// be read back.
std::string ClientBackups::text(const ClientBackup& backup) {
    Json root = Json::object();
    for (const auto& [pid, original] : backup) {
        Json entry = Json::object();
        entry[START_TIME] = original.start_time;
        entry[CPUS] = original.settings.cpus;
        entry[PRIORITY] = original.settings.priority;
        root[std::to_string(pid)] = std::move(entry);
    }
    return root.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

ClientBackup ClientBackups::parse(const std::string& text, std::vector<std::string>* refused) {
    // Without exceptions, broken text gives a discarded value, which is not an object, so the
    // result is an empty backup.
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    ClientBackup backup;
    if (!root.is_object()) return backup;
    for (const auto& [key, value] : root.items()) {
        uint32_t pid = 0;
        ClientOriginal original;
        if (parse_pid(key, pid) && read_entry(value, original)) {
            backup[pid] = std::move(original);
        } else if (refused) {
            refused->push_back(key);
        }
    }
    return backup;
}

ClientBackup ClientBackups::read(std::vector<std::string>* refused) const {
    const auto content = read_whole_file(path_);
    return content ? parse(*content, refused) : ClientBackup{};
}

bool ClientBackups::write(const ClientBackup& backup) const {
    // Having no clients left is stored as having no file, so an old backup cannot be replayed by a
    // later run.
    if (backup.empty()) return remove_file(path_);
    return write_file_atomic(path_, text(backup));
}

}  // namespace velmora::optimizer
