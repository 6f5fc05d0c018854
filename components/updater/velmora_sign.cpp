// The publisher's signing tool for releases (Ed25519 and SHA-256, libsodium).
//   velmora_sign keygen [--force] <secret key file>   new key pair; prints the public key
//   velmora_sign pubkey <secret key file>             prints the public key of a secret key
//   velmora_sign release <secret key file> <archive> <version> <platform> [<days valid>]
//                                                     writes and signs the release manifest
//   velmora_sign verify <public key hex> <manifest>   checks a manifest and its archive
#include "update/release_manifest.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace velmora;

namespace {
constexpr int DEFAULT_DAYS_VALID = 30;

// Replaces out with the whole file. An empty file counts as read, so callers that need content
// must test the size or the text themselves.
bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool write_file(const fs::path& path, const std::string& data) {
    // Binary mode matters for the manifest: the signature covers its exact bytes, and translated
    // line ends would no longer match it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    // Flushing before the test makes a write that fails late, such as on a full disk, show up in
    // the result.
    return bool(out.flush());
}

// The secret key is readable by its owner only, and an existing key is never
// replaced by accident: it may be the only one the installed programs trust.
bool write_secret_key(const std::string& path, const unsigned char* key, std::size_t size,
                      bool force, std::string& why) {
    // With force, the old file is removed so that the exclusive open below can succeed. A file
    // that was not there (ENOENT) is no error, so --force also works for a first key.
    if (force && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = std::strerror(errno);
        return false;
    }
    // O_EXCL makes the test for an existing file and its creation a single step; without force, an
    // existing key ends in EEXIST and is left untouched.
    int flags = O_WRONLY | O_CREAT | O_EXCL;
#ifdef O_BINARY
    // In text mode Windows would write each 0x0A byte of the key as two bytes, and the longer file
    // would then fail the size test in read_secret_key.
    flags |= O_BINARY;
#endif
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        why = errno == EEXIST ? "it exists; keep it, or pass --force to replace it"
                              : std::strerror(errno);
        return false;
    }
    // A partial write counts as a failure, since a shortened key is of no use.
    const bool ok = ::write(fd, key, unsigned(size)) == int(size);
#ifndef _WIN32
    // Asks the system to put the key on the disk before success is reported, because keygen prints
    // the public key on the strength of this result.
    const bool synced = ::fsync(fd) == 0;
#else
    const bool synced = true;
#endif
    ::close(fd);
    if (!ok || !synced) why = "cannot write it";
    return ok && synced;
}

using release::hex;

bool read_secret_key(const std::string& path, std::string& sk) {
    // The file holds the raw key bytes and nothing else. A hex copy or an added newline changes
    // the size and is refused with the same message as a file that cannot be read.
    if (!read_file(path, sk) || sk.size() != crypto_sign_SECRETKEYBYTES) {
        std::cerr << "velmora_sign: " << path << " is not a secret key file\n";
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: velmora_sign keygen [--force] <secret key file>\n"
                 "       velmora_sign pubkey <secret key file>\n"
                 "       velmora_sign release <secret key file> <archive> <version> <platform> "
                 "[<days valid>]\n"
                 "       velmora_sign verify <public key hex> <manifest>\n";
    return 2;
}

// Prints the public key only once the secret key has been stored, so a printed key has its secret
// half on disk. Returns the exit code: 0 when done, 1 when the file could not be written.
int keygen(const std::string& path, bool force) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    std::string why;
    const bool ok = write_secret_key(path, sk, sizeof sk, force, why);
    // Wiped before the result is looked at, so the success and the failure path both leave no copy
    // in this buffer.
    sodium_memzero(sk, sizeof sk);
    if (!ok) {
        std::cerr << "velmora_sign: cannot write " << path << ": " << why << "\n";
        return 1;
    }
    std::cout << hex(pk, sizeof pk) << "\n";
    return 0;
}

int pubkey(const std::string& path) {
    std::string sk;
    if (!read_secret_key(path, sk)) return 1;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // A libsodium Ed25519 secret key carries its public key inside, so this call extracts it, and
    // the result equals what keygen printed for the same file.
    crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char*>(sk.data()));
    sodium_memzero(sk.data(), sk.size());
    std::cout << hex(pk, sizeof pk) << "\n";
    return 0;
}

