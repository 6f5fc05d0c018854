#pragma once

#include "platform/desktop.h"

#include <QString>

#include <functional>
#include <list>
#include <unordered_map>

namespace velmora {

inline constexpr int PROCESS_NAME_CACHE_LIMIT = 16;
inline constexpr int PROCESS_NAME_CACHE_EVICT = 8;

// Executable names of top-level windows, each kept while the window's process
// id stays the same (a window never changes its process; a reused handle
// shows another id), so the layer's frequent ticks ask the system once per
// window. Past 16 windows the 8 added first go; a name asked again for a new
// process keeps its place in that order.
class ProcessNameCache {
  public:
    using Fetch = std::function<QString(platform::WindowId)>;

    // The cached name while `pid` is the one it was fetched for, else
    // fetch(window) stored anew.
    QString lookup(platform::WindowId window, quint32 pid, const Fetch& fetch);

    bool contains(platform::WindowId window) const { return entries_.count(window) != 0; }
    int size() const { return static_cast<int>(entries_.size()); }

  private:
    struct Entry {
        QString name;
        quint32 pid = 0;
    };
    std::unordered_map<platform::WindowId, Entry> entries_;
    std::list<platform::WindowId> added_;  // first added at the front
};

}  // namespace velmora
