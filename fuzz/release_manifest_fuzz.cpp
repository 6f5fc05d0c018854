// Arbitrary bytes as a release manifest and its signature. Half the inputs are
// signed with the run's own key first, so the text gets past the signature to
// the reading and the checks; the other half check raw signatures.
#include "fuzz_support.h"
#include "update/release_manifest.h"

#include <sodium.h>

#include <string>

using namespace velmora;
using namespace velmora::fuzz;

namespace {
struct Keys {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    Keys() {
        require(sodium_init() >= 0, "sodium");
        // A fixed seed, 7 followed by zeros, gives the same key pair in every run. With random
        // keys, a saved input that carries a raw signature could behave differently when repeated.
        unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(pk, sk, seed);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Keys keys;
    if (size < 1) return 0;
    // The lowest bit of the first byte chooses the path: 0x01 signs the rest, 0x02 takes it as
    // signature and text.
    const bool sign = data[0] & 1;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string signature;
    std::string text;
    if (sign) {
        text = rest;
        signature.resize(crypto_sign_BYTES);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             keys.sk);
    } else {
        // Ed25519 signatures have 64 bytes, so 70 remaining bytes give a signature of 64 and a
        // text of 6. With fewer than 64, the signature is short and the text empty.
        signature = rest.substr(0, crypto_sign_BYTES);
        text = rest.size() > crypto_sign_BYTES ? rest.substr(crypto_sign_BYTES) : std::string();
    }
    if (text.size() > release::MAX_MANIFEST_BYTES) return 0;  // never downloaded
    const std::string public_key(reinterpret_cast<const char*>(keys.pk), sizeof keys.pk);
    release::Expectation e;
    e.installed_version = "2.2.0";
    // A fixed time, like the fixed installed version above, keeps the expiry result for an input
    // the same on any day.
    e.now_s = 1700000000;
    release::Manifest m;
    const std::string err = release::verify(text, signature, public_key, e, m);
    if (sign) require(release::signature_valid(text, signature, public_key), "own signature");

    release::Manifest parsed;
    const std::string parse_err = release::parse(text, parsed);
    // A text that parses must be exactly what format would write, so two different texts cannot
    // stand for the same manifest.
    if (parse_err.empty()) require(release::format(parsed) == text, "one reading of a text");
    // Works in one direction only: acceptance must imply each of these conditions, while a refusal
    // is allowed for any reason.
    if (err.empty()) {
        require(release::signature_valid(text, signature, public_key), "accepted means signed");
        require(parse_err.empty() && release::check(parsed, e).empty(), "accepted means checked");
        require(parsed.platform == release::THIS_PLATFORM && parsed.size > 0 &&
                    parsed.size <= release::MAX_ARCHIVE_BYTES && parsed.expires > e.now_s,
                "accepted manifest fits");
    }
    return 0;
}
