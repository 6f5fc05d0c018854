#include "updater_release_check.h"

#include "update/release_manifest.h"

#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sodium.h>

namespace velmora::updater {

namespace {
std::string read_small(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string s;
    if (!in) return s;
    s.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return s.size() > release::MAX_MANIFEST_BYTES ? std::string() : s;
}

std::string from_hex(const char* hex) {
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    std::size_t len = 0;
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
                                 const std::string& installed_version, std::string& version) {
    if (sodium_init() < 0) return "cannot start the signature check";
    const std::string text = read_small(temp_folder / release::STAGED_MANIFEST);
    const std::string signature = read_small(temp_folder / release::STAGED_SIGNATURE);
    release::Expectation e;
    e.installed_version = installed_version;
    e.now_s = std::int64_t(std::time(nullptr));
    release::Manifest m;
    if (std::string err = release::verify(text, signature, trusted_key(), e, m); !err.empty())
        return err;
    version = m.version;
    std::uint64_t size = 0;
    const std::string hash = release::file_sha256(temp_folder / "update.zip", &size);
    if (size != m.size || hash != m.sha256) return "the archive is not the one the manifest names";
    return {};
}

}  // namespace velmora::updater
