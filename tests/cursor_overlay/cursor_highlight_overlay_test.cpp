// The layer's states driven tick by tick with a scripted desktop: drawing over
// the game's client area, the empty layer, switching off, style bounds and the
// still-pointer shortcut.
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_painter.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace velmora;
using namespace velmora::testing;

namespace {

constexpr platform::WindowId GAME = 0x100;
constexpr platform::WindowId OTHER = 0x200;
const platform::ScreenRect CLIENT{300, 200, 400, 300};

struct Scene {
    ScopedFakeDesktop fake;
    FakeClock clock;
    Scene() {
        fake->add_window(GAME, 10, "ragexe.exe", "Ragnarok");
        fake->add_window(OTHER, 20, "notepad.exe", "Notepad");
        fake->set_client_rect(GAME, CLIENT);
        fake->set_foreground(GAME);
        fake->set_cursor(500, 350);
    }
};

QImage render(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

bool fully_transparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

// The regions the layer is asked to repaint, as the window system would.
class PaintRegions : public QObject {
  public:
    explicit PaintRegions(QWidget* w) { w->installEventFilter(this); }
    QList<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regions << static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    // Paints that reached the layer since the last call.
    QList<QRegion> take() {
        QCoreApplication::processEvents();
        return std::exchange(regions, {});
    }
};

}  // namespace

class CursorHighlightOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void starts_hidden_owned_and_click_through() {
        Scene s;
        CursorHighlightOverlay layer;
        QVERIFY(!layer.isVisible());
        QCOMPARE(layer.size(), QSize(1, 1));
        QCOMPARE(layer.windowTitle(), QStringLiteral("마우스 커서"));
        QCOMPARE(layer.timer_interval(), CURSOR_IDLE_INTERVAL_MS);
        QVERIFY(layer.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(layer.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
        const auto id = platform::WindowId(layer.winId());
        QCOMPARE(s.fake->owners.value(id), platform::WindowId(layer.owner_window()->winId()));
        QCOMPARE(layer.owner_window()->windowTitle(), QStringLiteral("_VelmoraCursorOwner"));
        QVERIFY(!layer.owner_window()->isVisible());
        QVERIFY(s.fake->click_through.value(id));
        QVERIFY(s.fake->topmost.contains(id));
        QVERIFY(s.fake->skip_taskbar.contains(id));
        const QVariantMap snap = layer.snapshot();
        QCOMPARE(snap["enabled"].toBool(), false);
        QCOMPARE(snap["size"].toInt(), 56);
        QCOMPARE(snap["thickness"].toInt(), 4);
        QCOMPARE(snap["alpha"].toInt(), 90);
        QCOMPARE(snap["color"].value<QColor>(), QColor(120, 255, 80, 255));
        QCOMPARE(snap["use_image_cursor"].toBool(), false);
    }

    void switching_on_away_from_the_game_shows_the_empty_layer_at_the_origin() {
        Scene s;
        s.fake->set_foreground(OTHER);
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        QVERIFY(layer.isVisible());
        QCOMPARE(layer.geometry(), QRect(0, 0, 1, 1));
        QCOMPARE(layer.cursor_position(), CURSOR_NO_POINTER);
        layer.tick();
        QVERIFY(layer.isVisible());
        QCOMPARE(layer.timer_interval(), CURSOR_IDLE_INTERVAL_MS);
    }

    void draws_the_ring_at_the_pointer_over_the_client_area() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_style(40, 4, QColor(255, 0, 0, 255), 200, false);
        layer.set_enabled(true);
        layer.tick();
        QCOMPARE(layer.timer_interval(), CURSOR_ACTIVE_INTERVAL_MS);
        QCOMPARE(layer.geometry(), QRect(300, 200, 400, 300));
        QVERIFY(layer.last_client_rect());
        QCOMPARE(*layer.last_client_rect(), QRect(300, 200, 400, 300));
        QCOMPARE(layer.cursor_position(), QPoint(200, 150));
        const QImage image = render(layer);
        const QColor centre = image.pixelColor(200, 150);
        QCOMPARE(centre.alpha(), 200);
        QCOMPARE(centre.red(), 255);
        QCOMPARE(qAlpha(image.pixel(200 + 30, 150)), 0);  // outside the 40 px ring
        QCOMPARE(qAlpha(image.pixel(10, 10)), 0);

        // Arrow mode: the tinted arrow's tip one pixel right and below the pointer.
        layer.set_style(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        const QImage arrow = render(layer);
        QCOMPARE(arrow.pixel(201, 151), qRgba(0, 0, 0, 255));
        QCOMPARE(arrow.pixel(201 + 5, 151 + 10), qRgba(255, 0, 0, 255));  // 255 * b clamps
        QCOMPARE(qAlpha(arrow.pixel(199, 149)), 0);
    }

    void pointer_on_the_right_or_bottom_edge_draws_nothing_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("inside");
        QTest::newRow("top-left corner") << QPoint(300, 200) << true;
        QTest::newRow("last pixel") << QPoint(699, 499) << true;
        QTest::newRow("right edge") << QPoint(700, 300) << false;
        QTest::newRow("bottom edge") << QPoint(400, 500) << false;
        QTest::newRow("left of it") << QPoint(299, 300) << false;
    }
    void pointer_on_the_right_or_bottom_edge_draws_nothing() {
        QFETCH(QPoint, pointer);
        QFETCH(bool, inside);
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        s.fake->set_cursor(pointer.x(), pointer.y());
        layer.tick();
        QVERIFY(layer.isVisible());  // shown either way: capture software keeps it
        QCOMPARE(layer.timer_interval(),
                 inside ? CURSOR_ACTIVE_INTERVAL_MS : CURSOR_IDLE_INTERVAL_MS);
        QCOMPARE(layer.cursor_position() != CURSOR_NO_POINTER, inside);
        if (!inside) QVERIFY(fully_transparent(render(layer)));
    }

