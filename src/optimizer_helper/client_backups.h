#pragma once

#include "optimizer_helper/os_interface.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::optimizer {

// How one game client was before the assigner first changed it.
struct ClientOriginal {
    uint64_t start_time = 0;  // tells this process apart from a later one with its id
    ProcessSettings settings;

    bool operator==(const ClientOriginal&) const = default;
};

// Process id -> its original.
using ClientBackup = std::map<uint32_t, ClientOriginal>;

// The clients' backup file, written crash-safely beside the tuning backups.
// A file that is missing or damaged reads as empty; the file is writable by
// the user, so an entry of the wrong shape is refused (named in `refused`)
// and the others stand.
class ClientBackups {
public:
    explicit ClientBackups(const std::filesystem::path& backup_dir);

    const std::filesystem::path& path() const { return path_; }

    ClientBackup read(std::vector<std::string>* refused = nullptr) const;
    // An empty backup removes the file.
    bool write(const ClientBackup& backup) const;

    static std::string text(const ClientBackup& backup);
    static ClientBackup parse(const std::string& text, std::vector<std::string>* refused = nullptr);

private:
    std::filesystem::path path_;
};

}  // namespace velmora::optimizer
