#include "audio/speech_workers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

struct Worker {
    std::thread thread;
    bool done = false;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Worker> workers;
    int running = 0;
    bool shut_down = false;
    std::atomic<bool> cancel{false};
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: detached stragglers may still report
    return *r;
}

// Joins the threads that have finished (called with the lock held).
void reap_finished(Registry& r) {
    for (auto it = r.workers.begin(); it != r.workers.end();) {
        if (it->done) {
            if (it->thread.joinable()) it->thread.join();
            it = r.workers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

bool start_speech_worker(std::function<void()> job) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.shut_down) return false;
    reap_finished(r);
    r.workers.emplace_back();
    Worker* slot = &r.workers.back();
    ++r.running;
    slot->thread = std::thread([&r, slot, job = std::move(job)]() mutable {
        try {
            job();
        } catch (const std::exception& e) {
            std::cerr << "velmora: speech request failed: " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "velmora: speech request failed" << std::endl;
        }
        job = nullptr;  // what the job holds goes while the program still runs
        std::lock_guard<std::mutex> lock(r.mutex);
        slot->done = true;
        --r.running;
        r.ended.notify_all();
    });
    return true;
}

bool speech_cancel_requested() { return registry().cancel.load(); }

bool shutdown_speech_workers(int timeout_ms) {
    Registry& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    r.shut_down = true;
    r.cancel = true;
    r.ended.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&r] { return r.running == 0; });
    const bool all_ended = r.running == 0;
    // A worker that ignores the cancel keeps running detached rather than
    // holding the program's exit.
    for (Worker& w : r.workers)
        if (!w.done && w.thread.joinable()) w.thread.detach();
    reap_finished(r);
    return all_ended;
}

int running_speech_workers() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.running;
}

}  // namespace velmora
