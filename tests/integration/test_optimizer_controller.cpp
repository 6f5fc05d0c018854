// The optimizer controller running the real assigner program in headless mode.
#include "assigner_install.h"
#include "support/process_environment.h"
#include "integration/helper_environment.h"
#include "integration/ragexe_optimizer_controller.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sched.h>
#include <sys/resource.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Live processes running `program` (zombies have no exe link and do not count).
qint64 parent_of(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("PPid:")) return line.mid(5).trimmed().toLongLong();
    return 0;
}

// The copies of `program` running now. A copy starts its power tool with
// posix_spawn, and between the fork and the exec that child still shows the
// copy's image: it is not a copy of its own.
QList<qint64> running_copies(const QString& program) {
    QList<qint64> pids;
    const QString canonical = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == canonical) pids << pid;
    }
    QList<qint64> copies;
    for (const qint64 pid : pids)
        if (!pids.contains(parent_of(pid))) copies << pid;
    return copies;
}

bool enabled(const RagexeOptimizerController& c) { return c.snapshot().value("enabled").toBool(); }

// The helper environment as an earlier run of the program gave it, or as a
// starter of the test's choosing names itself: without this process as the parent.
QProcessEnvironment environment_without_parent() {
    QProcessEnvironment env = helper_environment();
    env.remove("VELMORA_PARENT_PID");
    return env;
}

constexpr int SLOW_MS = 15000;  // generous bounds for a loaded machine, never a measured time

}  // namespace

