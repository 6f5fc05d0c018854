#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::optimizer {

// The previous TCP values of one interface, taken before fast ping changes them.
struct FastPingEntry {
    bool no_delay_exists = false;
    std::optional<uint32_t> no_delay_value;
    bool ack_frequency_exists = false;
    std::optional<uint32_t> ack_frequency_value;

    bool operator==(const FastPingEntry&) const = default;
};

// Interface key path -> its entry, in the order the interfaces were met.
using FastPingBackup = std::vector<std::pair<std::string, FastPingEntry>>;

// The two backup files; both are written crash-safely, and a file that is
// missing, damaged or of the wrong shape reads as an empty backup. The files
// are writable by the user, so each fast-ping entry is checked on its own: one
// of the wrong shape, or for a key this program never writes, is refused
// (named in `refused`) and the others stand.
class TuningBackups {
public:
    explicit TuningBackups(std::filesystem::path backup_dir);

    const std::filesystem::path& fast_ping_path() const { return fast_ping_path_; }
    const std::filesystem::path& power_path() const { return power_path_; }

    FastPingBackup read_fast_ping(std::vector<std::string>* refused = nullptr) const;
    bool write_fast_ping(const FastPingBackup& backup) const;
    void delete_fast_ping() const;

    // The GUID kept in the power backup, or nothing.
    std::optional<std::string> read_power_scheme() const;
    bool write_power_scheme(const std::string& guid) const;
    void delete_power_scheme() const;

    static std::string fast_ping_text(const FastPingBackup& backup);
    static FastPingBackup parse_fast_ping(const std::string& text, std::vector<std::string>* refused = nullptr);
    static std::optional<std::string> parse_power_scheme(const std::string& text);

private:
    std::filesystem::path fast_ping_path_;
    std::filesystem::path power_path_;
};

}  // namespace velmora::optimizer
