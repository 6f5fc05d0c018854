// Arbitrary text through normalisation: never crashes, always a fixed point.
#include "base/hotkey_string.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Bytes that are not valid UTF-8 become replacement characters, so any input gives a usable
    // text.
    const QString once = velmora::normalize_hotkey_string(text);
    if (velmora::normalize_hotkey_string(once) != once) {
        std::fprintf(stderr, "not a fixed point: [%s] -> [%s]\n", qPrintable(text), qPrintable(once));
        std::abort();
    }
    // The parts are not examined; the call is here so that a crash while splitting normalised text
    // is found too.
    const auto parts = velmora::split_hotkey(once);
    (void)parts;
    return 0;
}
