#include "update/tls_preload.h"

#include <QMutex>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace velmora {

namespace {

std::atomic<bool> g_ready{false};
std::atomic<bool> g_started{false};

// Never destroyed, like the loader itself: the loader may still use them while
// the program ends.
std::mutex& ready_mutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::condition_variable& ready_changed() {
    static auto* c = new std::condition_variable;
    return *c;
}

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> ready;
};

// Both belong to the UI thread: only it asks, and the loader's news is queued to it.
QObject* g_notifier = nullptr;
std::vector<Waiter>& waiters() {
    static std::vector<Waiter> list;
    return list;
}

void run_waiters() {
    std::vector<Waiter> list;
    list.swap(waiters());
    for (Waiter& w : list)
        if (w.context) w.ready();
}

// The loader never ends. A thread's end runs its thread-local destructors, and
// in the mingw-w64 runtime of the Windows build those can run on storage that
// is already freed: the end of a thread that loaded Qt's plugins crashed the
// program (Qt's regular-expression cache). Parked, it goes with the process.
// Never destroyed either: a condition destroyed under its waiter blocks the exit.
[[noreturn]] void park() {
    static auto* mutex = new QMutex;
    static auto* never = new QWaitCondition;
    QMutexLocker lock(mutex);
    for (;;) never->wait(mutex);
}

}  // namespace

bool TlsPreload::is_ready() { return g_ready.load(); }

bool TlsPreload::wait_until_idle(int timeout_ms) {
    if (!g_started.load()) return true;
    std::unique_lock<std::mutex> lock(ready_mutex());
    return ready_changed().wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [] { return g_ready.load(); });
}

void TlsPreload::when_ready(QObject* context, std::function<void()> ready) {
    if (g_ready.load()) {
        ready();
        return;
    }
    waiters().push_back({context, std::move(ready)});
    if (g_notifier) return;  // the loader is at work
    g_notifier = new QObject;  // lives on the asking (UI) thread for the whole run
    g_started = true;
    QThread* loader = QThread::create([notifier = g_notifier] {
        if (QSslSocket::supportsSsl()) (void)QSslConfiguration::defaultConfiguration();
        {
            std::lock_guard<std::mutex> lock(ready_mutex());
            g_ready = true;
        }
        ready_changed().notify_all();
        QMetaObject::invokeMethod(notifier, &run_waiters, Qt::QueuedConnection);
        park();
    });
    loader->setObjectName(QStringLiteral("velmora-tls-preload"));
    loader->start(QThread::LowPriority);
}

}  // namespace velmora
