#include "dbsearch/ro_db_entry.h"
#include "dbsearch/ro_db_matcher.h"

#include <QTest>

using namespace velmora;

class TestRoDbMatcher : public QObject {
    Q_OBJECT
  private slots:
    void initials_replace_syllables_only() {
        QCOMPARE(initial_consonants(QStringLiteral(" 블레싱 Abc ")), QStringLiteral("ㅂㄹㅅAbc"));
        QCOMPARE(initial_consonants(QStringLiteral("가힣")), QStringLiteral("ㄱㅎ"));
        QCOMPARE(initial_consonants(QStringLiteral("까 빠")), QStringLiteral("ㄲㅃ"));
        QCOMPARE(normalize_search_text(QStringLiteral(" Ab\tC 디 ")), QStringLiteral("abc디"));
        // Letters the 2-set input method joins become the consonants typed.
        QCOMPARE(initial_consonants(QStringLiteral("ㄳㄵㄶㄺㄻㄼㄽㄾㄿㅀㅄ")),
                 QStringLiteral("ㄱㅅㄴㅈㄴㅎㄹㄱㄹㅁㄹㅂㄹㅅㄹㅌㄹㅍㄹㅎㅂㅅ"));
        QCOMPARE(initial_consonants(QStringLiteral("블ㄽ ㄲㅆ")), QStringLiteral("ㅂㄹㅅㄲㅆ"));
    }

