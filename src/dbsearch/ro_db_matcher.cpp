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

QString normalize_search_text(const QString& text) {
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    for (QChar c : lower)
        if (!c.isSpace()) out.append(c);
    return out;
}

QString split_double_final(QChar c) {
    // The 2-set input method joins two consonants typed without a vowel into one
    // of these letters; as initials they stand for the two syllables typed.
    switch (c.unicode()) {
        case u'ㄳ':
            return QStringLiteral("ㄱㅅ");
        case u'ㄵ':
            return QStringLiteral("ㄴㅈ");
        case u'ㄶ':
            return QStringLiteral("ㄴㅎ");
        case u'ㄺ':
            return QStringLiteral("ㄹㄱ");
        case u'ㄻ':
            return QStringLiteral("ㄹㅁ");
        case u'ㄼ':
            return QStringLiteral("ㄹㅂ");
        case u'ㄽ':
            return QStringLiteral("ㄹㅅ");
        case u'ㄾ':
            return QStringLiteral("ㄹㅌ");
        case u'ㄿ':
            return QStringLiteral("ㄹㅍ");
        case u'ㅀ':
            return QStringLiteral("ㄹㅎ");
        case u'ㅄ':
            return QStringLiteral("ㅂㅅ");
        default:
            return {};
    }
}

QString initial_consonants(const QString& text) {
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size() + 4);
    for (QChar c : trimmed) {
        if (c == u' ') continue;
        const char16_t u = c.unicode();
        if (u >= HANGUL_FIRST && u <= HANGUL_LAST) {
            out.append(HANGUL_INITIALS.at((u - HANGUL_FIRST) / SYLLABLES_PER_INITIAL));
        } else if (u >= 0x3131 && u <= 0x3144) {
            const QString pair = split_double_final(c);
            out.append(pair.isEmpty() ? QString(c) : pair);
        } else {
            out.append(c);
        }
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

PreparedName prepare_name(const QString& name, const QString& english_name) {
    PreparedName p;
    p.empty = name.trimmed().isEmpty();
    if (p.empty) return p;
    p.normalized = normalize_search_text(name);
    p.initials = initial_consonants(name);
    p.length = code_point_count(p.normalized);
    p.has_jamo = std::any_of(p.normalized.begin(), p.normalized.end(), [](QChar c) {
        return c.unicode() >= 0x3131 && c.unicode() <= 0x318E;
    });
    add_english_name(p, english_name);
    return p;
}

void add_english_name(PreparedName& p, const QString& english_name) {
    if (p.empty) return;
    p.english = normalize_search_text(english_name);
    p.english_words.clear();
    if (p.english.isEmpty()) return;
    const QString lower = english_name.toLower();
    p.english_words.reserve(lower.size() + 1);
    bool in_word = false;
    for (QChar c : lower) {
        const bool word_char = c.isLetterOrNumber();
        if (word_char && !in_word) p.english_words.append(QLatin1Char(' '));
        if (!c.isSpace()) p.english_words.append(c);
        in_word = word_char;
    }
}

QStringList search_keys(const QString& keyword) {
    const QString first = normalize_search_text(keyword);
    if (first.isEmpty()) return {};
    QStringList keys{first};
    const QString second = normalize_search_text(initial_consonants(keyword));
    if (!second.isEmpty() && second != first) keys.append(second);
    return keys;
}

namespace {

// A key with what it can possibly match, so most rows need one or two searches.
struct Key {
    QString text;
    bool in_names = true;     // may occur in a normalised name
    bool jamo_only = false;   // only Hangul letters: occurs only in names holding some
    bool in_initials = true;  // may occur in an initial-consonant string (no syllables there)
    bool in_english = false;  // no Hangul at all: an English name may hold it
    QString word_start;       // " " + text: the key at the start of an English word
};

std::vector<Key> make_keys(const QStringList& keys) {
    std::vector<Key> out;
    for (const QString& k : keys) {
        Key key{k};
        key.jamo_only = std::all_of(k.begin(), k.end(), [](QChar c) {
            return c.unicode() >= 0x3131 && c.unicode() <= 0x318E;
        });
        key.in_initials = std::none_of(k.begin(), k.end(), [](QChar c) {
            return c.unicode() >= HANGUL_FIRST && c.unicode() <= HANGUL_LAST;
        });
        key.in_english = std::none_of(k.begin(), k.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3131 && u <= 0x318E) ||
                   (u >= HANGUL_FIRST && u <= HANGUL_LAST);
        });
        key.word_start = QLatin1Char(' ') + k;
        out.push_back(key);
    }
    return out;
}

