#pragma once

// What the benchmarks that measure the real program from outside share: CPU
// and memory read from /proc, the X server's own process, XTest input as a
// keyboard and a mouse make it, and the program started in a throw-away
// folder of its own.

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <utility>

struct _XDisplay;

namespace velmora::bench {

// "0.52 0.61 0.70" from /proc/loadavg.
QString loadavg();
// User and system CPU seconds of a process.
std::pair<double, double> cpu_split(qint64 pid);
double cpu_seconds(qint64 pid);
long rss_kib(qint64 pid);
// CPU seconds per thread name (threads of one name summed).
QMap<QString, double> thread_cpu(qint64 pid);
// The X server of $DISPLAY (from its lock file), 0 when unknown.
qint64 x_server_pid();

QString xdotool(const QStringList& args);
// Activates the window and waits until it is in front; false when it never is.
bool activate(quint64 window);

// Key presses and pointer motion through XTest, as devices make them; loaded
// at run time so the build needs no XTest development files.
class FakeInput {
  public:
    FakeInput();
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;
    bool available() const { return display_ && key_ && motion_; }
    _XDisplay* display() const { return display_; }
    void key(const char* name, bool down);
    // A key held long enough for a 20 ms poll to see it.
    void press(const char* name);
    void move(const QPoint& p);

  private:
    using KeyFn = int (*)(_XDisplay*, unsigned int, int, unsigned long);
    using MotionFn = int (*)(_XDisplay*, int, int, int, unsigned long);
    _XDisplay* display_ = nullptr;
    void* lib_ = nullptr;
    KeyFn key_ = nullptr;
    MotionFn motion_ = nullptr;
};

// The program of a program folder ($VELMORA_BIN_DIR unless given), copied
// into a throw-away folder with the given configuration; its resources (the
// status component, digit images) are those of the program folder.
// VELMORA_BENCH_WRAP (for example "valgrind --tool=callgrind") starts it
// under that command.
class Program {
  public:
    explicit Program(const QByteArray& config, const QString& bin_dir = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    qint64 pid() const { return process_.processId(); }
    // The first visible window of the program whose name matches; 0 after the time-out.
    quint64 window(const QString& pattern, int timeout_ms = 60000, int poll_ms = 200);
    // Milliseconds from the start to now.
    qint64 since_start_ms() const;

  private:
    QTemporaryDir dir_;
    QProcess process_;
    QElapsedTimer started_;
};

// A configuration with `keys` hotkey timers bound to F1, F2, ... of the given
// duration; `extra` is spliced in as further top-level keys ("\"k\": v, ...").
QByteArray program_config(int keys, int duration, const QByteArray& extra = {});
// The key names program_config() binds, in order (30 of them).
extern const char* const BENCH_KEYS[30];

}  // namespace velmora::bench