    void another_window_in_front_empties_the_layer_but_keeps_it_shown() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        layer.tick();
        QCOMPARE(layer.timer_interval(), CURSOR_ACTIVE_INTERVAL_MS);
        s.fake->set_foreground(OTHER);
        layer.tick();
        QVERIFY(layer.isVisible());
        QCOMPARE(layer.timer_interval(), CURSOR_IDLE_INTERVAL_MS);
        QCOMPARE(layer.cursor_position(), CURSOR_NO_POINTER);
        QCOMPARE(layer.geometry(), QRect(300, 200, 400, 300));  // the last client rectangle
        QVERIFY(fully_transparent(render(layer)));

        // Failing queries are just "nothing to draw".
        s.fake->set_foreground(GAME);
        s.fake->clear_cursor();
        layer.tick();
        QCOMPARE(layer.cursor_position(), CURSOR_NO_POINTER);
        s.fake->set_cursor(500, 350);
        s.fake->set_client_rect(GAME, {300, 200, 0, 0});  // minimised
        layer.tick();
        QCOMPARE(layer.cursor_position(), CURSOR_NO_POINTER);
        QVERIFY(layer.isVisible());
    }

    void switching_off_while_drawing_hides_at_once() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        layer.tick();
        QVERIFY(layer.isVisible());
        layer.set_enabled(false);
        QVERIFY(!layer.isVisible());
        QCOMPARE(layer.cursor_position(), CURSOR_NO_POINTER);
        QVERIFY(!layer.last_client_rect());
        QCOMPARE(layer.timer_interval(), CURSOR_IDLE_INTERVAL_MS);
        layer.tick();
        QVERIFY(!layer.isVisible());
    }

    void styles_out_of_bounds_are_clamped() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_style(5000, -3, QColor(), 900, std::nullopt);
        const QVariantMap snap = layer.snapshot();
        QCOMPARE(snap["size"].toInt(), CURSOR_SIZE_MAX);
        QCOMPARE(snap["thickness"].toInt(), 1);
        QCOMPARE(snap["alpha"].toInt(), 255);
        QCOMPARE(snap["color"].value<QColor>(), QColor(120, 255, 80, 255));  // invalid: kept
        // A huge ring never makes the layer larger than the client area.
        layer.set_enabled(true);
        layer.tick();
        QCOMPARE(layer.geometry(), QRect(300, 200, 400, 300));
    }

    void a_watched_pointer_wakes_the_layer_instead_of_the_4_ms_poll() {
        Scene s;
        s.fake->set_pointer_watch(true);
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        QVERIFY(!s.fake->pointer_watched());  // not while idle
        layer.tick();
        QCOMPARE(layer.timer_interval(), CURSOR_ACTIVE_INTERVAL_MS);
        QVERIFY(layer.pointer_watched());
        QVERIFY(s.fake->pointer_watched());
        QCOMPARE(layer.poll_interval(), CURSOR_STILL_RECHECK_MS);

        // A reported move is drawn on the next turn of the event loop.
        s.fake->set_cursor(510, 360);
        QVERIFY(s.fake->emit_pointer_motion());
        QTRY_COMPARE(layer.cursor_position(), QPoint(210, 160));
        // With the client rectangle of the last tick: a move asks only for the
        // pointer. (Driven directly: while the loop above waits, the recheck
        // timer may rightly ask for the rectangle.)
        s.fake->set_cursor(512, 362);
        const int rect_queries = s.fake->client_rect_queries;
        layer.tick(true);
        QCOMPARE(layer.cursor_position(), QPoint(212, 162));
        QCOMPARE(s.fake->client_rect_queries, rect_queries);
        // The timer's recheck asks for the game window's place again.
        s.fake->set_client_rect(GAME, {310, 200, 400, 300});
        layer.tick();
        QCOMPARE(s.fake->client_rect_queries, rect_queries + 1);
        QCOMPARE(layer.cursor_position(), QPoint(202, 162));

        // Leaving the client area stops the watch and goes back to the idle poll.
        s.fake->set_cursor(100, 100);
        layer.tick();
        QVERIFY(!s.fake->pointer_watched());
        QCOMPARE(layer.poll_interval(), CURSOR_IDLE_INTERVAL_MS);

        // Without a watch the 4 ms timer does the work.
        s.fake->set_pointer_watch(false);
        s.fake->set_cursor(500, 350);
        layer.tick();
        QVERIFY(!layer.pointer_watched());
        QCOMPARE(layer.poll_interval(), CURSOR_ACTIVE_INTERVAL_MS);
    }

    void switched_off_the_layer_rests_until_switched_on() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        QVERIFY(layer.polling());
        layer.set_enabled(false);
        QVERIFY(!layer.polling());
        QVERIFY(!layer.isVisible());
        layer.set_enabled(true);
        QVERIFY(layer.polling());
        QCOMPARE(layer.poll_interval(), CURSOR_IDLE_INTERVAL_MS);
        QVERIFY(layer.isVisible());  // the empty layer, listed for capture at once
        layer.close();
        layer.set_enabled(true);
        QVERIFY(!layer.polling());
    }

    // Without a compositor the layer's transparent parts would cover the game
    // in black: it stays hidden, keeps its setting and comes once one runs.
    void without_a_compositor_the_layer_waits_hidden_for_one() {
        Scene s;
        s.fake->set_compositor(false);
        CursorHighlightOverlay layer;
        QSignalSpy changes(&layer, &CursorHighlightOverlay::compositorChanged);
        layer.set_enabled(true);
        QVERIFY(!layer.isVisible());
        QVERIFY(!layer.compositor_available());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QVERIFY(layer.snapshot()["enabled"].toBool());
        // Still watching, at the idle pace, with nothing remembered to draw.
        QVERIFY(layer.polling());
        QCOMPARE(layer.timer_interval(), CURSOR_IDLE_INTERVAL_MS);
        layer.tick();
        QVERIFY(!layer.isVisible());
        QCOMPARE(layer.cursor_position(), CURSOR_NO_POINTER);
        QVERIFY(!layer.last_client_rect());

        // A compositor starts: noticed at the first look after the recheck time.
        s.fake->set_compositor(true);
        const int asked = s.fake->compositor_queries;
        s.clock.advance(CURSOR_COMPOSITOR_RECHECK_MS - 1);
        layer.tick();
        QVERIFY(!layer.isVisible());
        QCOMPARE(s.fake->compositor_queries, asked);
        s.clock.advance(1);
        layer.tick();
        QVERIFY(layer.isVisible());
        QCOMPARE(layer.geometry(), QRect(300, 200, 400, 300));
        QCOMPARE(layer.cursor_position(), QPoint(200, 150));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).toBool(), true);

        // It stops while drawing: the layer goes at the next look.
        s.fake->set_compositor(false);
        s.clock.advance(CURSOR_COMPOSITOR_RECHECK_MS);
        layer.tick();
        QVERIFY(!layer.isVisible());
        QCOMPARE(layer.timer_interval(), CURSOR_IDLE_INTERVAL_MS);
        QCOMPARE(changes.count(), 3);
    }

    void switching_on_asks_for_the_compositor_afresh() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        QVERIFY(layer.isVisible());
        // Gone within the recheck time: switching on again does not trust the old answer.
        s.fake->set_compositor(false);
        layer.set_enabled(false);
        layer.set_enabled(true);
        QVERIFY(!layer.isVisible());
        QVERIFY(!layer.compositor_available());
    }

    // A pointer move repaints the old and the new highlight box, never the
    // whole client-sized layer; an empty layer is not repainted on idle ticks.
    void a_move_repaints_only_where_the_highlight_was_and_is_data() {
        QTest::addColumn<bool>("arrow");
        QTest::newRow("ring") << false;
        QTest::newRow("arrow") << true;
    }
    void a_move_repaints_only_where_the_highlight_was_and_is() {
        QFETCH(bool, arrow);
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_style(40, 4, QColor(255, 0, 0, 255), 200, arrow);
        layer.set_enabled(true);
        layer.tick();
        PaintRegions paints(&layer);
        paints.take();  // the first paint of the shown layer is whole
        const QRect old_box = layer.highlight_box(QPoint(200, 150));
        s.fake->set_cursor(600, 450);
        layer.tick();
        const QRect new_box = layer.highlight_box(QPoint(300, 250));
        QCOMPARE(layer.cursor_position(), QPoint(300, 250));
        QRegion painted;
        for (const QRegion& r : paints.take()) painted += r;
        QVERIFY(!painted.isEmpty());
        QCOMPARE(painted, QRegion(old_box) + QRegion(new_box));

        // A still pointer and the empty layer's idle ticks paint nothing.
        layer.tick();
        QVERIFY(paints.take().isEmpty());
        s.fake->set_foreground(OTHER);
        layer.tick();  // the highlight goes: only its box is cleared
        QRegion cleared;
        for (const QRegion& r : paints.take()) cleared += r;
        QCOMPARE(cleared, QRegion(new_box));
        for (int i = 0; i < 3; ++i) layer.tick();
        QVERIFY(paints.take().isEmpty());
        QVERIFY(layer.isVisible());
        QVERIFY(fully_transparent(render(layer)));
    }

    // The layer blits a highlight drawn once per style: its pixels are the
    // very ones the ring or the arrow painted in place would give, also
    // against the layer's edge.
    void the_blitted_highlight_matches_painting_in_place_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<QPoint>("pointer");
        QTest::newRow("ring") << 56 << 4 << false << QPoint(500, 350);
        QTest::newRow("odd ring") << 41 << 5 << false << QPoint(503, 351);
        QTest::newRow("ring at the corner") << 80 << 9 << false << QPoint(300, 200);
        QTest::newRow("arrow") << 56 << 4 << true << QPoint(500, 350);
        QTest::newRow("arrow at the edge") << 56 << 4 << true << QPoint(690, 490);
    }
    void the_blitted_highlight_matches_painting_in_place() {
        QFETCH(int, size);
        QFETCH(int, thickness);
        QFETCH(bool, arrow);
        QFETCH(QPoint, pointer);
        Scene s;
        s.fake->set_cursor(pointer.x(), pointer.y());
        CursorHighlightOverlay layer;
        const CursorStyle style{size, thickness, QColor(30, 140, 250, 200), 70, arrow};
        layer.set_style(style.ring_size, style.pen_width, style.color, style.fill_alpha, arrow);
        layer.set_enabled(true);
        layer.tick();
        const QPoint at = pointer - QPoint(CLIENT.x, CLIENT.y);
        QCOMPARE(layer.cursor_position(), at);

        QImage expected(layer.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            if (arrow) {
                paint_cursor_arrow(p, at + QPoint(1, 1), layer.cursor_style());
            } else {
                const int half = size / 2;
                paint_cursor_ring(p, QRect(at.x() - half, at.y() - half, size, size),
                                  layer.cursor_style());
            }
        }
        QCOMPARE(render(layer), expected.convertToFormat(QImage::Format_ARGB32));
        // A second paint (the cached image) is the same again.
        s.fake->set_cursor(pointer.x() - 7, pointer.y() - 3);
        layer.tick();
        s.fake->set_cursor(pointer.x(), pointer.y());
        layer.tick();
        QCOMPARE(render(layer), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void closing_stops_the_layer_for_good() {
        Scene s;
        CursorHighlightOverlay layer;
        layer.set_enabled(true);
        layer.tick();
        layer.close();
        QVERIFY(!layer.isVisible());
        layer.tick();
        QVERIFY(!layer.isVisible());
    }
};

QTEST_MAIN(CursorHighlightOverlayTest)
#include "cursor_highlight_overlay_test.moc"