int tier_of(const PreparedName& name, const std::vector<Key>& keys) {
    if (name.empty || keys.empty()) return -1;
    bool inside = false;
    for (const Key& k : keys) {
        if (k.jamo_only && !name.has_jamo) continue;
        const qsizetype at = name.normalized.indexOf(k.text);
        if (at == 0) return 0;
        inside = inside || at > 0;
    }
    if (inside) return 1;
    for (const Key& k : keys) {
        if (!k.in_initials) continue;
        const qsizetype at = name.initials.indexOf(k.text);
        if (at == 0) return 2;
        inside = inside || at > 0;
    }
    if (inside) return 3;
    // English names only after every match of the Korean name.
    if (name.english.isEmpty()) return -1;
    for (const Key& k : keys) {
        if (!k.in_english) continue;
        const qsizetype at = name.english.indexOf(k.text);
        if (at < 0) continue;
        if (at == 0 || name.english_words.contains(k.word_start)) return 4;
        inside = true;
    }
    return inside ? 5 : -1;
}

// The best `limit` of (tier, index) hits, best first.
std::vector<int> best_of(const std::vector<PreparedName>& names,
                         std::vector<std::pair<int, int>>& hits, int limit) {
    // A total order (the index breaks ties), so a partial sort keeps the
    // order a stable sort of the whole list would give.
    auto better = [&names](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        if (a.first != b.first) return a.first < b.first;
        const PreparedName& na = names[std::size_t(a.second)];
        const PreparedName& nb = names[std::size_t(b.second)];
        if (na.length != nb.length) return na.length < nb.length;
        const int c = compare_code_points(na.normalized, nb.normalized);
        if (c != 0) return c < 0;
        return a.second < b.second;
    };
    const auto keep = std::min<std::size_t>(hits.size(), std::size_t(std::max(limit, 0)));
    std::partial_sort(hits.begin(), hits.begin() + keep, hits.end(), better);
    std::vector<int> out;
    out.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i) out.push_back(hits[i].second);
    return out;
}

}  // namespace

int match_tier(const PreparedName& name, const QStringList& keys) {
    return tier_of(name, make_keys(keys));
}

std::optional<MatchScore> match_score(const QString& name, const QString& keyword,
                                       const QString& english_name) {
    const PreparedName p = prepare_name(name, english_name);
    const int tier = match_tier(p, search_keys(keyword));
    if (tier < 0) return std::nullopt;
    return MatchScore{tier, p.length, p.normalized};
}

std::vector<int> rank_matches(const std::vector<PreparedName>& names, const QString& keyword,
                              int limit) {
    const std::vector<Key> keys = make_keys(search_keys(keyword));
    if (keys.empty() || limit <= 0) return {};
    std::vector<std::pair<int, int>> hits;  // (tier, index)
    for (int i = 0; i < int(names.size()); ++i) {
        const int tier = tier_of(names[std::size_t(i)], keys);
        if (tier >= 0) hits.emplace_back(tier, i);
    }
    return best_of(names, hits, limit);
}

std::vector<int> IncrementalRanker::rank(const std::vector<PreparedName>& names,
                                         const QString& keyword, int limit) {
    const std::vector<Key> keys = make_keys(search_keys(keyword));
    // Both keys of a longer keyword contain the same key of the shorter one.
    const bool narrower = names_ == &names && size_ == names.size() &&
                          !search_keys(keyword_).isEmpty() && keyword.startsWith(keyword_);
    std::vector<std::pair<int, int>> hits;
    std::vector<int> matches;
    auto consider = [&](int i) {
        const int tier = tier_of(names[std::size_t(i)], keys);
        if (tier < 0) return;
        hits.emplace_back(tier, i);
        matches.push_back(i);
    };
    if (!keys.empty()) {
        if (narrower) {
            for (int i : matches_) consider(i);
        } else {
            for (int i = 0; i < int(names.size()); ++i) consider(i);
        }
    }
    names_ = &names;
    size_ = names.size();
    keyword_ = keyword;
    matches_ = std::move(matches);
    return keys.empty() ? std::vector<int>{} : best_of(names, hits, limit);
}

}  // namespace velmora
