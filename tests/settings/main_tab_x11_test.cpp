// The settings window's main tab on a real X server, under the application
// style: how it looks, and the pause-key change through the real capture dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QtTest>

#include "app/app_style.h"
#include "app/checkbox_images.h"
#include "input/key_capture_dialog.h"
#include "overlay/overlay_test_fixture.h"
#include "settings/main_tab.h"
#include "support/screenshots.h"
#include "support/stored_config.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

void screenshot(const QString& name) {
    QTest::qWait(200);  // let the compositor draw the last frame
    screenshot_root(name);
}

// The main page as the frame builds it (the frame may already have done so).
MainTab* main_tab_of(SettingsWindow* win) {
    if (!win->main_tab) {
        win->main_tab = new MainTab(win, win->overlay);
        win->main_tab->build(win->tab_general);
    }
    return win->main_tab;
}

}  // namespace

class MainTabX11Test : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
    }
    void settings_window_on_its_main_tab();
    void pause_key_through_the_capture_dialog();
    void pause_key_confirmed_with_a_real_enter();
};

void MainTabX11Test::settings_window_on_its_main_tab() {
    OverlayFixture f(false);
    qApp->setStyleSheet(APP_STYLE_SHEET +
                        checkbox_indicator_style(ensure_checkbox_indicator_assets()));
    set_stored("bg_alpha", 120);
    set_stored("view_show_fixed", false);
    set_stored("pos", Json::array({900, 120}));  // the view window beside, not over, the settings
    f.start();
    SettingsWindow* win = settings_window_of(*f.overlay);
    MainTab* tab = main_tab_of(win);
    win->move(100, 60);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QCOMPARE(win->tabs->currentWidget(), win->tab_general);

    // Both groups fit the fixed window, the volume row included.
    QVERIFY(tab->grp_input->geometry().bottom() <= win->tab_general->height());
    QVERIFY(tab->lbl_volume->isVisible());
    QCOMPARE(tab->lbl_bg_alpha->text(), QStringLiteral("47%"));
    QVERIFY(!tab->chk_show_fixed->isChecked());
    screenshot("settings_main_tab.png");
    qApp->setStyleSheet(QString());
}

void MainTabX11Test::pause_key_through_the_capture_dialog() {
    OverlayFixture f(false);
    qApp->setStyleSheet(APP_STYLE_SHEET +
                        checkbox_indicator_style(ensure_checkbox_indicator_assets()));
    set_stored("hotkeys_toggle_key", "Pause");
    f.start();
    SettingsWindow* win = settings_window_of(*f.overlay);
    MainTab* tab = main_tab_of(win);
    win->move(100, 60);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));

    bool seen = false;
    QTimer::singleShot(300, [&] {
        auto* dlg = qobject_cast<KeyCaptureDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        seen = true;
        QTest::keyClick(dlg, Qt::Key_F7, Qt::ControlModifier);
        screenshot("key_capture_dialog.png");
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();  // never hang
    });
    tab->btn_change_toggle_key->click();  // runs the dialog's own loop
    QVERIFY(seen);
    QCOMPARE(CFG["hotkeys_toggle_key"].get<std::string>(), std::string("Ctrl+F7"));
    QCOMPARE(tab->edit_toggle_key->text(), QStringLiteral("Ctrl+F7"));
    qApp->setStyleSheet(QString());
}

// Keys from the X server, as the player types them: Ctrl+F7, then Enter to
// confirm. Enter is the confirmation, not the key that gets stored.
void MainTabX11Test::pause_key_confirmed_with_a_real_enter() {
    OverlayFixture f(false);
    set_stored("hotkeys_toggle_key", "Pause");
    f.start();
    SettingsWindow* win = settings_window_of(*f.overlay);
    MainTab* tab = main_tab_of(win);
    win->move(100, 60);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));

    QString before_enter;
    QTimer::singleShot(300, [&] {
        auto* dlg = qobject_cast<KeyCaptureDialog*>(QApplication::activeModalWidget());
        if (!dlg || !QTest::qWaitForWindowExposed(dlg)) return;
        xdotool({"windowactivate", "--sync", QString::number(dlg->winId())});
        xdotool({"key", "ctrl+F7"});
        QTRY_COMPARE_WITH_TIMEOUT(dlg->value(), QStringLiteral("Ctrl+F7"), 3000);
        before_enter = dlg->value();
        xdotool({"key", "Return"});
    });
    QTimer::singleShot(8000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();  // never hang
    });
    tab->btn_change_toggle_key->click();  // runs the dialog's own loop
    QCOMPARE(before_enter, QStringLiteral("Ctrl+F7"));
    QCOMPARE(CFG["hotkeys_toggle_key"].get<std::string>(), std::string("Ctrl+F7"));
    QCOMPARE(tab->edit_toggle_key->text(), QStringLiteral("Ctrl+F7"));
}

QTEST_MAIN(MainTabX11Test)
#include "main_tab_x11_test.moc"