    void tiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("tier");  // -1: no match
        QTest::addColumn<QString>("english");
        QTest::newRow("initials at the start") << "블레싱"
                                               << "ㅂㄹ" << 2 << QString();
        QTest::newRow("initials later on") << "성스러운 블레싱"
                                           << "ㅂㄹ" << 3 << QString();
        QTest::newRow("syllables prefix") << "블레싱"
                                          << "블레" << 0 << QString();
        QTest::newRow("syllables also match by initials") << "브라기의 시"
                                                          << "블레" << 2 << QString();
        QTest::newRow("syllables inside") << "홀리 블레싱"
                                          << "블레" << 1 << QString();
        QTest::newRow("mixed syllable and initial") << "블레싱"
                                                    << "블ㄹ" << 2 << QString();
        QTest::newRow("latin prefix ignores case") << "Abra"
                                                   << "ab" << 0 << QString();
        QTest::newRow("latin upper keyword") << "abra"
                                             << "AB" << 0 << QString();
        QTest::newRow("latin inside ignores case") << "Cabra"
                                                   << "AB" << 1 << QString();
        QTest::newRow("initials keep latin case") << "A 블레싱"
                                                  << "aㅂ" << -1 << QString();
        QTest::newRow("initials with matching case") << "a 블레싱"
                                                     << "aㅂ" << 2 << QString();
        QTest::newRow("space inside keyword") << "임포시티오 마누스"
                                              << "임포 시티오" << 0 << QString();
        QTest::newRow("space between initials") << "블레싱"
                                                << "ㅂ ㄹ" << 2 << QString();
        QTest::newRow("space inside name") << "임포시티오 마누스"
                                           << "시티오마누" << 1 << QString();
        QTest::newRow("tab stays in initials") << "블\t레싱"
                                               << "ㅂㄹ" << -1 << QString();
        QTest::newRow("no match") << "블레싱"
                                  << "xyz" << -1 << QString();
        QTest::newRow("blank name") << "   "
                                    << "ㅂ" << -1 << QString();
        QTest::newRow("blank keyword") << "블레싱"
                                       << " \t " << -1 << QString();
        // Double-final letters left by the input method, composed or committed.
        QTest::newRow("ㅂㄽ is ㅂㄹㅅ") << "블레싱"
                                        << "ㅂㄽ" << 2 << QString();
        QTest::newRow("ㄳ is ㄱㅅ") << "각성 포션"
                                    << "ㄳ" << 2 << QString();
        QTest::newRow("ㅄ is ㅂㅅ") << "바실리카"
                                    << "ㅄ" << 2 << QString();
        QTest::newRow("ㄶ is ㄴㅎ") << "노하우"
                                    << "ㄶ" << 2 << QString();
        QTest::newRow("ㄺ is ㄹㄱ") << "라그나로크"
                                    << "ㄺ" << 2 << QString();
        QTest::newRow("ㄻ is ㄹㅁ") << "레몬 주스"
                                    << "ㄻㅈ" << 2 << QString();
        QTest::newRow("syllable then a split letter") << "블레싱"
                                                      << "블ㄽ" << 2 << QString();
        QTest::newRow("split letter later on") << "성스러운 블레싱"
                                               << "ㅂㄽ" << 3 << QString();
        QTest::newRow("split letter, other pair") << "블레싱"
                                                  << "ㅂㄾ" << -1 << QString();
        // English names: only after every Korean match, only for input without Hangul.
        QTest::newRow("english prefix") << "블레싱"
                                        << "bless" << 4 << "Blessing";
        QTest::newRow("english word start") << "속도 증가"
                                            << "AGI" << 4 << "Increase AGI";
        QTest::newRow("english words typed together") << "키리에 엘레이송"
                                                      << "kyrie el" << 4 << "Kyrie Eleison";
        QTest::newRow("english inside") << "속도 증가"
                                        << "rease" << 5 << "Increase AGI";
        QTest::newRow("korean name still first") << "STR 사탕"
                                                 << "str" << 0 << "STR Candy";
        QTest::newRow("hangul keyword skips english") << "블레싱"
                                                      << "blㄹ" << -1 << "Blessing";
        QTest::newRow("no english name") << "블레싱"
                                         << "bless" << -1 << QString();
        QTest::newRow("blank name with english") << " "
                                                 << "bless" << -1 << "Blessing";
    }
    void tiers() {
        QFETCH(QString, name);
        QFETCH(QString, keyword);
        QFETCH(int, tier);
        QFETCH(QString, english);
        const auto score = match_score(name, keyword, english);
        QCOMPARE(score ? score->tier : -1, tier);
        if (score) QCOMPARE(score->name, normalize_search_text(name));
    }

    void ranking_orders_by_tier_then_length_then_name() {
        const QStringList names = {"블레싱 스크롤", "성스러운 블레싱", "블레싱",      "브라기의 시",
                                   "블레싱",        "Blessing",        "a\U0001F600", "a\uFF01"};
        std::vector<PreparedName> prepared;
        for (const QString& n : names) prepared.push_back(prepare_name(n));

        // Tier 2 by length, then tier 3; equal names keep their (query) order.
        std::vector<int> expected = {2, 4, 3, 0, 1};
        QCOMPARE(rank_matches(prepared, QStringLiteral("ㅂㄹ")), expected);
        // Code-point order, not UTF-16 unit order, among equal lengths.
        expected = {7, 6};
        QCOMPARE(rank_matches(prepared, QStringLiteral("a")), expected);
        QCOMPARE(compare_code_points(u"\U0001F600", u"\uFF01"), 1);
        expected = {5};
        QCOMPARE(rank_matches(prepared, QStringLiteral("bless")), expected);
    }

    void ranking_keeps_the_best_eighty() {
        std::vector<PreparedName> prepared;
        for (int i = 0; i < 200; ++i)
            prepared.push_back(prepare_name(QStringLiteral("블레싱") + QString(i % 7, u'가') +
                                            QString::number(i)));
        const std::vector<int> top = rank_matches(prepared, QStringLiteral("블레"), 80);
        QCOMPARE(int(top.size()), 80);
        for (std::size_t i = 1; i < top.size(); ++i) {
            const PreparedName& a = prepared[std::size_t(top[i - 1])];
            const PreparedName& b = prepared[std::size_t(top[i])];
            QVERIFY(a.length < b.length ||
                    (a.length == b.length && compare_code_points(a.normalized, b.normalized) <= 0));
        }
        QVERIFY(rank_matches(prepared, QStringLiteral("  ")).empty());
    }

    // Typing, correcting and retyping: the incremental ranking is always the full one.
    void incremental_ranking_equals_full_ranking() {
        std::vector<PreparedName> names;
        const QStringList words = {
            "블레싱",    "블레싱 스크롤",   "브라기의 시", "Blessing", "bLess 2", "ㅂㄹ 메모",
            "속도 증가", "성스러운 블레싱", "블",          "   ",      ""};
        const QStringList english = {"Blessing", "Blessing Scroll", "Poem of Bragi", "", "",
                                     "",         "Increase AGI",    "Holy Blessing", "", "",
                                     ""};
        for (int i = 0; i < 400; ++i)
            names.push_back(prepare_name(words[i % words.size()] + QString(i % 5, u'가') +
                                             (i % 3 ? QString() : QString::number(i)),
                                         i % 4 ? english[i % english.size()] : QString()));
        const QStringList typed = {"ㅂ",    "브",      "블",   "블ㄹ",   "블레", "블레싱", "블레",
                                   "블레 ", "블레 싱", "",     "b",      "bl",   "BLE",    "ble",
                                   "ㅂㄹ",  "ㅂㄹㅁ",  "x",    "xy",     "ㅂ",   "ㅂ가",   "ㅂ가1",
                                   "ㅂ",    "ㅂㄽ",    "ㅂㄹ", "ㅂㄹㅅ", "s",    "sc",     "scr",
                                   "a",     "ag",      "agi",  "agi ",   "ss",   "ssing"};
        IncrementalRanker ranker;
        for (const QString& k : typed)
            QCOMPARE(ranker.rank(names, k, 80), rank_matches(names, k, 80));
        // Other rows under the same keyword: the ranker starts over.
        std::vector<PreparedName> fewer(names.begin(), names.begin() + 50);
        QCOMPARE(ranker.rank(fewer, "ㅂ가1", 80), rank_matches(fewer, "ㅂ가1", 80));
    }

    void item_texts_data() {
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QString>("text");
        const QVariant null;
        QTest::newRow("skill minutes")
            << QVariant("skill") << QVariant(1800) << null << "[스킬] 블레싱    (30:00)";
        QTest::newRow("item minutes and seconds")
            << QVariant("item") << QVariant(90) << null << "[아이템] 블레싱    (1:30)";
        QTest::newRow("other kind is an item")
            << QVariant("SKILL") << QVariant(5) << null << "[아이템] 블레싱    (0:05)";
        QTest::newRow("null kind") << null << QVariant(5) << null << "[아이템] 블레싱    (0:05)";
        QTest::newRow("zero") << QVariant("skill") << QVariant(0) << QVariant("x")
                              << "[스킬] 블레싱    (0:00)";
        QTest::newRow("null duration")
            << QVariant("skill") << null << QVariant("10레벨") << "[스킬] 블레싱    (-)";
        QTest::newRow("text duration")
            << QVariant("skill") << QVariant("abc") << QVariant("SP가 다할 때까지")
            << "[스킬] 블레싱    (SP가 다할 때까지)";
        QTest::newRow("text duration, no raw")
            << QVariant("skill") << QVariant("abc") << null << "[스킬] 블레싱    (-)";
        QTest::newRow("numeric text")
            << QVariant("skill") << QVariant("240") << null << "[스킬] 블레싱    (4:00)";
        QTest::newRow("real number")
            << QVariant("skill") << QVariant(61.9) << null << "[스킬] 블레싱    (1:01)";
        QTest::newRow("negative shows raw")
            << QVariant("skill") << QVariant(-30) << QVariant("버그") << "[스킬] 블레싱    (버그)";
        QTest::newRow("negative without raw")
            << QVariant("skill") << QVariant(-30) << null << "[스킬] 블레싱    (-)";
    }
    void item_texts() {
        QFETCH(QVariant, kind);
        QFETCH(QVariant, duration);
        QFETCH(QVariant, raw);
        QFETCH(QString, text);
        RoDbRow row{kind, QStringLiteral("  블레싱 "), QVariant(), duration, raw};
        QCOMPARE(ro_db_item_text(row), text);
    }
};

QTEST_GUILESS_MAIN(TestRoDbMatcher)
#include "test_ro_db_matcher.moc"
