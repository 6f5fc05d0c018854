// The cursor highlight on a real X server over the stand-in game client: the
// ring at the pointer, clicks through it, nothing on the client area's right
// and bottom edges or with another window in front, and the tinted arrow.
#include "../overlay/overlay_test_fixture.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "game_client_process.h"
#include "platform/desktop.h"
#include "red_ring_highlight.h"

#include <QImage>
#include <QTest>

#include <X11/Xlib.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

bool move_pointer(const QPoint& p) {
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

QImage shot(const QString& name) {
    // Give the compositor a moment to put the last paint on screen.
    QTest::qWait(250);
    screenshot_root(name);
    return QImage(screenshot_path(name)).convertToFormat(QImage::Format_RGB32);
}

bool is_game_blue(QRgb c) {
    return qAbs(qRed(c) - 0x20) <= 8 && qAbs(qGreen(c) - 0x50) <= 8 && qAbs(qBlue(c) - 0xA0) <= 8;
}

QString describe(QRgb c) { return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

bool mapped(platform::WindowId w) {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    XWindowAttributes attributes;
    return XGetWindowAttributes(native->display(), w, &attributes) &&
           attributes.map_state == IsViewable;
}

}  // namespace

class X11CursorHighlightTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(platform::desktop().name(), QStringLiteral("x11")); }

    void ring_arrow_edges_and_other_windows() {
        OverlayFixture f(false);
        store_red_ring_highlight();
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(activate_window(game.window()));
        f.start();
        CursorHighlightOverlay* layer = f.overlay->cursor_highlight;
        QVERIFY(layer && layer->isVisible());

        auto& desktop = platform::desktop();
        const auto client = desktop.client_rect_on_screen(game.window());
        QVERIFY(client);
        const QRect rect(client->x, client->y, client->width, client->height);
        const QPoint centre = rect.center();

        // The ring centred on the pointer, the layer exactly over the client area.
        QVERIFY(move_pointer(centre));
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), centre - rect.topLeft(), 3000);
        QCOMPARE(layer->timer_interval(), CURSOR_ACTIVE_INTERVAL_MS);
        QTRY_COMPARE_WITH_TIMEOUT(
            desktop.client_rect_on_screen(platform::WindowId(layer->winId())),
            std::optional<platform::ScreenRect>(*client), 3000);
        QImage image = shot("cursor_ring.png");
        const QRgb fill = image.pixel(centre);
        QVERIFY2(qRed(fill) > 110 && qRed(fill) > qBlue(fill) + 30, qPrintable(describe(fill)));
        // Ring box 60, margin 4: the stroke runs 26 px from the centre.
        const QRgb stroke = image.pixel(centre + QPoint(26, 0));
        QVERIFY2(qRed(stroke) > 200 && qGreen(stroke) < 80 && qBlue(stroke) < 80,
                 qPrintable(describe(stroke)));
        const QRgb white = image.pixel(centre + QPoint(28, 0));
        QVERIFY2(qRed(white) > 200 && qGreen(white) > 200, qPrintable(describe(white)));
        QVERIFY2(is_game_blue(image.pixel(centre + QPoint(45, 0))),
                 qPrintable(describe(image.pixel(centre + QPoint(45, 0)))));

        // Moved: the ring follows, and the layer repainted only around the
        // two places leaves nothing behind where it was.
        const QPoint moved = centre + QPoint(rect.width() / 4, rect.height() / 4);
        QVERIFY(move_pointer(moved));
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), moved - rect.topLeft(), 3000);
        image = shot("cursor_ring_moved.png");
        for (const QPoint at : {centre, centre + QPoint(26, 0), centre - QPoint(26, 0),
                                centre + QPoint(0, 26), centre - QPoint(0, 26)})
            QVERIFY2(is_game_blue(image.pixel(at)), qPrintable(describe(image.pixel(at))));
        const QRgb moved_fill = image.pixel(moved);
        QVERIFY2(qRed(moved_fill) > 110 && qRed(moved_fill) > qBlue(moved_fill) + 30,
                 qPrintable(describe(moved_fill)));
        QVERIFY2(qRed(image.pixel(moved + QPoint(26, 0))) > 200,
                 qPrintable(describe(image.pixel(moved + QPoint(26, 0)))));
        QVERIFY(move_pointer(centre));
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), centre - rect.topLeft(), 3000);

        // A click on the ring reaches the game.
        QVERIFY(xdotool({"click", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            game.clicks(),
            QStringList{QStringLiteral("click %1 %2").arg(centre.x()).arg(centre.y())}, 3000);
        QVERIFY(desktop.foreground_window() == game.window());

        // The right and the bottom edge count as outside: nothing drawn, still mapped.
        for (const QPoint edge : {QPoint(rect.x() + rect.width(), centre.y()),
                                  QPoint(centre.x(), rect.y() + rect.height())}) {
            QVERIFY(move_pointer(centre));
            QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), centre - rect.topLeft(), 3000);
            QVERIFY(move_pointer(edge));
            QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), CURSOR_NO_POINTER, 3000);
            QVERIFY(layer->isVisible());
            QVERIFY(mapped(platform::WindowId(layer->winId())));
            const QImage empty = shot(edge.x() > centre.x() ? "cursor_right_edge.png"
                                                            : "cursor_bottom_edge.png");
            const QPoint near = edge - (edge.x() > centre.x() ? QPoint(20, 0) : QPoint(0, 20));
            QVERIFY2(is_game_blue(empty.pixel(near)), qPrintable(describe(empty.pixel(near))));
        }

        // Another window in front: nothing drawn, the layer stays mapped.
        QVERIFY(move_pointer(centre));
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), centre - rect.topLeft(), 3000);
        QWidget other;
        other.setWindowTitle(QStringLiteral("다른 창"));
        other.setGeometry(20, 20, 200, 150);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(activate_window(platform::WindowId(other.winId())));
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), CURSOR_NO_POINTER, 3000);
        QVERIFY(layer->isVisible());
        QVERIFY(mapped(platform::WindowId(layer->winId())));
        image = shot("cursor_other_window.png");
        QVERIFY2(is_game_blue(image.pixel(centre)), qPrintable(describe(image.pixel(centre))));
        other.hide();

        // Arrow mode: the tinted arrow just below and right of the pointer.
        QVERIFY(activate_window(game.window()));
        layer->set_style(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        QVERIFY(move_pointer(centre + QPoint(1, 0)));
        QVERIFY(move_pointer(centre));
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(), centre - rect.topLeft(), 3000);
        image = shot("cursor_arrow.png");
        const QRgb tip = image.pixel(centre + QPoint(1, 1));
        QVERIFY2(qRed(tip) < 30 && qGreen(tip) < 30 && qBlue(tip) < 30, qPrintable(describe(tip)));
        const QRgb body = image.pixel(centre + QPoint(1 + 5, 1 + 10));
        QVERIFY2(qRed(body) == 255 && qGreen(body) < 20, qPrintable(describe(body)));
        const QRgb stripe = image.pixel(centre + QPoint(1 + 1, 1 + 10));
        QVERIFY2(qGreen(stripe) >= 245 && qBlue(stripe) >= 245, qPrintable(describe(stripe)));
    }
};

QTEST_MAIN(X11CursorHighlightTest)
#include "x11_cursor_highlight_test.moc"
