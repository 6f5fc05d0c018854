// The "도구모음" page: its cards mirror the three tools, and its switches
// store the wish to start them with the program.
#include "../integration/assigner_install.h"
#include "../integration/magnifier_install.h"
#include "../overlay/overlay_test_fixture.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_preview.h"
#include "cursor_overlay/cursor_settings_dialog.h"
#include "integration/hud_magnifier_controller.h"
#include "integration/ragexe_optimizer_controller.h"
#include "settings/tools_tab.h"
#include "support/screenshots.h"
#include "support/stored_config.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The look of the optimizer icon while it sleeps, matched as part of the label's style sheet.
const QString GREY_SLEEP_STYLE = QStringLiteral("background-color: #1a1a1a; border: 2px solid #555555;");

// Shows the tools page and saves a picture of the window itself. A failing QVERIFY in here leaves
// only this helper: the test is marked failed, but the caller runs on.
void take_screenshot(SettingsWindow* w, const QString& name) {
    w->tabs->setCurrentWidget(w->tab_tools);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(screenshot_path(name)));
}

// A file that cannot be opened reads as empty, so a caller cannot tell it from an empty file.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Tools are made available by their install_ helpers, which have to run before the fixture starts.
// The switches are then clicked and compared with the controllers, the stored keys and the look of
// the cards.
class ToolsTabTest : public QObject {
    Q_OBJECT
private slots:
    void cursor_look_from_snapshots_data() {
        QTest::addColumn<QVariantMap>("snapshot");
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<int>("alpha");
        // The fallback look: whatever is missing or unusable in a snapshot is replaced by these
        // values.
        QTest::newRow("empty") << QVariantMap{} << "#4F93FF" << 56 << 4 << 90;
        // Zero counts as missing, so it cannot be used to ask for an invisible ring.
        QTest::newRow("zeros") << QVariantMap{{"size", 0}, {"thickness", 0}, {"alpha", 0}} << "#4F93FF" << 56 << 4
                               << 90;
        // 10, 171 and 255 become 0A, AB and FF. The colour's own alpha of 40 is ignored; the
        // separate alpha entry of 70 is the one that counts.
        QTest::newRow("colour") << QVariantMap{{"color", QColor(10, 171, 255, 40)}, {"size", 80}, {"thickness", 6},
                                               {"alpha", 70}}
                                << "#0AABFF" << 80 << 6 << 70;
        QTest::newRow("invalid colour") << QVariantMap{{"color", QColor()}} << "#4F93FF" << 56 << 4 << 90;
        // A list needs at least three numbers. The fourth one, 200, does not reach the result,
        // where alpha stays at 90.
        QTest::newRow("list") << QVariantMap{{"color", QVariantList{255, 0, 16, 200}}} << "#FF0010" << 56 << 4 << 90;
        QTest::newRow("short list") << QVariantMap{{"color", QVariantList{255, 0}}} << "#4F93FF" << 56 << 4 << 90;
        QTest::newRow("words") << QVariantMap{{"color", QVariantList{"red", "green", "blue"}}} << "#4F93FF" << 56
                               << 4 << 90;
        // Text is not accepted as a colour, even when it is written as a valid one.
        QTest::newRow("text") << QVariantMap{{"color", "#123456"}} << "#4F93FF" << 56 << 4 << 90;
    }

    void cursor_look_from_snapshots() {
        QFETCH(QVariantMap, snapshot);
        const ToolsCursorLook look = tools_cursor_look(snapshot);
        QTEST(look.color, "color");
        QTEST(look.size, "size");
        QTEST(look.thickness, "thickness");
        QTEST(look.alpha, "alpha");
    }

    void unavailable_tools_disable_their_buttons() {
        OverlayFixture f;
        set_stored("optimizer_start_enabled", true);  // the wish does not make it available
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        ToolsTab* t = w->tools_tab;
        QVERIFY(t);
        QCOMPARE(w->tabs->tabText(4), QStringLiteral("도구모음"));
        // Lets the restores run first, so the checks see the state they leave behind and not just
        // the initial one.
        QCoreApplication::processEvents();  // the start-up restores
        QVERIFY(!t->btn_optimizer_on->isEnabled());
        QVERIFY(!t->btn_optimizer_off->isEnabled());
        QCOMPARE(t->optimizer_icon->text(), QStringLiteral("💤"));
        QVERIFY(t->optimizer_icon->styleSheet().contains(GREY_SLEEP_STYLE));
        QVERIFY(!t->btn_magnifier_toggle->isEnabled());
        QVERIFY(!t->btn_magnifier_select->isEnabled());
        // The cursor highlight is part of this program and needs nothing installed, so its button
        // stays usable.
        QVERIFY(t->btn_cursor_settings->isEnabled());
        QCOMPARE(t->btn_magnifier_toggle->text(), QStringLiteral("돋보기 켜기"));
        take_screenshot(w, "tools_tab_unavailable.png");
    }

