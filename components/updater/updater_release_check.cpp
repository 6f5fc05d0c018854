/*
 * Decides whether the release in a temporary folder may be installed, and reports a refusal as
 * text. The signed manifest is verified first; only then is its size used as the limit for reading
 * the archive. The archive is held in memory, so its size, its hash and the hashes of the files
 * inside it come from the same bytes. An empty result means success, and the outputs count only
 * then.
 */
#include "updater_release_check.h"

#include "update/release_manifest.h"
#include "update/zip_digest.h"

#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sodium.h>

namespace velmora::updater {

namespace {
// At most `limit` bytes; a longer file reads as empty.
std::string read_at_most(const std::filesystem::path& p, std::uint64_t limit) {
    std::ifstream in(p, std::ios::binary);
    std::string s;
    if (!in) return s;
    // Asking for one byte more than the limit tells a full file from one that is too long. With
    // limit 10, a 10-byte file gives 10 bytes and is returned, while a 25-byte file gives 11 and
    // reads as empty.
    s.resize(std::size_t(limit) + 1);
    in.read(s.data(), std::streamsize(s.size()));
    s.resize(std::size_t(in.gcount()));
    return s.size() > limit ? std::string() : s;
}
std::string read_small(const std::filesystem::path& p) {
    return read_at_most(p, release::MAX_MANIFEST_BYTES);
}

std::string from_hex(const char* hex) {
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    std::size_t len = 0;
    // Takes exactly two hex digits for each key byte, with no separators. Without an end pointer,
    // sodium_hex2bin fails on leftover characters; a key that is too short converts well and is
    // caught by the length test. The null test covers an environment variable that is not set.
    if (!hex || sodium_hex2bin(key, sizeof key, hex, std::char_traits<char>::length(hex), nullptr,
                               &len, nullptr) != 0 ||
        len != sizeof key)
        return {};
    return std::string(reinterpret_cast<const char*>(key), len);
}

// The key is fixed when the updater is built. Only the test build reads it
// from the environment.
std::string trusted_key() {
#if defined(VELMORA_UPDATER_TEST_HOOKS)
    return from_hex(std::getenv("VELMORA_E2E_KEY"));
#elif defined(VELMORA_UPDATE_PUBLIC_KEY)
    return from_hex(VELMORA_UPDATE_PUBLIC_KEY);
#else
    return {};
#endif
}
}  // namespace

std::string check_staged_release(const std::filesystem::path& temp_folder,
                                 const std::string& installed_version, std::string& version,
                                 std::map<std::string, std::string>& file_hashes) {
    if (sodium_init() < 0) return "cannot start the signature check";
    const std::string text = read_small(temp_folder / release::STAGED_MANIFEST);
    const std::string signature = read_small(temp_folder / release::STAGED_SIGNATURE);
    release::Expectation e;
    e.installed_version = installed_version;
    e.now_s = std::int64_t(std::time(nullptr));
    release::Manifest m;
    if (std::string err = release::verify(text, signature, trusted_key(), e, m); !err.empty())
        return err;
    // Set before the archive is looked at, so a later refusal can leave version filled in. Callers
    // must go by the returned text.
    version = m.version;
    const std::string zip = read_at_most(temp_folder / "update.zip", m.size);
    // The size is compared first, so an archive of another length is refused without being hashed.
    if (zip.size() != m.size || release::sha256(zip.data(), zip.size()) != m.sha256)
        return "the archive is not the one the manifest names";
    if (std::string err = zip_digest::file_hashes(zip, file_hashes); !err.empty()) return err;
    return {};
}

}  // namespace velmora::updater
