// The publisher's signing tool for update archives (Ed25519, libsodium).
//   velmora_sign keygen <secret key file>           writes a new key pair; prints the public key
//   velmora_sign sign <secret key file> <archive>   writes <archive>.sig
//   velmora_sign verify <public key hex> <archive>  checks <archive>.sig
#include <sodium.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

bool read_file(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool write_file(const std::string& path, const unsigned char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return bool(out.flush());
}

std::string hex(const unsigned char* data, size_t size) {
    std::string s(size * 2 + 1, '\0');
    sodium_bin2hex(s.data(), s.size(), data, size);
    s.pop_back();
    return s;
}

int usage() {
    std::cerr << "usage: velmora_sign keygen <secret key file>\n"
                 "       velmora_sign sign <secret key file> <archive>\n"
                 "       velmora_sign verify <public key hex> <archive>\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    if (cmd == "keygen" && argc == 3) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const bool ok = write_file(argv[2], sk, sizeof sk);
        sodium_memzero(sk, sizeof sk);
        if (!ok) {
            std::cerr << "velmora_sign: cannot write " << argv[2] << "\n";
            return 1;
        }
        std::cout << hex(pk, sizeof pk) << "\n";
        return 0;
    }
    if (cmd == "sign" && argc == 4) {
        Bytes sk, msg;
        if (!read_file(argv[2], sk) || sk.size() != crypto_sign_SECRETKEYBYTES) {
            std::cerr << "velmora_sign: " << argv[2] << " is not a secret key file\n";
            return 1;
        }
        if (!read_file(argv[3], msg)) {
            std::cerr << "velmora_sign: cannot read " << argv[3] << "\n";
            return 1;
        }
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, msg.data(), msg.size(), sk.data());
        sodium_memzero(sk.data(), sk.size());
        if (!write_file(std::string(argv[3]) + ".sig", sig, sizeof sig)) return 1;
        return 0;
    }
    if (cmd == "verify" && argc == 4) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        const std::string pk_hex = argv[2];
        size_t len = 0;
        if (sodium_hex2bin(pk, sizeof pk, pk_hex.c_str(), pk_hex.size(), nullptr, &len, nullptr) != 0 ||
            len != sizeof pk)
            return usage();
        Bytes msg, sig;
        if (!read_file(argv[3], msg) || !read_file(std::string(argv[3]) + ".sig", sig) ||
            sig.size() != crypto_sign_BYTES) {
            std::cerr << "velmora_sign: missing archive or signature\n";
            return 1;
        }
        const bool ok = crypto_sign_verify_detached(sig.data(), msg.data(), msg.size(), pk) == 0;
        std::cout << (ok ? "good signature" : "BAD signature") << "\n";
        return ok ? 0 : 1;
    }
    return usage();
}
