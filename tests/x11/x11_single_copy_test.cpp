// A second start of the real program beside a running one, on a real X server
// with a window manager and a tray host: the second start brings the running
// copy's settings window to the front and ends; one copy, one tray icon, and
// its config.json as the running copy left it.
#include "game_client_process.h"
#include "program_run.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace velmora::testing;

namespace {

const QString SETTINGS_TITLE = QStringLiteral("^Velmora  v");

QSize window_size(quint64 window) {
    const QString out = xdotool_output({"getwindowgeometry", "--shell", QString::number(window)});
    QHash<QString, int> v;
    for (const QString& line : out.split('\n')) {
        const QStringList kv = line.split('=');
        if (kv.size() == 2) v[kv[0].trimmed()] = kv[1].toInt();
    }
    return QSize(v.value("WIDTH"), v.value("HEIGHT"));
}

// The settings window itself (the tray icon's window carries the same title).
quint64 settings_window(ProgramRun& run) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && run.started()) {
        const QString out =
            xdotool_output({"search", "--all", "--onlyvisible", "--pid",
                            QString::number(run.process().processId()), "--name", SETTINGS_TITLE});
        for (const QString& id : out.split('\n', Qt::SkipEmptyParts))
            if (window_size(id.trimmed().toULongLong()) == QSize(640, 630))
                return id.trimmed().toULongLong();
        QTest::qWait(100);
    }
    return 0;
}

QString net_wm_state(quint64 window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Icons of the program that the tray host (trayer's "panel") holds.
int tray_icons() {
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-root", "-tree"});
    xwininfo.waitForFinished(10000);
    int panel_indent = -1, icons = 0;
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split('\n')) {
        const int indent = int(line.size() - line.trimmed().size());
        if (line.contains(R"(("panel" "trayer"))")) {
            panel_indent = indent;
        } else if (panel_indent >= 0 && indent <= panel_indent) {
            panel_indent = -1;
        } else if (panel_indent >= 0 && line.contains(R"(("velmora" "velmora"))")) {
            ++icons;
        }
    }
    return icons;
}

// Running processes of this executable.
int copies_running(const QString& exe) {
    const QString target = QFileInfo(exe).canonicalFilePath();
    int n = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (numeric && QFileInfo("/proc/" + pid + "/exe").symLinkTarget() == target) ++n;
    }
    return n;
}

}  // namespace

class X11SingleCopyTest : public QObject {
    Q_OBJECT
  private slots:
    void second_start_raises_the_running_copy() {
        GameClientProcess game;
        QVERIFY(game.ready());
        ProgramRun run;
        QVERIFY(run.started());
        const quint64 settings = settings_window(run);
        QVERIFY2(settings, run.errors().constData());
        QTRY_COMPARE_WITH_TIMEOUT(tray_icons(), 1, 15000);

        // Out of sight: minimised, with the game in front.
        QVERIFY(xdotool({"windowminimize", QString::number(settings)}));
        QTRY_VERIFY_WITH_TIMEOUT(net_wm_state(settings).contains("_NET_WM_STATE_HIDDEN"), 5000);
        QVERIFY(activate_window(game.window()));
        const QByteArray config_before = run.config_text();
        QVERIFY(!config_before.isEmpty());

        QProcess second;
        second.setProcessEnvironment(run.process().processEnvironment());
        second.setWorkingDirectory(run.process().workingDirectory());
        second.start(run.process().program());
        QVERIFY(second.waitForStarted(10000));
        const bool ended = second.waitForFinished(40000);
        if (!ended) screenshot_root("single_copy_two_copies.png");
        QVERIFY2(ended, qPrintable(QStringLiteral("a second copy runs: %1 copies, %2 tray icons")
                                       .arg(copies_running(run.process().program()))
                                       .arg(tray_icons())));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(xdotool_output({"getactivewindow"}).toULongLong(), settings,
                                  10000);
        QVERIFY2(!net_wm_state(settings).contains("_NET_WM_STATE_HIDDEN"),
                 qPrintable(net_wm_state(settings)));
        QTest::qWait(500);  // for the picture only: the restored window paints
        screenshot_root("single_copy_settings_raised.png");
        QVERIFY(run.started());
        QCOMPARE(copies_running(run.process().program()), 1);
        QCOMPARE(tray_icons(), 1);
        QCOMPARE(run.config_text(), config_before);
    }
};

QTEST_MAIN(X11SingleCopyTest)
#include "x11_single_copy_test.moc"
