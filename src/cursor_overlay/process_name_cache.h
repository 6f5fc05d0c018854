#pragma once

#include "platform/desktop.h"

#include <QString>

#include <functional>
#include <list>
#include <unordered_map>

namespace velmora {

inline constexpr qint64 PROCESS_NAME_CACHE_MS = 500;
inline constexpr int PROCESS_NAME_CACHE_LIMIT = 16;
inline constexpr int PROCESS_NAME_CACHE_EVICT = 8;

// Executable names of top-level windows, each kept for half a second. Past
// 16 windows the 8 added first go; a name refreshed after expiry keeps its
// place in that order.
class ProcessNameCache {
  public:
    using Fetch = std::function<QString(platform::WindowId)>;

    // The cached name while it is fresh, else fetch(window) stored anew.
    QString lookup(platform::WindowId window, const Fetch& fetch);

    bool contains(platform::WindowId window) const { return entries_.count(window) != 0; }
    int size() const { return static_cast<int>(entries_.size()); }

  private:
    struct Entry {
        QString name;
        qint64 expiry_ms = 0;
    };
    std::unordered_map<platform::WindowId, Entry> entries_;
    std::list<platform::WindowId> added_;  // first added at the front
};

}  // namespace velmora
