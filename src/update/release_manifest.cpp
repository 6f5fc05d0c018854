#include "update/release_manifest.h"

#include "update/version_number.h"

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace velmora::release {

namespace {
bool lower_hex(const std::string& s, std::size_t length) {
    if (s.size() != length) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool plain_value(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (const unsigned char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

bool parse_unsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s.size() > 19) return false;
    out = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + std::uint64_t(c - '0');
    }
    return true;
}
}  // namespace

std::string hex(const unsigned char* data, std::size_t size) {
    std::string s(size * 2 + 1, '\0');
    sodium_bin2hex(s.data(), s.size(), data, size);
    s.pop_back();
    return s;
}

std::string archive_name(const std::string& platform) {
    return std::string(PRODUCT) + "-" + platform + ".zip";
}
std::string manifest_name(const std::string& platform) {
    return std::string(PRODUCT) + "-" + platform + ".manifest";
}

std::string format(const Manifest& m) {
    std::ostringstream o;
    o << "format=1\n"
      << "product=" << m.product << "\n"
      << "platform=" << m.platform << "\n"
      << "version=" << m.version << "\n"
      << "archive=" << m.archive << "\n"
      << "size=" << m.size << "\n"
      << "sha256=" << m.sha256 << "\n"
      << "expires=" << m.expires << "\n";
    return o.str();
}

std::string parse(const std::string& text, Manifest& out) {
    // Only the exact form `format` writes is accepted: a signed text has one reading.
    out = Manifest{};
    std::istringstream in(text);
    std::string line;
    const char* keys[] = {"format", "product", "platform", "version", "archive",
                          "size",   "sha256",  "expires"};
    std::size_t k = 0;
    std::uint64_t number = 0;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (k >= std::size(keys) || eq == std::string::npos || line.substr(0, eq) != keys[k])
            return "업데이트 정보 파일의 형식이 올바르지 않습니다.";
        const std::string value = line.substr(eq + 1);
        if (!plain_value(value)) return "업데이트 정보 파일의 형식이 올바르지 않습니다.";
        switch (k) {
        case 0:
            if (value != "1") return "업데이트 정보 파일의 형식을 알 수 없습니다.";
            break;
        case 1: out.product = value; break;
        case 2: out.platform = value; break;
        case 3: out.version = value; break;
        case 4: out.archive = value; break;
        case 5:
            if (!parse_unsigned(value, out.size))
                return "업데이트 정보 파일의 형식이 올바르지 않습니다.";
            break;
        case 6:
            if (!lower_hex(value, 64)) return "업데이트 정보 파일의 형식이 올바르지 않습니다.";
            out.sha256 = value;
            break;
        case 7:
            if (!parse_unsigned(value, number))
                return "업데이트 정보 파일의 형식이 올바르지 않습니다.";
            out.expires = std::int64_t(number);
            break;
        }
        ++k;
    }
    if (k != std::size(keys) || format(out) != text)
        return "업데이트 정보 파일의 형식이 올바르지 않습니다.";
    return {};
}

std::string check(const Manifest& m, const Expectation& e) {
    if (m.product != PRODUCT) return "다른 프로그램의 업데이트입니다.";
    if (m.platform != e.platform)
        return "다른 운영체제용 업데이트입니다 (" + m.platform + ").";
    if (m.archive != archive_name(e.platform)) return "업데이트 파일 이름이 맞지 않습니다.";
    const auto version = parse_version_number(m.version);
    if (!e.offered_version.empty() && version != parse_version_number(e.offered_version))
        return "서명된 버전(" + m.version + ")이 안내된 버전(" + e.offered_version +
               ")과 다릅니다.";
    if (!(version > parse_version_number(e.installed_version)))
        return "서명된 버전(" + m.version + ")이 설치된 버전보다 새롭지 않습니다.";
    if (m.expires <= e.now_s) return "업데이트 정보의 유효 기간이 지났습니다.";
    if (m.size == 0 || m.size > MAX_ARCHIVE_BYTES) return "업데이트 파일 크기가 올바르지 않습니다.";
    return {};
}

bool signature_valid(const std::string& text, const std::string& signature,
                     const std::string& public_key) {
    if (signature.size() != crypto_sign_BYTES || public_key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0) return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(text.data()), text.size(),
               reinterpret_cast<const unsigned char*>(public_key.data())) == 0;
}

std::string verify(const std::string& text, const std::string& signature,
                   const std::string& public_key, const Expectation& e, Manifest& out) {
    if (public_key.size() != crypto_sign_PUBLICKEYBYTES)
        return "이 빌드에는 업데이트 서명 확인 키가 없어 설치할 수 없습니다.";
    if (!signature_valid(text, signature, public_key))
        return "업데이트 정보의 서명이 올바르지 않습니다.";
    if (std::string err = parse(text, out); !err.empty()) return err;
    return check(out, e);
}

std::string sha256(const void* data, std::size_t size) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    if (sodium_init() < 0) return {};
    crypto_hash_sha256(digest, static_cast<const unsigned char*>(data), size);
    return hex(digest, sizeof digest);
}

std::string file_sha256(const std::filesystem::path& path, std::uint64_t* size) {
    if (sodium_init() < 0) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> buf(1 << 16);
    std::uint64_t total = 0;
    while (in) {
        in.read(buf.data(), std::streamsize(buf.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buf.data()),
                                  std::size_t(n));
        total += std::uint64_t(n);
    }
    if (in.bad()) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    if (size) *size = total;
    return hex(digest, sizeof digest);
}

}  // namespace velmora::release
