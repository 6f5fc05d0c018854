#include "platform/process_name_cache.h"

#include "base/clock.h"

#include <algorithm>

namespace velmora {

QString ProcessNameCache::lookup(platform::WindowId window, quint32 pid, const Fetch& fetch) {
    const qint64 now = clock::monotonic_ms();
    auto it = entries_.find(window);
    if (it != entries_.end() && it->second.pid == pid && now < it->second.expires_ms) return it->second.name;
    const QString name = fetch(window);
    if (name.isEmpty()) {
        if (it != entries_.end()) forget(window);
        return name;
    }
    const Entry fresh{name, pid, now + PROCESS_NAME_CACHE_MS};
    if (it != entries_.end()) {
        it->second = fresh;
        return name;
    }
    entries_.emplace(window, fresh);
    added_.push_back(window);
    if (static_cast<int>(entries_.size()) > limit_) {
        for (int i = 0; i < evict_ && !added_.empty(); ++i) {
            entries_.erase(added_.front());
            added_.pop_front();
        }
    }
    return name;
}

void ProcessNameCache::forget(platform::WindowId window) {
    entries_.erase(window);
    const auto pos = std::find(added_.begin(), added_.end(), window);
    if (pos != added_.end()) added_.erase(pos);
}

}  // namespace velmora
