#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace velmora {

// The 19 leading consonants of modern Hangul, as compatibility letters, in Unicode order.
inline const QString HANGUL_INITIALS = QStringLiteral("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");

// Trimmed, lower-cased, every white space removed.
QString normalize_search_text(const QString& text);
// Trimmed, ordinary spaces dropped, each Hangul syllable replaced by its initial
// consonant; everything else kept as it is (case included), except the
// double-final letters (ㄳ, ㄺ, ㅄ ...): they are split into their two consonants.
QString initial_consonants(const QString& text);
// The two consonants a double-final letter is made of (ㄽ gives ㄹㅅ), or "" for
// any other character.
QString split_double_final(QChar c);

// (tier, length, name): lower is better, compared in that order. Tiers 0-3 come
// from the Korean name; 4 (the English name or one of its words starts with the
// keyword) and 5 (the keyword occurs in it) only from a keyword without Hangul.
struct MatchScore {
    int tier = 0;
    int length = 0;  // code points of the normalised name
    QString name;    // the normalised name
};
// -1, 0 or 1; names compare in code-point order.
int compare_match_scores(const MatchScore& a, const MatchScore& b);
int compare_code_points(QStringView a, QStringView b);

// How well a name matches a keyword; none when it does not match at all.
std::optional<MatchScore> match_score(const QString& name, const QString& keyword,
                                       const QString& english_name = QString());

// A name's forms computed once, so a keystroke only compares strings.
struct PreparedName {
    QString normalized;
    QString initials;
    int length = 0;
    bool empty = true;
    bool has_jamo = false;  // the normalised name holds Hangul letters (ㄱ, ㅏ ...)
    QString english;        // the normalised English name
    QString english_words;  // its words lower-cased, each after one space (" increase agi")
};
PreparedName prepare_name(const QString& name, const QString& english_name = QString());
// Adds the English name's forms to a prepared name. Preparing every Korean name
// first and the English ones after keeps the strings a keystroke reads together.
void add_english_name(PreparedName& name, const QString& english_name);

// The keys a keyword searches with: its normalised form, then its normalised
// initial consonants when they differ. Empty when the keyword is blank.
QStringList search_keys(const QString& keyword);
// The tier (0-5) of a prepared name for the keys, or -1 for no match.
int match_tier(const PreparedName& name, const QStringList& keys);

// Indices of the best `limit` matching names, best first; equal scores keep
// the order of `names`.
std::vector<int> rank_matches(const std::vector<PreparedName>& names, const QString& keyword,
                              int limit = 80);

// rank_matches for a player typing: when the keyword only grows, every match
// of the longer keyword was a match of the shorter one, so only those are
// scored again. Results are exactly rank_matches'.
class IncrementalRanker {
  public:
    std::vector<int> rank(const std::vector<PreparedName>& names, const QString& keyword,
                          int limit = 80);
    // Forgets the last keyword (the next rank scores every name).
    void reset() { *this = IncrementalRanker(); }

  private:
    const std::vector<PreparedName>* names_ = nullptr;
    std::size_t size_ = 0;
    QString keyword_;
    std::vector<int> matches_;  // every match of keyword_, in index order
};

}  // namespace velmora
