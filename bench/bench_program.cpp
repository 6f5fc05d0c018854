#include "bench_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

#include <dlfcn.h>
#include <unistd.h>

// X headers last: their macros clash with names in Qt headers.
#include <X11/Xlib.h>

namespace velmora::bench {

const char* const BENCH_KEYS[30] = {"F1",  "F2",  "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
                                    "F11", "F12", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",
                                    "I",   "J",   "K",  "L",  "M",  "N",  "O",  "P",  "Q",  "R"};

QString loadavg() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

std::pair<double, double> cpu_split(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    const QList<QByteArray> parts = f.readAll().split(')').last().trimmed().split(' ');
    const double tick = double(sysconf(_SC_CLK_TCK));
    return {parts.value(11).toDouble() / tick, parts.value(12).toDouble() / tick};
}

double cpu_seconds(qint64 pid) {
    const auto [user, sys] = cpu_split(pid);
    return user + sys;
}

long rss_kib(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

QMap<QString, double> thread_cpu(qint64 pid) {
    QMap<QString, double> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& t : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(t));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray all = f.readAll();
        const int open = all.indexOf('('), close = all.lastIndexOf(')');
        const QString name = QString::fromUtf8(all.mid(open + 1, close - open - 1));
        const QList<QByteArray> parts = all.mid(close + 1).trimmed().split(' ');
        out[name] += (parts.value(11).toDouble() + parts.value(12).toDouble()) / tick;
    }
    return out;
}

qint64 x_server_pid() {
    // ":93" or ":93.0": the server keeps its pid in /tmp/.X93-lock.
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString number = display.section(':', 1).section('.', 0, 0);
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (number.isEmpty() || !lock.open(QIODevice::ReadOnly)) return 0;
    return lock.readAll().trimmed().toLongLong();
}

QString xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool activate(quint64 window) {
    for (int i = 0; i < 30; ++i) {
        xdotool({"windowactivate", "--sync", QString::number(window)});
        if (xdotool({"getactivewindow"}).toULongLong() == window) return true;
        QTest::qWait(100);
    }
    return false;
}

FakeInput::FakeInput() {
    display_ = XOpenDisplay(nullptr);
    lib_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (lib_) {
        key_ = reinterpret_cast<KeyFn>(dlsym(lib_, "XTestFakeKeyEvent"));
        motion_ = reinterpret_cast<MotionFn>(dlsym(lib_, "XTestFakeMotionEvent"));
    }
}

FakeInput::~FakeInput() {
    if (display_) XCloseDisplay(display_);
    if (lib_) dlclose(lib_);
}

void FakeInput::key(const char* name, bool down) {
    if (!available()) return;
    const QByteArray keysym = qstrlen(name) == 1 ? QByteArray(name).toLower() : QByteArray(name);
    const KeySym sym = XStringToKeysym(keysym.constData());
    key_(display_, XKeysymToKeycode(display_, sym), down, 0);
    XFlush(display_);
}

void FakeInput::press(const char* name) {
    key(name, true);
    QTest::qWait(120);
    key(name, false);
    QTest::qWait(40);
}

void FakeInput::move(const QPoint& p) {
    if (!available()) return;
    motion_(display_, -1, p.x(), p.y(), 0);
    XFlush(display_);
}

Program::Program(const QByteArray& config, const QString& bin_dir) {
    const QDir bin(bin_dir.isEmpty() ? qEnvironmentVariable("VELMORA_BIN_DIR") : bin_dir);
    const QString base = dir_.filePath("program");
    QDir().mkpath(base + "/data");
    const QString exe = base + "/velmora";
    QFile::copy(bin.filePath("velmora"), exe);
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    // A relative link target would point nowhere from the copy.
    if (QFileInfo(bin.filePath("resources")).isDir())
        QFile::link(bin.absoluteFilePath("resources"), base + "/resources");
    QFile f(base + "/data/config.json");
    if (f.open(QIODevice::WriteOnly)) f.write(config);
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("VELMORA_PLATFORM");
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(base);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList wrap = qEnvironmentVariable("VELMORA_BENCH_WRAP").split(' ', Qt::SkipEmptyParts);
    wrap << exe;
    process_.setProgram(wrap.takeFirst());
    process_.setArguments(wrap);
    started_.start();
    process_.start();
    process_.waitForStarted(10000);
}

Program::~Program() {
    // A gentle end first so that a profiler writes its output.
    process_.terminate();
    if (!process_.waitForFinished(20000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

quint64 Program::window(const QString& pattern, int timeout_ms, int poll_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms && process_.state() == QProcess::Running) {
        const QString out = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                     QString::number(pid()), "--name", pattern});
        if (!out.isEmpty()) return out.split('\n').first().toULongLong();
        QTest::qWait(poll_ms);
    }
    return 0;
}

qint64 Program::since_start_ms() const { return started_.elapsed(); }

QByteArray program_config(int keys, int duration, const QByteArray& extra) {
    QByteArray buffs;
    for (int i = 0; i < keys && i < 30; ++i) {
        if (i) buffs += ", ";
        buffs += QStringLiteral(R"("%1": {"name": "버프%2", "icon": "", "duration": %3, )"
                                R"("alert_sec": 0, "sound": "", "vol": 100, "enabled": true})")
                     .arg(BENCH_KEYS[i])
                     .arg(i + 1)
                     .arg(duration)
                     .toUtf8();
    }
    return "{" + extra + R"("pos": [500, 260], "dynamic_buffs": {)" + buffs + "}}";
}

}  // namespace velmora::bench