    void optimizer_on_and_off() {
        OverlayFixture f;
        install_assigner_program();
        install_magnifier_program();
        // Set to false on purpose: when this key was never written, the magnifier starts with the
        // program.
        set_stored("magnifier_start_enabled", false);
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        ToolsTab* t = w->tools_tab;
        QCoreApplication::processEvents();
        QVERIFY(t->btn_optimizer_on->isEnabled());
        QVERIFY(!t->btn_optimizer_off->isEnabled());
        QCOMPARE(t->optimizer_icon->text(), QStringLiteral("💤"));
        QVERIFY(t->btn_magnifier_toggle->isEnabled());
        take_screenshot(w, "tools_tab_all_off.png");

        t->btn_optimizer_on->click();
        // The click stores the wish and redraws the card before it returns, so no waiting is
        // needed here.
        QVERIFY(CFG["optimizer_start_enabled"] == Json(true));
        QCOMPARE(t->optimizer_icon->text(), QStringLiteral("🚀"));
        QVERIFY(t->optimizer_icon->styleSheet().contains("background-color: #2a1a00; border: 2px solid #ff9f1a;"));
        // On and off swap their enabled state, so just the button that changes something can be
        // pressed.
        QVERIFY(!t->btn_optimizer_on->isEnabled());
        QVERIFY(t->btn_optimizer_off->isEnabled());
        take_screenshot(w, "tools_tab_optimizer_running.png");

        t->btn_optimizer_off->click();
        QVERIFY(CFG["optimizer_start_enabled"] == Json(false));
        QCOMPARE(t->optimizer_icon->text(), QStringLiteral("💤"));
        QVERIFY(t->btn_optimizer_on->isEnabled());
        // Ends the optimizer here, while the window and its controller still exist.
        w->optimizer_controller->shutdown();
    }

    void magnifier_switch_follows_the_process() {
        OverlayFixture f;
        install_magnifier_program();
        set_stored("magnifier_start_enabled", false);
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        ToolsTab* t = w->tools_tab;
        QCoreApplication::processEvents();
        QVERIFY(!w->magnifier_controller->child());  // left off at the last run
        // The object name doubles as the button's style role: ToolPrimaryBlue while off,
        // ToolSecondary while running.
        QCOMPARE(t->btn_magnifier_toggle->objectName(), QStringLiteral("ToolPrimaryBlue"));

        t->btn_magnifier_toggle->click();
        QVERIFY(w->magnifier_controller->child());
        QVERIFY(CFG["magnifier_start_enabled"] == Json(true));
        QCOMPARE(t->btn_magnifier_toggle->text(), QStringLiteral("돋보기 끄기"));
        QCOMPARE(t->btn_magnifier_toggle->objectName(), QStringLiteral("ToolSecondary"));
        QVERIFY(t->magnifier_icon->styleSheet().contains("border: 2px solid #71e7ff"));
        take_screenshot(w, "tools_tab_magnifier_running.png");

        // Ended from outside: the next refresh shows it off.
        const qint64 pid = w->magnifier_controller->child()->processId();
        // Signal 9 cannot be caught, so the magnifier gets no chance to report its end and the
        // controller has to notice it.
        QProcess::execute("kill", {"-9", QString::number(pid)});
        // The comma expression refreshes the tab on each try and then yields the caption. The
        // outer parentheses keep it a single macro argument.
        QTRY_COMPARE_WITH_TIMEOUT(
            (t->refresh_tools_tab(), t->btn_magnifier_toggle->text()), QStringLiteral("돋보기 켜기"), 5000);

        // Also shows that the controller can start a new process after the old one was killed.
        t->btn_magnifier_toggle->click();  // on again
        QVERIFY(w->magnifier_controller->child());
        t->btn_magnifier_toggle->click();
        QVERIFY(!w->magnifier_controller->child());
        QVERIFY(CFG["magnifier_start_enabled"] == Json(false));
        QCOMPARE(t->btn_magnifier_toggle->text(), QStringLiteral("돋보기 켜기"));
        QCOMPARE(t->btn_magnifier_toggle->objectName(), QStringLiteral("ToolPrimaryBlue"));
        QVERIFY(t->magnifier_icon->styleSheet().contains("border: 2px solid #46515a"));
    }

