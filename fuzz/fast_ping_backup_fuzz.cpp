// Arbitrary bytes as the optimizer's fast-ping backup (a file the user can
// edit): every entry is kept or refused on its own, and what is kept is
// written and read back unchanged.
#include "optimizer_helper/network_interfaces.h"
#include "optimizer_helper/tuning_backups.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace velmora::optimizer;

namespace {
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once per process. The process id in the name keeps fuzzers that run side by side from
    // overwriting each other's backup file.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("velmora_ping_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> refused;
    // Parsing straight from memory gives the reference result. The file holding the same bytes
    // must then yield the same entries and the same refusals, in the same order.
    const FastPingBackup parsed = TuningBackups::parse_fast_ping(text, &refused);
    for (const auto& [path, entry] : parsed) require(is_interface_key_path(path), "only our keys");

    const TuningBackups backups(dir);
    {
        std::ofstream out(backups.fast_ping_path(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    std::vector<std::string> refused_from_file;
    require(backups.read_fast_ping(&refused_from_file) == parsed && refused_from_file == refused,
            "the file reads as its text");

    // Replaces the raw input with the kept entries only. Reading them back must refuse nothing: an
    // entry accepted once but refused after being written would show up as a lost entry or in
    // refused_again.
    require(backups.write_fast_ping(parsed), "write");
    std::vector<std::string> refused_again;
    require(backups.read_fast_ping(&refused_again) == parsed, "round trip");
    require(refused_again.empty(), "nothing of ours is refused");
    backups.delete_fast_ping();
    return 0;
}
