#include "cursor_overlay/process_name_cache.h"

#include "base/clock.h"

namespace velmora {

QString ProcessNameCache::lookup(platform::WindowId window, const Fetch& fetch) {
    const qint64 now = clock::monotonic_ms();
    auto it = entries_.find(window);
    if (it != entries_.end() && now < it->second.expiry_ms) return it->second.name;
    const QString name = fetch(window);
    if (it != entries_.end()) {
        it->second = Entry{name, now + PROCESS_NAME_CACHE_MS};
        return name;
    }
    entries_.emplace(window, Entry{name, now + PROCESS_NAME_CACHE_MS});
    added_.push_back(window);
    if (static_cast<int>(entries_.size()) > PROCESS_NAME_CACHE_LIMIT) {
        for (int i = 0; i < PROCESS_NAME_CACHE_EVICT && !added_.empty(); ++i) {
            entries_.erase(added_.front());
            added_.pop_front();
        }
    }
    return name;
}

}  // namespace velmora
