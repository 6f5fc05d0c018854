// Arbitrary bytes as the optimizer's power-scheme backup (a file the user can
// edit) and as the power tool's "/getactivescheme" output.
#include "optimizer_helper/power_scheme.h"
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
    // Created once per process and named after the process id, so parallel runs do not share a
    // backup file.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("velmora_power_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Output without a recognisable scheme is allowed and gives no value. A value that is found
    // must be a single word, so "abc def" or a trailing line end would break the check.
    if (const auto scheme = parse_active_scheme_output(text)) {
        require(!scheme->empty(), "a scheme has a name");
        require(scheme->find_first_of(" \t\r\n\f\v") == std::string::npos, "one word");
    }

    const TuningBackups backups(dir);
    {
        std::ofstream out(backups.power_path(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    const auto guid = backups.read_power_scheme();
    // Compares two optionals: both empty also counts as equal, so a text that is refused in memory
    // must be refused from the file as well.
    require(guid == TuningBackups::parse_power_scheme(text), "the file reads as its text");
    if (guid) {
        require(!guid->empty(), "no empty scheme");
        // What the helper keeps, it reads back unchanged.
        require(backups.write_power_scheme(*guid), "write");
        require(backups.read_power_scheme() == guid, "round trip");
    }
    // Runs whether or not a scheme was read, so the raw input is removed as well. The read after
    // it must then find nothing, and the next input starts without a file.
    backups.delete_power_scheme();
    require(!backups.read_power_scheme(), "deleted");
    return 0;
}
