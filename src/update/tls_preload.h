#pragma once

#include <QObject>

#include <functional>

namespace velmora {

// The first secure request loads the system's certificate store, which takes a
// second or more on Windows (and longer under Wine). Loaded once on a worker
// thread, it never stalls the UI thread, where a stall drops hotkey presses.
class TlsPreload {
public:
    // UI thread only. Runs `ready` once the store is loaded: at once when it
    // already is, never when `context` is gone by then.
    static void when_ready(QObject* context, std::function<void()> ready);
    static bool is_ready();
    // Waits, at most `timeout_ms`, for a load under way to end; true when no
    // load is under way by then. Called before the program tears down Qt: the
    // loader uses the TLS backends that the teardown destroys.
    static bool wait_until_idle(int timeout_ms);
};

}  // namespace velmora
