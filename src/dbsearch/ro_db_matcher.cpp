#include "dbsearch/ro_db_matcher.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t HANGUL_FIRST = 0xAC00;
constexpr char32_t HANGUL_LAST = 0xD7A3;
constexpr int SYLLABLES_PER_INITIAL = 588;  // 21 vowels x 28 finals

// The code point at i, advancing i past it (a lone surrogate counts as itself).
char32_t next_code_point(QStringView s, qsizetype& i) {
    const QChar c = s[i++];
    if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, s[i++]);
    return c.unicode();
}

int code_point_count(QStringView s) {
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++n) next_code_point(s, i);
    return n;
}

}  // namespace

QString _normalize_search_text(const QString& text) {
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    for (QChar c : lower)
        if (!c.isSpace()) out.append(c);
    return out;
}

QString _initial_consonants(const QString& text) {
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (QChar c : trimmed) {
        if (c == u' ') continue;
        const char16_t u = c.unicode();
        if (u >= HANGUL_FIRST && u <= HANGUL_LAST)
            out.append(HANGUL_INITIALS.at((u - HANGUL_FIRST) / SYLLABLES_PER_INITIAL));
        else
            out.append(c);
    }
    return out;
}

int compare_code_points(QStringView a, QStringView b) {
    qsizetype ia = 0, ib = 0;
    while (ia < a.size() && ib < b.size()) {
        const char32_t ca = next_code_point(a, ia), cb = next_code_point(b, ib);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (ia < a.size()) return 1;
    if (ib < b.size()) return -1;
    return 0;
}

int compare_match_scores(const MatchScore& a, const MatchScore& b) {
    if (a.tier != b.tier) return a.tier < b.tier ? -1 : 1;
    if (a.length != b.length) return a.length < b.length ? -1 : 1;
    return compare_code_points(a.name, b.name);
}

PreparedName prepare_name(const QString& name) {
    PreparedName p;
    p.empty = name.trimmed().isEmpty();
    if (p.empty) return p;
    p.normalized = _normalize_search_text(name);
    p.initials = _initial_consonants(name);
    p.length = code_point_count(p.normalized);
    return p;
}

QStringList search_keys(const QString& keyword) {
    const QString first = _normalize_search_text(keyword);
    if (first.isEmpty()) return {};
    QStringList keys{first};
    const QString second = _normalize_search_text(_initial_consonants(keyword));
    if (!second.isEmpty() && second != first) keys.append(second);
    return keys;
}

int match_tier(const PreparedName& name, const QStringList& keys) {
    if (name.empty || keys.isEmpty()) return -1;
    for (const QString& k : keys)
        if (name.normalized.startsWith(k)) return 0;
    for (const QString& k : keys)
        if (name.normalized.contains(k)) return 1;
    for (const QString& k : keys)
        if (name.initials.startsWith(k)) return 2;
    for (const QString& k : keys)
        if (name.initials.contains(k)) return 3;
    return -1;
}

std::optional<MatchScore> _match_score(const QString& name, const QString& keyword) {
    const PreparedName p = prepare_name(name);
    const int tier = match_tier(p, search_keys(keyword));
    if (tier < 0) return std::nullopt;
    return MatchScore{tier, p.length, p.normalized};
}

std::vector<int> rank_matches(const std::vector<PreparedName>& names, const QString& keyword,
                              int limit) {
    const QStringList keys = search_keys(keyword);
    std::vector<std::pair<int, int>> hits;  // (tier, index)
    if (keys.isEmpty() || limit <= 0) return {};
    for (int i = 0; i < int(names.size()); ++i) {
        const int tier = match_tier(names[i], keys);
        if (tier >= 0) hits.emplace_back(tier, i);
    }
    // A total order (the index breaks ties), so a partial sort keeps the
    // order a stable sort of the whole list would give.
    auto better = [&names](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        if (a.first != b.first) return a.first < b.first;
        const PreparedName& na = names[a.second];
        const PreparedName& nb = names[b.second];
        if (na.length != nb.length) return na.length < nb.length;
        const int c = compare_code_points(na.normalized, nb.normalized);
        if (c != 0) return c < 0;
        return a.second < b.second;
    };
    const auto keep = std::min<std::size_t>(hits.size(), std::size_t(limit));
    std::partial_sort(hits.begin(), hits.begin() + keep, hits.end(), better);
    std::vector<int> out;
    out.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i) out.push_back(hits[i].second);
    return out;
}

}  // namespace velmora
