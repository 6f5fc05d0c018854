// The component's capture loop on a scripted desktop: it reads only while a
// game window is in front (or the fixed one is), and a vanished or minimised
// window gives a lost readout. The player's digit images override the shipped
// ones per resolution, and a broken set falls back and is named.
#include <QDir>
#include <QPainter>
#include <QtTest>

#include "digit_templates.h"
#include "status_tracker.h"
#include "support/fake_desktop.h"
#include "support/temp_data_dir.h"

using namespace velmora;
using namespace velmora::status_embed;
using namespace velmora::testing;

namespace {

constexpr quint64 GAME = 0x100, NOTEPAD = 0x200, OTHER_GAME = 0x300;

QImage fixture(const QString& file) { return QImage(QDir(VELMORA_STATUS_FIXTURES).filePath(file)); }

void use_shipped_templates(StatusTracker& tracker) {
    const QDir res(VELMORA_SOURCE_RESOURCES);
    tracker.set_templates(read_digit_templates(res.filePath("templates")),
                          read_digit_templates(res.filePath("templates_wt")));
}

QStringList digit_names() {
    QStringList n;
    for (int d = 0; d <= 9; ++d) n << QString::number(d);
    return n;
}

}  // namespace

class StatusTrackerTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<ScopedFakeDesktop> fake_;

  private slots:
    void init() {
        fake_ = std::make_unique<ScopedFakeDesktop>();
        (*fake_)->add_window(GAME, 11, "ragexe.exe", "Ragnarok");
        (*fake_)->add_window(OTHER_GAME, 12, "ragexe.exe", "Ragnarok");
        (*fake_)->add_window(NOTEPAD, 13, "notepad.exe", "Notepad");
        (*fake_)->set_client_image(GAME, fixture("2k_window.png"));
        (*fake_)->set_client_image(OTHER_GAME, fixture("4k_window.png"));
    }
    void cleanup() { fake_.reset(); }

    void reads_only_while_a_game_is_in_front() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        QSignalSpy changed(&tracker, &StatusTracker::readout_changed);

        d.set_foreground(NOTEPAD);
        tracker.tick();
        QCOMPARE(d.captures, 0);
        QVERIFY(!tracker.readout().found);
        QCOMPARE(tracker.tracked_window(), 0ull);

        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(d.captures, 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tracker.tracked_window(), GAME);
        QCOMPARE(tracker.readout().hp, QString("1234/5678"));
        QVERIFY(tracker.readout().identity_ready());

        // Away from the game: no captures.
        d.set_foreground(NOTEPAD);
        for (int i = 0; i < 5; ++i) tracker.tick();
        QCOMPARE(d.captures, 1);
    }

    // Whatever stops the reading, the last values must not stay on as if live.
    void reading_stops_clears_the_readout_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("game away") << "away";
        QTest::newRow("tracking switched off") << "off";
        QTest::newRow("another client in front of the fixed one") << "other";
        QTest::newRow("the fixed window closed") << "closed";
    }
    void reading_stops_clears_the_readout() {
        QFETCH(QString, how);
        FakeDesktop& d = **fake_;
        bool on = true;
        StatusTracker tracker(&d, [&] { return on; });
        use_shipped_templates(tracker);
        d.set_foreground(GAME);
        tracker.set_fixed_target(how == "other" || how == "closed" ? GAME : 0);
        tracker.tick();
        QVERIFY(tracker.readout().identity_ready());
        QSignalSpy changed(&tracker, &StatusTracker::readout_changed);

        if (how == "away") d.set_foreground(NOTEPAD);
        if (how == "off") on = false;
        if (how == "other") d.set_foreground(OTHER_GAME);
        if (how == "closed") {
            d.remove_window(GAME);
            d.set_foreground(NOTEPAD);
        }
        const int captures = d.captures;
        tracker.tick();
        QCOMPARE(d.captures, captures);
        QVERIFY(!tracker.readout().found);
        QVERIFY(!tracker.readout().identity_ready());
        QCOMPARE(tracker.readout().hp, QString("-"));
        QCOMPARE(changed.count(), 1);
        tracker.tick();
        QCOMPARE(changed.count(), 1);  // told once, not at every tick
    }

    // A fixed client that was closed is let go: the next client is read
    // (otherwise the automatic pause would wait for ever).
    void a_closed_fixed_target_is_released() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        QSignalSpy released(&tracker, &StatusTracker::fixed_target_released);
        tracker.set_fixed_target(GAME);
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(tracker.readout().zeny, QString("1234567"));
        tracker.tick();
        QCOMPARE(released.count(), 0);  // alive: kept

        d.remove_window(GAME);
        d.set_foreground(OTHER_GAME);
        tracker.tick();
        QCOMPARE(released.count(), 1);
        QCOMPARE(tracker.fixed_target(), 0ull);
        QCOMPARE(tracker.tracked_window(), OTHER_GAME);
        QCOMPARE(tracker.readout().zeny, QString("98765"));

        // A handle that now names another program counts as closed too.
        tracker.set_fixed_target(OTHER_GAME);
        d.add_window(OTHER_GAME, 14, "notepad.exe", "Notepad");
        tracker.tick();
        QCOMPARE(tracker.fixed_target(), 0ull);
        QCOMPARE(released.count(), 2);
    }

    void fixed_target_is_read_only_while_in_front() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        tracker.set_fixed_target(GAME);
        d.set_foreground(OTHER_GAME);
        tracker.tick();
        QCOMPARE(d.captures, 0);
        QCOMPARE(tracker.tracked_window(), GAME);
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(tracker.readout().zeny, QString("1234567"));
        tracker.set_fixed_target(0);
        d.set_foreground(OTHER_GAME);
        tracker.tick();
        QCOMPARE(tracker.readout().zeny, QString("98765"));  // the 4k client
    }

    void tracking_off_reads_nothing() {
        FakeDesktop& d = **fake_;
        bool on = false;
        StatusTracker tracker(&d, [&] { return on; });
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(d.captures, 0);
        on = true;
        tracker.tick();
        QCOMPARE(d.captures, 1);
    }

    // A window that vanishes or cannot be captured (minimised) loses the readout.
    void failed_capture_loses_the_readout() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        d.set_foreground(GAME);
        tracker.tick();
        QVERIFY(tracker.readout().identity_ready());
        d.set_client_image(GAME, QImage());
        tracker.tick();
        QVERIFY(!tracker.readout().found);
        QCOMPARE(tracker.readout().hp, QString("-"));
    }

    // Once found, only the status window's box and a margin are captured,
    // and the values stay those of a whole-area read.
    void a_found_window_is_read_from_its_box_only() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(d.captures, 1);
        const StatusReadout whole = tracker.readout();
        QVERIFY(whole.found);
        const QRect box(whole.origin, QSize(200, 112));
        const QRect part = box.adjusted(-StatusTracker::BOX_MARGIN, -StatusTracker::BOX_MARGIN,
                                        StatusTracker::BOX_MARGIN, StatusTracker::BOX_MARGIN) &
                           fixture("2k_window.png").rect();

        QSignalSpy changed(&tracker, &StatusTracker::readout_changed);
        for (int i = 0; i < 5; ++i) tracker.tick();
        QCOMPARE(d.captures, 1);
        QCOMPARE(d.region_captures.size(), 5);
        for (const QRect& asked : d.region_captures) QCOMPARE(asked, part);
        QCOMPARE(tracker.readout(), whole);
        QCOMPARE(changed.count(), 5);
    }

    // Moved out of the part: found again by a whole-area search in the same
    // tick, then read from its new box.
    void a_moved_window_is_searched_for_at_once() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(tracker.readout().origin, QPoint(24, 40));
        const QPoint far(101, 77);  // beyond the margin
        d.set_client_image(GAME, fixture("2k_shifted.png"));

        const int regions = d.region_captures.size();
        tracker.tick();
        QCOMPARE(d.region_captures.size(), regions + 1);
        QCOMPARE(d.captures, 2);
        QVERIFY(tracker.readout().found);
        QCOMPARE(tracker.readout().origin, far);
        QCOMPARE(tracker.readout().hp, QString("1234/5678"));
        tracker.tick();
        QCOMPARE(d.captures, 2);
        QCOMPARE(d.region_captures.last().topLeft(),
                 far - QPoint(StatusTracker::BOX_MARGIN, StatusTracker::BOX_MARGIN));
    }

    // Lost while the game is in front: the whole area is searched once every
    // few ticks, and box reading resumes at the tick that finds it again.
    void a_lost_window_is_searched_for_at_a_lower_rate() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        d.set_foreground(GAME);
        tracker.tick();
        QVERIFY(tracker.readout().found);
        d.set_client_image(GAME, fixture("2k_closed.png"));
        tracker.tick();  // the part misses, the whole area is searched at once
        QVERIFY(!tracker.readout().found);
        QCOMPARE(d.captures, 2);

        QSignalSpy changed(&tracker, &StatusTracker::readout_changed);
        for (int i = 0; i < 3 * StatusTracker::LOST_SEARCH_TICKS; ++i) tracker.tick();
        QCOMPARE(d.captures, 2 + 3);
        QCOMPARE(changed.count(), 3);
        QVERIFY(!tracker.readout().found);
        QCOMPARE(tracker.readout().hp, QString("-"));

        // Opened again: found by the next search, then read from its box.
        d.set_client_image(GAME, fixture("2k_window.png"));
        int ticks = 0;
        while (!tracker.readout().found && ticks < StatusTracker::LOST_SEARCH_TICKS) {
            tracker.tick();
            ++ticks;
        }
        QVERIFY(tracker.readout().found);
        QCOMPARE(d.captures, 2 + 4);
        const int regions = d.region_captures.size();
        tracker.tick();
        QCOMPARE(d.captures, 2 + 4);
        QCOMPARE(d.region_captures.size(), regions + 1);
    }

    // Another window to read, or the game back in front, is searched at once:
    // the automatic pause must not see a readout lost for a second.
    void a_new_window_to_read_is_searched_for_at_once() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        d.set_client_image(GAME, fixture("2k_closed.png"));
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(d.captures, 1);
        d.set_foreground(OTHER_GAME);
        tracker.tick();
        QCOMPARE(d.captures, 2);
        QCOMPARE(tracker.readout().zeny, QString("98765"));

        d.set_client_image(GAME, fixture("2k_window.png"));
        d.set_foreground(NOTEPAD);
        tracker.tick();
        d.set_foreground(GAME);
        tracker.tick();
        QCOMPARE(d.captures, 3);
        QCOMPARE(tracker.readout().zeny, QString("1234567"));
    }

    // Our own window over the status window (the pointer ring on the HP line,
    // the view) shows in a capture of the screen: that read tells nothing
    // about the game, so the last readout stands. Ours elsewhere over the
    // game does not keep a really closed status window.
    void our_window_over_the_status_window_keeps_the_readout_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QRect>("ours");  // client pixels
        QTest::addColumn<bool>("kept");
        const QRect hp_line(24 + 16 - 10, 40 + 50 - 10, 30, 30);  // the window at (24, 40)
        QTest::newRow("ring over the HP line") << "ring" << hp_line << true;
        QTest::newRow("closed under ours") << "2k_closed.png" << hp_line << true;
        QTest::newRow("closed, ours elsewhere") << "2k_closed.png" << QRect(250, 150, 40, 40) << false;
        QTest::newRow("ring elsewhere") << "ring" << QRect(250, 150, 40, 40) << true;
    }
    void our_window_over_the_status_window_keeps_the_readout() {
        QFETCH(QString, image);
        QFETCH(QRect, ours);
        QFETCH(bool, kept);
        FakeDesktop& d = **fake_;
        const QPoint client(500, 300);
        d.set_client_rect(GAME, platform::ScreenRect{client.x(), client.y(), 320, 200});
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        std::optional<QRect> over;  // ours, screen pixels
        QList<QRect> asked;
        tracker.set_own_window_over([&](const QRect& area) {
            asked << area;
            return over && over->intersects(area);
        });
        d.set_foreground(GAME);
        tracker.tick();
        const StatusReadout before = tracker.readout();
        QVERIFY(before.identity_ready());
        QCOMPARE(before.origin, QPoint(24, 40));
        QCOMPARE(asked.last(), QRect(client + before.origin, QSize(200, 112)));

        QImage shown = fixture(image == "ring" ? "2k_window.png" : image);
        if (image == "ring") {
            QPainter p(&shown);
            p.setBrush(Qt::red);
            p.drawEllipse(ours);
        }
        d.set_client_image(GAME, shown);
        over = ours.translated(client);
        for (int i = 0; i < 2 * StatusTracker::LOST_SEARCH_TICKS; ++i) tracker.tick();
        if (kept) {
            QCOMPARE(tracker.readout(), before);
        } else {
            QVERIFY(!tracker.readout().found);
            QCOMPARE(tracker.readout().hp, QString("-"));
        }

        // Ours gone: what the game shows counts again.
        over.reset();
        d.set_client_image(GAME, fixture(image == "ring" ? "2k_window.png" : image));
        tracker.tick();
        QCOMPARE(tracker.readout().found, image == "ring");
        if (image == "ring") QCOMPARE(tracker.readout().hp, QString("1234/5678"));
    }

    // Found again by the whole-area search, but under ours: not taken (its
    // name may be ours, not the character's) until ours has gone.
    void a_window_found_under_ours_is_taken_once_ours_is_gone() {
        FakeDesktop& d = **fake_;
        d.set_client_rect(GAME, platform::ScreenRect{0, 0, 320, 200});
        StatusTracker tracker(&d, nullptr);
        use_shipped_templates(tracker);
        bool covered = false;
        tracker.set_own_window_over([&](const QRect&) { return covered; });
        d.set_client_image(GAME, fixture("2k_closed.png"));
        d.set_foreground(GAME);
        tracker.tick();
        QVERIFY(!tracker.readout().found);

        d.set_client_image(GAME, fixture("2k_window.png"));
        covered = true;
        for (int i = 0; i < 2 * StatusTracker::LOST_SEARCH_TICKS; ++i) tracker.tick();
        QVERIFY(!tracker.readout().found);
        covered = false;
        tracker.tick();
        QVERIFY(tracker.readout().identity_ready());
        QCOMPARE(tracker.readout().hp, QString("1234/5678"));
    }

    // The game test asks for the executable once per window and process.
    void the_game_test_asks_once_per_window_and_process() {
        FakeDesktop& d = **fake_;
        StatusTracker tracker(&d, nullptr);
        d.set_foreground(GAME);
        const int asked = d.image_name_queries;
        for (int i = 0; i < 10; ++i) tracker.tick();
        QCOMPARE(d.image_name_queries, asked + 1);
        d.add_window(GAME, 99, "notepad.exe", "Notepad");  // the handle reused
        tracker.tick();
        QCOMPARE(d.image_name_queries, asked + 2);
        QCOMPARE(tracker.tracked_window(), 0ull);
    }

    void the_timer_runs_a_few_times_a_second() {
        StatusTracker tracker(&**fake_, nullptr);
        QVERIFY(!tracker.running());
        tracker.start();
        QVERIFY(tracker.running());
        QVERIFY(StatusTracker::CAPTURE_INTERVAL_MS >= 200 && StatusTracker::CAPTURE_INTERVAL_MS <= 500);
        tracker.stop();
        QVERIFY(!tracker.running());
    }

    void players_images_take_precedence() {
        TempDataDir dir;
        const QDir res(VELMORA_SOURCE_RESOURCES);
        const QString own = QDir(dir.root()).filePath("own");
        // A complete 2k set of the player's own (copies of the shipped ones),
        // and a 4k set with a broken and a missing image.
        QDir().mkpath(own + "/2k");
        QDir().mkpath(own + "/4k");
        for (const QString& n : digit_names()) {
            QFile::copy(res.filePath("templates/2k/" + n + ".png"), own + "/2k/" + n + ".png");
            if (n != "3" && n != "7")
                QFile::copy(res.filePath("templates/4k/" + n + ".png"), own + "/4k/" + n + ".png");
        }
        QFile broken(own + "/4k/3.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        const TemplateLoad load = load_digit_templates(res.filePath("templates"), own, digit_names());
        QCOMPARE(load.sets.size(), 2);
        QCOMPARE(load.sets[0].resolution, QString("2k"));
        QVERIFY(load.sets[0].from_data);
        QCOMPARE(load.sets[0].folder, QDir(own + "/2k").absolutePath());
        QCOMPARE(load.sets[0].loaded, 10);
        QVERIFY(!load.sets[1].from_data);
        QCOMPARE(load.sets[1].failed, (QStringList{"3.png", "7.png"}));
        QCOMPARE(load.sets[1].folder, QDir(res.filePath("templates/4k")).absolutePath());
        QCOMPARE(load.sets[1].loaded, 10);
        QCOMPARE(load.templates.size(), 20);

        // No data folder images: the shipped ones, all of them.
        const TemplateLoad shipped =
            load_digit_templates(res.filePath("templates"), QDir(dir.root()).filePath("none"), digit_names());
        QVERIFY(!shipped.sets[0].from_data && !shipped.sets[1].from_data);
        QCOMPARE(shipped.templates.size(), 20);
    }
};

QTEST_MAIN(StatusTrackerTest)
#include "test_status_tracker.moc"