class TestOptimizerController : public QObject {
    Q_OBJECT
private slots:
    void unavailable_without_the_program() {
        TempDataDir dir;
        RagexeOptimizerController c;
        QSignalSpy changed(&c, &RagexeOptimizerController::stateChanged);
        QVERIFY(!c.is_available());
        c.start();
        QVERIFY(!c.is_enabled());
        QVERIFY(!c.child());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.snapshot(), (QVariantMap{{"available", false}, {"enabled", false}}));
        c.set_watch_interval_ms(100);
        QCOMPARE(c.watch_interval_ms(), 500);
    }

    void start_twice_runs_one_hidden_headless_child() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        const QString stop_file = dir.paths().DATA_CACHE_DIR + "/optimizer_helper.stop";
        dir.write_file("base/data/cache/optimizer_helper.stop", "stop");  // left from before
        RagexeOptimizerController c;
        c.set_view_owner_hwnd_provider([] { return quint64(4242); });
        QVERIFY(c.is_available());
        c.start();
        QVERIFY(!QFile::exists(stop_file));
        QVERIFY(c.child());
        const qint64 pid = c.child()->processId();
        c.start();
        QCOMPARE(c.child()->processId(), pid);
        QCOMPARE(running_copies(program), QList<qint64>{pid});
        QVERIFY(enabled(c));

        const QMap<QString, QString> env = environment_after_exec(pid, "VELMORA_BASE_DIR");
        QCOMPARE(env.value("VELMORA_DATA_DIR"), dir.paths().DATA_DIR);
        QCOMPARE(env.value("VELMORA_BASE_DIR"), dir.paths().BASE);
        QCOMPARE(env.value("VELMORA_RES_BASE"), dir.paths().RES_BASE);
        QCOMPARE(env.value("VELMORA_VIEW_OWNER_HWND"), QStringLiteral("4242"));
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(), dir.paths().RES_BASE);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QCOMPARE(cmdline.readAll().split('\0').value(1), QByteArray("--headless"));
        c.shutdown();
        QVERIFY(running_copies(program).isEmpty());
    }

    void child_killed_from_outside_is_seen_on_the_next_watch_tick() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        RagexeOptimizerController c;
        c.start();
        QVERIFY(c.child());
        ::kill(pid_t(c.child()->processId()), SIGKILL);
        QSignalSpy changed(&c, &RagexeOptimizerController::stateChanged);
        QTRY_VERIFY_WITH_TIMEOUT((c.watch_tick(), !enabled(c)), 10000);
        QVERIFY(!c.is_enabled());
        QVERIFY(!c.child());
        QVERIFY(changed.count() >= 1);

        // Ended again, and switched on before any watch tick saw it: a fresh child runs.
        c.start();
        QVERIFY(c.child());
        QSignalSpy finished(c.child(), &QProcess::finished);
        ::kill(pid_t(c.child()->processId()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        c.start();
        QVERIFY(c.child());
        QCOMPARE(running_copies(program), QList<qint64>{c.child()->processId()});
        c.shutdown();
    }

    void stop_lets_the_child_end_by_itself() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        RagexeOptimizerController c;
        c.start();
        QProcess* child = c.child();
        QVERIFY(child);
        QSignalSpy finished(child, &QProcess::finished);
        c.stop();
        QVERIFY(!enabled(c));
        QVERIFY(c.cleanup_pending());
        QVERIFY(QFile::exists(c.stop_file_path()));
        // The child sees the stop file on its next loop and exits cleanly,
        // before the clean-up would have had to end it.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
        QVERIFY(!QFile::exists(c.stop_file_path()));  // the child removed it
        c.cleanup();
        QVERIFY(running_copies(program).isEmpty());
    }

    void start_during_the_cleanup_leaves_exactly_one_child() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        RagexeOptimizerController c;
        c.start();
        const qint64 first = c.child()->processId();
        QSignalSpy first_finished(c.child(), &QProcess::finished);
        c.stop();
        c.start();
        QVERIFY(c.start_pending());
        QVERIFY(enabled(c));
        c.start();  // a second press while waiting changes nothing
        // The new child starts only once the old one has put the system back.
        QTRY_VERIFY_WITH_TIMEOUT(c.child() != nullptr, 10000);
        QCOMPARE(first_finished.count(), 1);
        QCOMPARE(first_finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
        const qint64 second = c.child()->processId();
        QVERIFY(second != first);
        QVERIFY(!c.cleanup_pending());  // nothing left that could end the new child
        QVERIFY(enabled(c));
        QCOMPARE(running_copies(program), QList<qint64>{second});
        QVERIFY(!QFile::exists(c.stop_file_path()));

        // stop() while a start waits cancels it.
        c.stop();
        c.start();
        c.stop();
        QVERIFY(!c.start_pending());
        QTRY_VERIFY_WITH_TIMEOUT(!c.cleanup_pending(), 10000);
        QVERIFY(!c.child());
        QVERIFY(running_copies(program).isEmpty());
    }

    void shutdown_waits_for_the_child() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        RagexeOptimizerController c;
        c.start();
        QProcess* child = c.child();
        QSignalSpy finished(child, &QProcess::finished);
        c.shutdown();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
        QVERIFY(!c.is_enabled());
        QVERIFY(running_copies(program).isEmpty());
    }
    void performance_profile_held_while_on_and_restored_at_stop() {
        TempDataDir dir;
        install_assigner_program();
        power_tool().set_profile("power-saver");
        RagexeOptimizerController c;
        c.start();
        QTRY_COMPARE_WITH_TIMEOUT(power_tool().profile(), QStringLiteral("performance"), SLOW_MS);
        c.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!c.cleanup_pending(), SLOW_MS);
        QCOMPARE(power_tool().profile(), QStringLiteral("power-saver"));
        QVERIFY(!QFile::exists(dir.paths().DATA_BACKUP_DIR + "/optimizer_power_backup.json"));
    }

    // The program that started the assigner is killed: the assigner sees its
    // parent gone, puts the profile back and ends by itself.
    void assigner_restores_and_ends_when_its_starter_is_killed() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        QProcess starter;
        starter.setProcessEnvironment(environment_without_parent());
        starter.start("/bin/sh", {"-c", "VELMORA_PARENT_PID=$$ \"$0\" --headless & wait", program});
        QVERIFY(starter.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(power_tool().profile(), QStringLiteral("performance"), SLOW_MS);
        QCOMPARE(running_copies(program).size(), 1);
        ::kill(pid_t(starter.processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(running_copies(program).isEmpty(), SLOW_MS);
        QCOMPARE(power_tool().profile(), QStringLiteral("balanced"));
        QVERIFY(!QFile::exists(dir.paths().DATA_BACKUP_DIR + "/optimizer_power_backup.json"));
    }

    // A second copy refuses to run beside the first (and leaves the first's
    // stop file alone); one stop request then ends the one assigner.
    void a_second_copy_does_not_start_beside_a_running_one() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        RagexeOptimizerController c;
        c.start();
        QTRY_COMPARE_WITH_TIMEOUT(power_tool().profile(), QStringLiteral("performance"), SLOW_MS);
        const qint64 first = c.child()->processId();
        QProcess second;
        second.setProcessEnvironment(helper_environment());
        second.start(program, {"--headless"});
        QVERIFY(second.waitForFinished(SLOW_MS));
        QCOMPARE(second.exitCode(), 3);
        QCOMPARE(running_copies(program), QList<qint64>{first});
        c.stop();
        QTRY_VERIFY_WITH_TIMEOUT(running_copies(program).isEmpty(), SLOW_MS);
        QCOMPARE(power_tool().profile(), QStringLiteral("balanced"));
    }

    // An assigner left running by an earlier run of the program is asked to
    // stop, puts the system back, and only then the new one starts: one copy.
    void a_leftover_assigner_ends_before_the_new_one_starts() {
        TempDataDir dir;
        const QString program = install_assigner_program();
        QProcess leftover;
        leftover.setProcessEnvironment(environment_without_parent());
        leftover.start(program, {"--headless"});
        QVERIFY(leftover.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(power_tool().profile(), QStringLiteral("performance"), SLOW_MS);
        RagexeOptimizerController c;
        c.start();
        QVERIFY(c.waiting_for_other());
        QVERIFY(enabled(c));
        QVERIFY(!c.child());
        QTRY_VERIFY_WITH_TIMEOUT(c.child() != nullptr, SLOW_MS);
        QTRY_COMPARE_WITH_TIMEOUT(leftover.state(), QProcess::NotRunning, SLOW_MS);
        QCOMPARE(leftover.exitStatus(), QProcess::NormalExit);  // it ended by itself, not killed
        QCOMPARE(leftover.exitCode(), 0);
        QCOMPARE(running_copies(program), QList<qint64>{c.child()->processId()});
        QTRY_COMPARE_WITH_TIMEOUT(power_tool().profile(), QStringLiteral("performance"), SLOW_MS);
        // The leftover put "balanced" back before the new one took its own backup of it.
        const QStringList sets = power_tool().calls().filter(QRegularExpression("^set "));
        QCOMPARE(sets, (QStringList{"set performance", "set balanced", "set performance"}));
        c.shutdown();
        QCOMPARE(power_tool().profile(), QStringLiteral("balanced"));
    }

    // Backups left by a run that could not put the system back are recovered
    // at the program's start even with the optimizer off; names this program
    // would never have stored are refused.
    void left_backups_are_recovered_with_the_optimizer_off() {
        TempDataDir dir;
        install_assigner_program();
        const QString backup = dir.paths().DATA_BACKUP_DIR + "/optimizer_power_backup.json";
        RagexeOptimizerController c;
        c.recover_leftovers();  // nothing left: nothing runs
        QVERIFY(!c.recovery_running());

        power_tool().set_profile("performance");
        dir.write_file("base/data/backup/optimizer_power_backup.json", R"({"original_power_scheme_guid": "power-saver"})");
        c.recover_leftovers();
        QTRY_VERIFY_WITH_TIMEOUT(!c.recovery_running(), SLOW_MS);
        QCOMPARE(power_tool().profile(), QStringLiteral("power-saver"));
        QVERIFY(!QFile::exists(backup));
        QVERIFY(!c.is_enabled());

        power_tool().set_profile("performance");
        power_tool().clear_calls();
        dir.write_file("base/data/backup/optimizer_power_backup.json", R"({"original_power_scheme_guid": "--help"})");
        c.recover_leftovers();
        QTRY_VERIFY_WITH_TIMEOUT(!c.recovery_running(), SLOW_MS);
        QCOMPARE(power_tool().profile(), QStringLiteral("performance"));
        QVERIFY(power_tool().calls().filter(QRegularExpression("^set ")).isEmpty());
        QVERIFY(!QFile::exists(backup));
    }

    // A killed run left only the clients' backup: the start with the optimizer
    // off gives the client its own CPUs back.
    void left_client_backup_is_recovered_with_the_optimizer_off() {
        TempDataDir dir;
        install_assigner_program();
        QProcess client;  // any process will do: the recovery goes by id and start
        client.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(client.waitForStarted(SLOW_MS));
        const pid_t pid = pid_t(client.processId());
        cpu_set_t own;
        CPU_ZERO(&own);
        QVERIFY(sched_getaffinity(pid, sizeof own, &own) == 0);
        int first = 0;
        while (!CPU_ISSET(first, &own)) ++first;
        QStringList own_cpus;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &own)) own_cpus << QString::number(c);
        cpu_set_t pinned;  // as the killed run left it
        CPU_ZERO(&pinned);
        CPU_SET(first, &pinned);
        QVERIFY(sched_setaffinity(pid, sizeof pinned, &pinned) == 0);

        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray text = stat.readAll();
        const QByteArray start = text.mid(text.lastIndexOf(')') + 2).split(' ').value(19);  // field 22
        dir.write_file("base/data/backup/optimizer_clients_backup.json",
                       QStringLiteral(R"({"%1": {"start_time": %2, "cpus": [%3], "priority": %4}})")
                           .arg(pid)
                           .arg(QString::fromLatin1(start), own_cpus.join(", "))
                           .arg(getpriority(PRIO_PROCESS, id_t(pid)))
                           .toUtf8());
        RagexeOptimizerController c;
        c.recover_leftovers();
        QTRY_VERIFY_WITH_TIMEOUT(!c.recovery_running(), SLOW_MS);
        cpu_set_t now;
        CPU_ZERO(&now);
        QVERIFY(sched_getaffinity(pid, sizeof now, &now) == 0);
        QVERIFY(CPU_EQUAL(&now, &own));
        QVERIFY(!QFile::exists(dir.paths().DATA_BACKUP_DIR + "/optimizer_clients_backup.json"));
        client.kill();
        client.waitForFinished(SLOW_MS);
    }
};

QTEST_GUILESS_MAIN(TestOptimizerController)
#include "test_optimizer_controller.moc"
