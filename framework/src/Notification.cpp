// The notification centre.
#include "fw/Notification.h"

#include <algorithm>

namespace fw {

// Delivers named messages to registered callbacks in the order they were added. An entry is
// identified by owner and name together, and the owner pointer is only compared, never followed.
// post copies the matching callbacks before calling them, so they may add or remove observers
// freely.
NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* c = new NotificationCenter();
    return *c;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Observer fn) {
    // The first registration wins: a second one with the same owner and name is dropped along with
    // its callback.
    for (const Entry& e : m_entries)
        if (e.owner == owner && e.name == name) return;
    m_entries.push_back(Entry{owner, name, std::move(fn)});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.owner == owner && e.name == name; }),
                    m_entries.end());
}

void NotificationCenter::removeAllObservers(const void* owner) {
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.owner == owner; }),
        m_entries.end());
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // The observers registered when the post began; changes made by them apply to the next post.
    std::vector<Observer> observers;
    for (const Entry& e : m_entries)
        if (e.name == name) observers.push_back(e.fn);
    for (const Observer& fn : observers) fn(object);
}

}  // namespace fw
