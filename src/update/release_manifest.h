#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The signed release manifest: the one statement of the publisher that says
// which archive is which release for which platform, until when. Qt-free,
// because the updater and the signing tool read it too.
namespace velmora::release {

inline constexpr const char* PRODUCT = "Velmora";
// The platform this build installs releases for.
inline constexpr const char* THIS_PLATFORM =
#if defined(_WIN32)
    "windows-x64";
#elif defined(__aarch64__)
    "linux-arm64";
#else
    "linux-x64";
#endif
// An archive larger than this is no release of ours.
inline constexpr std::uint64_t MAX_ARCHIVE_BYTES = std::uint64_t(512) << 20;
inline constexpr std::size_t MAX_MANIFEST_BYTES = 4096;

// "Velmora-linux-x64.zip" and its manifest "Velmora-linux-x64.manifest"; the
// signature is the manifest's name with ".sig".
std::string archive_name(const std::string& platform);
std::string manifest_name(const std::string& platform);

// Beside the unpacked release in the temporary folder, for the updater's own check.
inline constexpr const char* STAGED_MANIFEST = "release.manifest";
inline constexpr const char* STAGED_SIGNATURE = "release.manifest.sig";

struct Manifest {
    std::string product;
    std::string platform;
    std::string version;
    std::string archive;  // the archive's file name on the server
    std::uint64_t size = 0;
    std::string sha256;       // 64 lower-case hex digits
    std::int64_t expires = 0;  // Unix time in seconds
};

// The text that is signed: one "key=value" line per field, in a fixed order.
std::string format(const Manifest& m);
// Reads a manifest text; returns the reason it is not one, or an empty text.
std::string parse(const std::string& text, Manifest& out);

// What the installing side expects of a manifest.
struct Expectation {
    std::string platform = THIS_PLATFORM;
    std::string offered_version;    // the version the player was offered; empty: any
    std::string installed_version;  // the version being replaced
    std::int64_t now_s = 0;
};
// Returns the player-facing reason (UTF-8) a parsed manifest is refused, or
// an empty text.
std::string check(const Manifest& m, const Expectation& e);

// Whether `signature` (64 bytes) is the publisher's Ed25519 signature of
// `text` under `public_key` (32 bytes).
bool signature_valid(const std::string& text, const std::string& signature,
                     const std::string& public_key);
// The whole chain for a manifest and its signature: key present, signature,
// syntax, then `check`. Returns the reason it is refused, or an empty text.
std::string verify(const std::string& text, const std::string& signature,
                   const std::string& public_key, const Expectation& e, Manifest& out);

// SHA-256 of a whole file in lower-case hex; empty when it cannot be read.
std::string file_sha256(const std::filesystem::path& path, std::uint64_t* size = nullptr);
// SHA-256 of bytes in memory in lower-case hex.
std::string sha256(const void* data, std::size_t size);
// Bytes (a digest) in lower-case hex.
std::string hex(const unsigned char* data, std::size_t size);

}  // namespace velmora::release
