// The game-window test and its process-name cache (500 ms per window and process, 8-oldest eviction).
#include "cursor_overlay/game_window_probe.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"

#include <QTest>

using namespace velmora;
using namespace velmora::testing;

class GameWindowProbeTest : public QObject {
    Q_OBJECT
private slots:
    void game_windows_by_name_stem_and_class_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<bool>("game");
        QTest::newRow("ragexe.exe") << QStringLiteral("ragexe.exe") << QStringLiteral("Other") << true;
        QTest::newRow("upper case image") << QStringLiteral("RAGEXE.EXE") << QStringLiteral("") << true;
        QTest::newRow("every listed name") << QStringLiteral("latale.exe") << QStringLiteral("") << true;
        QTest::newRow("stem without extension") << QStringLiteral("clragexe") << QStringLiteral("") << true;
        QTest::newRow("stem with another extension") << QStringLiteral("sakexe.bin") << QStringLiteral("") << true;
        QTest::newRow("class ragnarok, any process") << QStringLiteral("notepad.exe") << QStringLiteral("  RagNarok ") << true;
        QTest::newRow("capture program") << QStringLiteral("obs64.exe") << QStringLiteral("Qt663QWindowIcon") << false;
        QTest::newRow("a longer name") << QStringLiteral("ragexe_patcher.exe") << QStringLiteral("Patcher") << false;
        QTest::newRow("unknown process") << QStringLiteral("") << QStringLiteral("") << false;
    }
    void game_windows_by_name_stem_and_class() {
        QFETCH(QString, image);
        QFETCH(QString, klass);
        QFETCH(bool, game);
        ScopedFakeDesktop fake;
        FakeClock clock;
        fake->add_window(0x100, 4242, image, klass);
        fake->add_window(0x101, 4242, image, klass, 0x100);  // a child: its root decides
        GameWindowProbe probe;
        QCOMPARE(probe.is_game_ocr_process(0x100), game);
        QCOMPARE(probe.is_game_ocr_process(0x101), game);
        QVERIFY(!probe.is_game_ocr_process(0));
        QVERIFY(!probe.is_game_ocr_process(0x999));  // gone: no root
    }

    // Asked at most once per window every 500 ms, however often the layer
    // asks; a handle that now belongs to another process is asked at once.
    void names_are_kept_for_half_a_second_per_process() {
        ScopedFakeDesktop fake;
        FakeClock clock;
        fake->add_window(0x100, 7, "ragexe.exe", "");
        GameWindowProbe probe;
        QVERIFY(probe.is_game_ocr_process(0x100));
        const int asked = fake->image_name_queries;
        for (int i = 0; i < 49; ++i) {
            clock.advance(10);
            QVERIFY(probe.is_game_ocr_process(0x100));
        }
        QCOMPARE(fake->image_name_queries, asked);
        clock.advance(10);  // 500 ms after the lookup
        QVERIFY(probe.is_game_ocr_process(0x100));
        QCOMPARE(fake->image_name_queries, asked + 1);
        fake->add_window(0x100, 8, "notepad.exe", "");  // the handle reused
        QVERIFY(!probe.is_game_ocr_process(0x100));
        QCOMPARE(fake->image_name_queries, asked + 2);
    }

    // A game whose name could not be read once (still starting, a denied
    // query) is recognised as soon as it can be.
    void a_failed_lookup_is_not_kept() {
        ScopedFakeDesktop fake;
        FakeClock clock;
        fake->add_window(0x100, 7, "", "");
        GameWindowProbe probe;
        QVERIFY(!probe.is_game_ocr_process(0x100));
        QVERIFY(!probe.cache().contains(0x100));
        fake->add_window(0x100, 7, "ragexe.exe", "");
        QVERIFY(probe.is_game_ocr_process(0x100));
    }

    void seventeenth_window_evicts_the_eight_first_added() {
        FakeClock clock;
        ProcessNameCache cache(16, 8);
        int fetches = 0;
        const auto fetch = [&](platform::WindowId w) {
            ++fetches;
            return QStringLiteral("p%1.exe").arg(w);
        };
        for (platform::WindowId w = 1; w <= 16; ++w) cache.lookup(w, quint32(w), fetch);
        QCOMPARE(cache.size(), 16);
        // Window 1 now shows another process and is asked again: it keeps its first place.
        QCOMPARE(cache.lookup(1, 1001, fetch), QStringLiteral("p1.exe"));
        QCOMPARE(fetches, 17);
        QCOMPARE(cache.size(), 16);
        cache.lookup(17, 17, fetch);
        QCOMPARE(cache.size(), 9);
        for (platform::WindowId w = 1; w <= 8; ++w) QVERIFY(!cache.contains(w));
        for (platform::WindowId w = 9; w <= 17; ++w) QVERIFY(cache.contains(w));
        // A fresh hit asks nobody.
        const int before = fetches;
        cache.lookup(17, 17, fetch);
        QCOMPARE(fetches, before);
    }
};

QTEST_MAIN(GameWindowProbeTest)
#include "game_window_probe_test.moc"