// Builds the manifest, proves that it can be read back, signs its text and writes both files
// beside the archive. Nothing is written until every check has passed, and the manifest is also
// printed.
int make_release(const std::string& key_path, const fs::path& archive, const std::string& version,
                 const std::string& platform, int days) {
    std::string sk;
    if (!read_secret_key(key_path, sk)) return 1;
    release::Manifest m;
    m.product = release::PRODUCT;
    m.platform = platform;
    m.version = version;
    m.archive = release::archive_name(platform);
    // The manifest stores only the archive's name, and verify looks for that name in the
    // manifest's folder. An archive under another name would not be found there.
    if (archive.filename() != m.archive) {
        std::cerr << "velmora_sign: the archive for " << platform << " must be named " << m.archive
                  << "\n";
        return 1;
    }
    m.sha256 = release::file_sha256(archive, &m.size);
    if (m.sha256.empty()) {
        std::cerr << "velmora_sign: cannot read " << archive << "\n";
        return 1;
    }
    // The days are widened to 64 bits before the multiplication, so a large count does not
    // overflow an int. The default of 30 days adds 30 * 86400 = 2592000 seconds to the present
    // time.
    m.expires = std::int64_t(std::time(nullptr)) + std::int64_t(days) * 86400;
    const std::string text = release::format(m);
    release::Manifest check;
    // Reading the finished text back before signing catches a version or platform that the
    // manifest format cannot carry. An empty archive, or one above the size limit, is refused here
    // too.
    if (const std::string err = release::parse(text, check); !err.empty() || m.size == 0 ||
                                                            m.size > release::MAX_ARCHIVE_BYTES) {
        std::cerr << "velmora_sign: the version, platform or archive cannot go into a manifest\n";
        return 1;
    }
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size(), reinterpret_cast<const unsigned char*>(sk.data()));
    sodium_memzero(sk.data(), sk.size());
    const fs::path manifest = archive.parent_path() / release::manifest_name(platform);
    fs::path sig_path = manifest;
    // Appends to the full name and does not replace its extension; verify builds the signature's
    // path in the same way, so the two must change together.
    sig_path += ".sig";
    if (!write_file(manifest, text) ||
        !write_file(sig_path, std::string(reinterpret_cast<const char*>(sig), sizeof sig))) {
        std::cerr << "velmora_sign: cannot write " << manifest << "\n";
        return 1;
    }
    std::cout << text;
    return 0;
}

// Returns 0 only if the signature, the manifest and the archive all agree, 1 if one of them does
// not, and the usage code 2 if the key is not hex of the right length.
int verify(const std::string& pk_hex, const fs::path& manifest) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    std::size_t len = 0;
    if (sodium_hex2bin(pk, sizeof pk, pk_hex.c_str(), pk_hex.size(), nullptr, &len, nullptr) != 0 ||
        len != sizeof pk)
        return usage();
    std::string text, sig;
    fs::path sig_path = manifest;
    sig_path += ".sig";
    if (!read_file(manifest, text) || !read_file(sig_path, sig)) {
        std::cerr << "velmora_sign: missing manifest or signature\n";
        return 1;
    }
    release::Manifest m;
    // The signature is tested on the raw text before parsing, so no field of an unsigned manifest
    // is used, least of all the archive name that leads to a file.
    if (!release::signature_valid(text, sig, std::string(reinterpret_cast<char*>(pk), sizeof pk))) {
        std::cout << "BAD signature\n";
        return 1;
    }
    if (const std::string err = release::parse(text, m); !err.empty()) {
        std::cout << "not a manifest\n";
        return 1;
    }
    std::uint64_t size = 0;
    // An archive that cannot be read gives an empty hash, so it is reported as not matching.
    const std::string hash = release::file_sha256(manifest.parent_path() / m.archive, &size);
    if (size != m.size || hash != m.sha256) {
        std::cout << "good signature, but " << m.archive << " does not match it\n";
        return 1;
    }
    std::cout << "good signature: " << m.product << " " << m.version << " for " << m.platform
              << ", valid until " << m.expires << "\n";
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return usage();
    if (a[0] == "keygen" && a.size() == 2) return keygen(a[1], false);
    if (a[0] == "keygen" && a.size() == 3 && a[1] == "--force") return keygen(a[2], true);
    if (a[0] == "pubkey" && a.size() == 2) return pubkey(a[1]);
    if (a[0] == "release" && (a.size() == 5 || a.size() == 6)) {
        // atoi turns text that is not a number into 0, so the test below refuses it together with
        // zero and negative counts. Without the sixth word the default applies.
        const int days = a.size() == 6 ? std::atoi(a[5].c_str()) : DEFAULT_DAYS_VALID;
        if (days <= 0) return usage();
        return make_release(a[1], fs::path(a[2]), a[3], a[4], days);
    }
    if (a[0] == "verify" && a.size() == 3) return verify(a[1], fs::path(a[2]));
    return usage();
}
