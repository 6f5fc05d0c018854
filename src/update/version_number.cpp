#include "update/version_number.h"

namespace velmora {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }

// One piece: a whole (optionally signed) number, or else its first run of
// digits, so trailing marks like "beta2" or "-rc1" add nothing.
long long piece_number(std::string_view p) {
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t' || p.front() == '\r' ||
                          p.front() == '\n'))
        p.remove_prefix(1);
    bool negative = false;
    if (p.size() >= 2 && (p[0] == '-' || p[0] == '+') && digit(p[1])) {
        negative = p[0] == '-';
        p.remove_prefix(1);
    } else {
        while (!p.empty() && !digit(p.front())) p.remove_prefix(1);
    }
    long long n = 0;
    // A long run of digits saturates instead of overflowing.
    for (std::size_t i = 0; i < p.size() && digit(p[i]); ++i)
        n = n > 922337203685477579LL ? n : n * 10 + (p[i] - '0');
    return negative ? -n : n;
}
}  // namespace

std::array<long long, 4> parse_version_number(std::string_view text) {
    std::array<long long, 4> v{0, 0, 0, 0};
    for (std::size_t piece = 0; piece < v.size(); ++piece) {
        const std::size_t dot = text.find('.');
        v[piece] = piece_number(text.substr(0, dot));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return v;
}

}  // namespace velmora
