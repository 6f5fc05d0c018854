#pragma once

#include "platform/desktop.h"

#include <QString>

#include <functional>
#include <list>
#include <unordered_map>

namespace velmora {

inline constexpr qint64 PROCESS_NAME_CACHE_MS = 500;

// Executable names of top-level windows, so that ticks far more frequent than
// a name can change ask the system at most once per window every 500 ms. An
// entry also ends when the window shows another process id (a reused handle).
// Only names that were found are kept: a lookup that failed once (a process
// still starting, a denied query) is tried again at the next ask.
// Past `limit` windows the `evict` added first go; a name asked again after
// its entry ended keeps its place in that order.
class ProcessNameCache {
  public:
    using Fetch = std::function<QString(platform::WindowId)>;

    ProcessNameCache(int limit, int evict) : limit_(limit), evict_(evict) {}

    // The cached name while it is fresh and `pid` is the one it was fetched
    // for, else fetch(window), kept when it is not empty.
    QString lookup(platform::WindowId window, quint32 pid, const Fetch& fetch);

    bool contains(platform::WindowId window) const { return entries_.count(window) != 0; }
    int size() const { return static_cast<int>(entries_.size()); }

  private:
    struct Entry {
        QString name;
        quint32 pid = 0;
        qint64 expires_ms = 0;
    };
    void forget(platform::WindowId window);

    int limit_;
    int evict_;
    std::unordered_map<platform::WindowId, Entry> entries_;
    std::list<platform::WindowId> added_;  // first added at the front
};

}  // namespace velmora
