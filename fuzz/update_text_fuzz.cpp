// Arbitrary bytes as a server's version.txt or changelog.txt: decoding and
// the version reading never crash, and the order of versions stays an order.
#include "fuzz_support.h"
#include "update/version_logic.h"

using namespace velmora;
using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [first, second] = split_at(bytes(data, size), QByteArrayLiteral("\n---\n"));
    const QString a = decode_server_text(first);
    const QString b = decode_server_text(second);
    require(a == a.trimmed() && !a.contains(QChar(QChar::ReplacementCharacter)), "decoded text");
    require(decode_server_text(a.toUtf8()) == a, "decoding is stable");
    if (plausible_version_text(a)) {
        require(a.size() <= 64, "plausible version is short");
    }
    const VersionNumber va = parse_version(a);
    require(!is_newer_version(a, a), "not newer than itself");
    if (is_newer_version(a, b)) require(!is_newer_version(b, a), "newer is one way");
    PromptSettings s;
    s.skip_version = b;
    s.postpone_version = a;
    s.postpone_until_s = qint64(va[0]);
    (void)should_prompt_automatically(a, b, s, 1700000000);
    return 0;
}