    void area_button_starts_then_requests_later_or_requests_at_once() {
        OverlayFixture f(false);  // real time: the request follows a real 650 ms timer
        install_magnifier_program();
        set_stored("magnifier_start_enabled", false);
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        ToolsTab* t = w->tools_tab;
        QCoreApplication::processEvents();
        const QString command = w->magnifier_controller->command_file_path();
        // The file must not exist yet, because its appearance is what marks the request below.
        QVERIFY(!QFile::exists(command));

        QElapsedTimer waited;
        waited.start();
        t->btn_magnifier_select->click();
        QVERIFY(w->magnifier_controller->child());
        QVERIFY(CFG["magnifier_start_enabled"] == Json(true));
        // The magnifier has only just been started, so the request is held back; writing it at
        // once would defeat the delay.
        QVERIFY(!QFile::exists(command));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(command), 10000);
        // The 10 ms of slack allows for a timer that fires slightly early.
        QVERIFY(waited.elapsed() >= ToolsTab::SELECTION_REQUEST_DELAY_MS - 10);
        const QByteArray first = read_all(command);
        // toLongLong() gives 0 for text that is not a number, so an empty or malformed file fails
        // here as well.
        QVERIFY(first.toLongLong() > 1'600'000'000'000LL);

        // Running: at once, and each press is a new stamp.
        t->btn_magnifier_select->click();
        const QByteArray second = read_all(command);
        t->btn_magnifier_select->click();
        const QByteArray third = read_all(command);
        // Stamps must differ even for presses in quick succession, since two equal ones would look
        // like a single request.
        QVERIFY(second != first);
        QVERIFY(third != second);
        w->magnifier_controller->shutdown();
    }

    void preview_follows_the_cursor_dialog() {
        OverlayFixture f;
        set_stored("cursor_highlight_size", 80);
        set_stored("cursor_highlight_color", Json::array({10, 20, 30, 235}));
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        ToolsTab* t = w->tools_tab;
        QCOMPARE(t->cursor_preview->cursor_style().ring_size, 80);
        // rgb() leaves the alpha out, so the stored 235 plays no part in this compare.
        QCOMPARE(t->cursor_preview->cursor_style().color.rgb(), QColor(10, 20, 30).rgb());

        t->btn_cursor_settings->click();
        CursorSettingsDialog* dialog = f.overlay->cursor_settings_dialog;
        QVERIFY(dialog && dialog->isVisible());
        // The preview has to follow while the dialog is still open, not only after it is closed.
        dialog->size_slider->setValue(100);
        QCOMPARE(t->cursor_preview->cursor_style().ring_size, 100);
        dialog->thickness_slider->setValue(9);
        QCOMPARE(t->cursor_preview->cursor_style().pen_width, 9);

        // A second opening connects nothing twice; closing refreshes too.
        t->btn_cursor_settings->click();
        // Changes the highlight without touching the dialog's sliders, so the 64 below does not
        // come from a slider signal.
        f.overlay->cursor_highlight->set_style(64);
        dialog->done(0);
        QCOMPARE(t->cursor_preview->cursor_style().ring_size, 64);
    }

    void start_up_restore_and_close() {
        OverlayFixture f;
        install_magnifier_program();
        f.start();  // the key was never written: the magnifier starts
        SettingsWindow* w = settings_window_of(*f.overlay);
        // The start happens in the event loop after f.start(), so the child is waited for.
        QTRY_VERIFY(w->magnifier_controller->child());
        QCOMPARE(w->tools_tab->btn_magnifier_toggle->text(), QStringLiteral("돋보기 끄기"));
        QProcess* child = w->magnifier_controller->child();
        QSignalSpy finished(child, &QProcess::finished);
        w->show();
        w->close();
        // The process may end during close() or shortly after. The count is checked first because
        // wait() looks only for a new signal and would time out on one already received.
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        // Once the process has finished, the controller must have let go of it too.
        QVERIFY(!w->magnifier_controller->child());
    }
};

QTEST_MAIN(ToolsTabTest)
#include "tools_tab_test.moc"
