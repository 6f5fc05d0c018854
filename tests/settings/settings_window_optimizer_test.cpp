// The settings window starts the optimizer with the program when it was left
// on, and stops it when it closes.
#include "../overlay/overlay_test_fixture.h"
#include "integration/assigner_install.h"
#include "integration/ragexe_optimizer_controller.h"
#include "support/stored_config.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

class SettingsWindowOptimizerTest : public QObject {
    Q_OBJECT
private slots:
    void starts_only_when_left_on() {
        OverlayFixture f;
        // Installed even though no start is expected, so that the missing child is due to the key
        // not being set and not to a missing program.
        install_assigner_program();
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        QVERIFY(w->optimizer_controller);
        // The start-up restore runs from the event loop. Without this turn the check below would
        // pass before the restore had its chance.
        QCoreApplication::processEvents();
        QVERIFY(!w->optimizer_controller->child());
    }

    void start_up_restore_and_close() {
        OverlayFixture f;
        install_assigner_program();
        set_stored("optimizer_start_enabled", true);
        f.start();
        SettingsWindow* w = settings_window_of(*f.overlay);
        QTRY_VERIFY(w->optimizer_controller->child());
        QProcess* child = w->optimizer_controller->child();
        // Connected before the close, which ends the process while it runs; a later spy would miss
        // the signal.
        QSignalSpy finished(child, &QProcess::finished);
        w->show();
        w->close();
        QCOMPARE(finished.count(), 1);  // shut down (and waited for) while closing
        // Argument 1 of finished is the exit status. A killed process would report CrashExit, so
        // this demands an orderly end.
        QCOMPARE(finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
        QVERIFY(!w->optimizer_controller->is_enabled());
    }
};

QTEST_MAIN(SettingsWindowOptimizerTest)
#include "settings_window_optimizer_test.moc"
