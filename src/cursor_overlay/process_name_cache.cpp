#include "cursor_overlay/process_name_cache.h"

namespace velmora {

QString ProcessNameCache::lookup(platform::WindowId window, quint32 pid, const Fetch& fetch) {
    auto it = entries_.find(window);
    if (it != entries_.end() && it->second.pid == pid) return it->second.name;
    const QString name = fetch(window);
    if (it != entries_.end()) {
        it->second = Entry{name, pid};
        return name;
    }
    entries_.emplace(window, Entry{name, pid});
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
