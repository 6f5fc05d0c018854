// The cursor highlight on a real X server that starts without a compositing
// manager (ctest runs this in an X session of its own without one): the layer
// stays unmapped instead of covering the game in black, the cursor dialog
// says why, and a compositor started later (this test's own xcompmgr) brings
// the layer; when it ends, the layer goes again.
#include "../overlay/overlay_test_fixture.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_settings_dialog.h"
#include "game_client_process.h"
#include "platform/desktop.h"
#include "red_ring_highlight.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <X11/Xlib.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

bool mapped(platform::WindowId w) {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    XWindowAttributes attributes;
    return XGetWindowAttributes(native->display(), w, &attributes) &&
           attributes.map_state == IsViewable;
}

QImage shot(const QString& name) {
    QTest::qWait(250);  // let the last paint reach the screen
    screenshot_root(name);
    return QImage(screenshot_path(name)).convertToFormat(QImage::Format_RGB32);
}

bool is_game_blue(QRgb c) {
    return qAbs(qRed(c) - 0x20) <= 8 && qAbs(qGreen(c) - 0x50) <= 8 && qAbs(qBlue(c) - 0xA0) <= 8;
}

QString describe(QRgb c) {
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

}  // namespace

class X11CompositorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(platform::desktop().name(), QStringLiteral("x11"));
        QVERIFY2(!platform::desktop().has_compositor(),
                 "run in an X session without a compositor (VELMORA_X11_COMPOSITOR=none)");
    }

    void the_layer_waits_for_a_compositor() {
        OverlayFixture f(false);
        store_red_ring_highlight();
        GameClientProcess game;
        QVERIFY(game.ready());
        QVERIFY(activate_window(game.window()));
        auto& desktop = platform::desktop();
        const auto client = desktop.client_rect_on_screen(game.window());
        QVERIFY(client);
        const QPoint centre = QRect(client->x, client->y, client->width, client->height).center();
        QVERIFY(xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())}));
        f.start();
        CursorHighlightOverlay* layer = f.overlay->cursor_highlight;
        QVERIFY(layer);
        const auto layer_id = platform::WindowId(layer->winId());

        // No compositor: switched on, yet nothing mapped over the game.
        for (int i = 0; i < 3; ++i) layer->tick();
        QVERIFY(layer->is_enabled());
        QVERIFY(!layer->isVisible());
        QVERIFY(!mapped(layer_id));
        f.overlay->open_cursor_settings();
        CursorSettingsDialog* dialog = f.overlay->cursor_settings_dialog;
        QVERIFY(dialog);
        dialog->move(830, 20);  // beside the game, off its client area
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->ring_check->isChecked());
        QVERIFY(dialog->compositor_note->isVisible());
        QImage image = shot("cursor_no_compositor.png");
        QVERIFY2(is_game_blue(image.pixel(centre)), qPrintable(describe(image.pixel(centre))));
        QVERIFY(dialog->grab().save(screenshot_path("cursor_dialog_no_compositor.png")));

        // A compositor starts later: the layer comes over the game by itself.
        QProcess compositor;
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(compositor.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(desktop.has_compositor(), 5000);
        QVERIFY(activate_window(game.window()));
        QTRY_VERIFY_WITH_TIMEOUT(layer->isVisible() && mapped(layer_id), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(layer->cursor_position(),
                                  centre - QPoint(client->x, client->y), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->compositor_note->isVisible(), 5000);
        image = shot("cursor_with_compositor.png");
        const QRgb fill = image.pixel(centre);
        QVERIFY2(qRed(fill) > 110 && qRed(fill) > qBlue(fill) + 30, qPrintable(describe(fill)));
        QVERIFY2(is_game_blue(image.pixel(centre + QPoint(45, 0))),
                 qPrintable(describe(image.pixel(centre + QPoint(45, 0)))));

        // It ends: the layer goes before it can show black, and the note is back.
        compositor.kill();
        QVERIFY(compositor.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.has_compositor(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!mapped(layer_id), 5000);
        QVERIFY(layer->is_enabled());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->compositor_note->isVisible(), 5000);
        image = shot("cursor_compositor_ended.png");
        QVERIFY2(is_game_blue(image.pixel(centre)), qPrintable(describe(image.pixel(centre))));
    }
};

QTEST_MAIN(X11CompositorTest)
#include "x11_compositor_test.moc"
