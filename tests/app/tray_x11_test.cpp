// The tray icon in a real notification area (trayer): a right click opens the
// styled menu and holds the guard; the view window keeps its visibility.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QStyleFactory>
#include <QtTest>

#include "app/app_icon.h"
#include "app/app_style.h"
#include "app/tray_icon.h"
#include "overlay/overlay_test_fixture.h"
#include "support/screenshots.h"

using namespace velmora;
using namespace velmora::testing;

namespace {


}  // namespace

class TrayX11Test : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
        qApp->setStyleSheet(APP_STYLE_SHEET);
    }
    void right_click_opens_the_menu_and_holds_the_view();
};

void TrayX11Test::right_click_opens_the_menu_and_holds_the_view() {
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 3000);
    OverlayFixture f(false);
    // The shipped icon, as a packaged program finds it.
    set_paths(make_app_paths(paths().BASE, qEnvironmentVariable("VELMORA_BIN_DIR") + "/resources",
                             true, paths().DATA_DIR));
    QVERIFY(app_icon_file().endsWith("icons/app.ico"));
    f.start();
    // The settings window in front counts as the program's own: the view shows.
    f.overlay->show_settings();
    QVERIFY(QTest::qWaitForWindowExposed(settings_window_of(*f.overlay)));
    QTRY_VERIFY_WITH_TIMEOUT(f.overlay->isVisible(), 3000);

    TrayIcon tray(f.overlay.get(), choose_app_icon());
    tray.show();
    QTRY_VERIFY_WITH_TIMEOUT(tray.tray->geometry().isValid() && !tray.tray->geometry().isEmpty(),
                             3000);
    QTest::qWait(300);

    const QPoint at = tray.tray->geometry().center();
    QVERIFY(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    QVERIFY(xdotool({"click", "3"}));
    QTRY_VERIFY_WITH_TIMEOUT(tray.menu->isVisible(), 3000);
    QVERIFY(TRAY_INTERACTING);
    QVERIFY(f.overlay->visibility().tray_guard_until_ms() > 0);

    // The tray now takes the foreground; its own use keeps the view up.
    f.overlay->reset_view_visible_by_fg();
    f.overlay->apply_view_visibility_by_foreground();
    QVERIFY(f.overlay->isVisible());

    QTest::qWait(300);
    QProcess::execute("import", {"-window", "root", screenshot_path("tray_menu.png")});

    tray.menu->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!TRAY_INTERACTING, 3000);  // 700 ms after the menu closed
}

QTEST_MAIN(TrayX11Test)
#include "tray_x11_test.moc"
