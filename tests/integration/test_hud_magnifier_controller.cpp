// The HUD magnifier controller with a stand-in program that lives until ended.
#include "integration/helper_environment.h"
#include "integration/hud_magnifier_controller.h"
#include "support/process_environment.h"
#include "magnifier_install.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using namespace velmora;
using namespace velmora::testing;

namespace {

bool enabled(const HudMagnifierController& c) { return c.snapshot().value("enabled").toBool(); }

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestHudMagnifierController : public QObject {
    Q_OBJECT
private slots:
    void unavailable_without_the_program() {
        TempDataDir dir;
        HudMagnifierController c;
        QSignalSpy changed(&c, &HudMagnifierController::stateChanged);
        QVERIFY(!c.is_available());
        c.start();
        QVERIFY(!c.child());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.snapshot(), (QVariantMap{{"available", false}, {"enabled", false}}));
        // A file that cannot be run is not the program.
        QDir().mkpath(dir.paths().RES_BASE + "/hud_magnifier");
        dir.write_file("base/hud_magnifier/hud_magnifier", "not a program");
        QVERIFY(!c.is_available());
    }

    void start_twice_runs_one_hidden_child_with_the_helper_environment() {
        TempDataDir dir;
        install_magnifier_program();
        HudMagnifierController c;
        QSignalSpy changed(&c, &HudMagnifierController::stateChanged);
        QVERIFY(c.is_available());
        c.start();
        QVERIFY(c.child());
        const qint64 pid = c.child()->processId();
        c.start();
        QCOMPARE(c.child()->processId(), pid);
        QCOMPARE(changed.count(), 2);
        QVERIFY(enabled(c));
        QVERIFY(c.child()->arguments().isEmpty());
        QCOMPARE(c.child()->workingDirectory(), dir.paths().RES_BASE);

        const QMap<QString, QString> env = environment_after_exec(pid, "VELMORA_BASE_DIR");
        QCOMPARE(env.value("VELMORA_BASE_DIR"), dir.paths().BASE);
        QCOMPARE(env.value("VELMORA_RES_BASE"), dir.paths().RES_BASE);
        QCOMPARE(env.value("VELMORA_DATA_DIR"), dir.paths().DATA_DIR);
        QVERIFY(!env.contains("VELMORA_VIEW_OWNER_HWND"));
        QVERIFY(env.contains("PATH"));  // the program's own environment comes along

        QProcess* child = c.child();
        QSignalSpy finished(child, &QProcess::finished);
        c.stop();
        QVERIFY(!c.child());
        QVERIFY(!enabled(c));
        QCOMPARE(changed.count(), 3);
        QVERIFY(finished.count() == 1 || finished.wait(5000));
    }

    void a_killed_child_reads_as_off_and_starts_again() {
        TempDataDir dir;
        install_magnifier_program();
        HudMagnifierController c;
        c.start();
        const qint64 first = c.child()->processId();
        ::kill(pid_t(first), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!enabled(c), 5000);
        c.start();
        QVERIFY(enabled(c));
        QVERIFY(c.child()->processId() != first);
        c.shutdown();
        QVERIFY(!enabled(c));
    }

    void a_program_that_cannot_start_leaves_it_off() {
        TempDataDir dir;
        // Executable, but no program the system can run.
        const QString target = dir.write_file("base/hud_magnifier/hud_magnifier", "#!/nonexistent/interpreter\n");
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
        HudMagnifierController c;
        QVERIFY(c.is_available());
        QSignalSpy changed(&c, &HudMagnifierController::stateChanged);
        c.start();
        QVERIFY(!c.child());
        QVERIFY(!enabled(c));
        QCOMPARE(changed.count(), 1);
    }

    void selection_requests_carry_distinct_epoch_stamps() {
        TempDataDir dir;
        FakeClock clock(1'000'000, 1'767'225'600'123);
        HudMagnifierController c;
        QSignalSpy changed(&c, &HudMagnifierController::stateChanged);
        QDir(dir.paths().DATA_DIR).removeRecursively();  // made again for the request
        c.request_selection();
        QCOMPARE(c.command_file_path(), dir.paths().DATA_DIR + "/hud_magnifier.select");
        const QByteArray first = read_all(c.command_file_path());
        QCOMPARE(first, QByteArray("1767225600123"));
        c.request_selection();  // within the same millisecond
        const QByteArray second = read_all(c.command_file_path());
        QVERIFY(second != first);
        QVERIFY(second.toLongLong() > first.toLongLong());
        QCOMPARE(changed.count(), 2);
    }

    void a_failed_write_is_ignored() {
        TempDataDir dir;
        HudMagnifierController c;
        QDir().mkpath(c.command_file_path());  // a folder where the file belongs
        QSignalSpy changed(&c, &HudMagnifierController::stateChanged);
        c.request_selection();
        QCOMPARE(changed.count(), 1);
    }
    // A magnifier left running by an earlier run of the program is ended
    // before the new one starts, so one display is on screen.
    void a_leftover_magnifier_is_ended_before_the_new_one_starts() {
        TempDataDir dir;
        const QString program = install_magnifier_program();
        QProcess leftover;
        QProcessEnvironment env = helper_environment();
        env.remove("VELMORA_PARENT_PID");
        leftover.setProcessEnvironment(env);
        leftover.start(program, {});
        QVERIFY(leftover.waitForStarted());
        HudMagnifierController c;
        QTRY_VERIFY(QFile::exists(c.lock_file_path()) && read_all(c.lock_file_path()) ==
                                                                 QByteArray::number(leftover.processId()));
        c.start();
        QVERIFY(c.child());
        QTRY_COMPARE(leftover.state(), QProcess::NotRunning);
        QCOMPARE(leftover.exitStatus(), QProcess::CrashExit);  // ended, it keeps nothing to save
        QVERIFY(enabled(c));
        QTRY_COMPARE(read_all(c.lock_file_path()), QByteArray::number(c.child()->processId()));
        c.stop();
    }

    // A request written while no magnifier ran is not replayed by the next start.
    void a_start_drops_a_request_left_from_before() {
        TempDataDir dir;
        install_magnifier_program();
        HudMagnifierController c;
        c.request_selection();
        QVERIFY(QFile::exists(c.command_file_path()));
        c.start();
        QVERIFY(!QFile::exists(c.command_file_path()));
        c.request_selection();  // the area button's request after the start stands
        QVERIFY(QFile::exists(c.command_file_path()));
        c.stop();
    }
};

QTEST_MAIN(TestHudMagnifierController)
#include "test_hud_magnifier_controller.moc"
