// A notification centre: observers register for a name and are called when it is posted.
#pragma once

#include <string>
#include <vector>

#include "fw/Callback.h"

namespace fw {

class NotificationCenter {
public:
    static NotificationCenter& instance();
    using Observer = std::function<void(Ref* object)>;
    // `owner` identifies the observer for removal; adding the same owner and name twice keeps one.
    void addObserver(const void* owner, const std::string& name, Observer fn);
    void removeObserver(const void* owner, const std::string& name);
    void removeAllObservers(const void* owner);
    // Calls every observer of the name, in order of registration. Observers added or removed while
    // posting take effect for the next post.
    void post(const std::string& name, Ref* object = nullptr);
    size_t observerCount() const { return m_entries.size(); }

private:
    struct Entry {
        const void* owner;
        std::string name;
        Observer fn;
    };
    std::vector<Entry> m_entries;
};

}  // namespace fw
