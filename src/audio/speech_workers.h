#pragma once

#include <functional>

namespace velmora {

// The speech worker threads. Each spoken alert is synthesised on a thread of
// its own; the program's end cancels the requests still in flight and joins
// their threads, so no worker runs on while the application is torn down.

// Runs `job` on a new worker thread; false (and nothing runs) once shut down.
bool start_speech_worker(std::function<void()> job);

// Whether the program is ending: a request in flight gives up at once.
bool speech_cancel_requested();

// Cancels what is in flight and joins the workers, waiting at most timeout_ms
// for them; true when every worker has ended. Later requests are refused.
bool shutdown_speech_workers(int timeout_ms);

// Workers that have not ended yet.
int running_speech_workers();

}  // namespace velmora
