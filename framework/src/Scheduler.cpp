// The scheduler: the action step, per-frame updates and timers, one tick per frame.
#include "fw/Scheduler.h"

#include <algorithm>

namespace fw {

namespace {
// Accumulated time within this much of a firing time counts as on it.
constexpr double kSnap = 1e-6;
}  // namespace

// Skips dead entries: a timer ended during a tick stays in the list until compact(), yet its key
// already counts as free, so schedule() can add a new entry under it.
Scheduler::Timer* Scheduler::findTimer(const CallbackKey& key) const {
    for (const auto& t : m_timers)
        if (!t->dead && t->key == key) return t.get();
    return nullptr;
}

Scheduler::Update* Scheduler::findUpdate(const void* target) const {
    for (const auto& u : m_updates)
        if (!u->dead && u->target == target) return u.get();
    return nullptr;
}

void Scheduler::schedule(const CallbackKey& key, TimerFn fn, float interval, int repeat, float delay, bool paused) {
    // A live timer under the same key keeps its function, delay, repeat count, paused state and
    // elapsed time; only the interval changes. The new length applies to the wait already running.
    if (Timer* existing = findTimer(key)) {
        existing->interval = interval > 0.f ? interval : 0.0;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval > 0.f ? interval : 0.0;
    t->delay = delay > 0.f ? delay : 0.0;
    // Counts the firings after the first, because tick() ends the entry once fired exceeds it: 0
    // fires once, 2 fires three times, and a negative value never ends.
    t->repeat = repeat < 0 ? -1 : repeat;
    t->paused = paused;
    // An entry added during a tick sits out the rest of that tick. The change flag makes compact()
    // run afterwards, which clears the mark.
    t->fresh = m_ticking;
    m_changedDuringTick |= m_ticking;
    m_timers.push_back(std::move(t));
}

// With no interval the due time is the delay alone, and a repeat of 0 ends the entry at its first
// firing.
void Scheduler::scheduleOnce(const CallbackKey& key, TimerFn fn, float delay, bool paused) {
    schedule(key, std::move(fn), 0.f, 0, delay, paused);
}

void Scheduler::unschedule(const CallbackKey& key) {
    for (size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i]->dead || m_timers[i]->key != key) continue;
        // tick() walks the list by index and may be inside this very timer's function, so during a
        // tick the entry is only marked; compact() removes it later.
        if (m_ticking) {
            m_timers[i]->dead = true;
            m_changedDuringTick = true;
        } else {
            m_timers.erase(m_timers.begin() + long(i));
        }
        return;
    }
}

bool Scheduler::isScheduled(const CallbackKey& key) const { return findTimer(key) != nullptr; }

void Scheduler::scheduleUpdate(const void* target, TimerFn fn, int priority, bool paused) {
    // Unlike schedule(), a second call for a target swaps in the new function; the old priority
    // and paused state stay, and the arguments for them are ignored.
    if (Update* existing = findUpdate(target)) {
        existing->fn = std::move(fn);
        return;
    }
    auto u = std::make_unique<Update>();
    u->target = target;
    u->fn = std::move(fn);
    u->priority = priority;
    u->paused = paused;
    u->fresh = m_ticking;
    m_changedDuringTick |= m_ticking;
    if (m_ticking) {
        m_updates.push_back(std::move(u));  // sorted in after the tick
    } else {
        // Lower priorities run first. The upper bound places a new entry after its equals, so
        // equal priorities run in the order scheduled: adding 0 to 0, 0, 5 inserts at index 2.
        auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                    [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
        m_updates.insert(pos, std::move(u));
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (size_t i = 0; i < m_updates.size(); ++i) {
        if (m_updates[i]->dead || m_updates[i]->target != target) continue;
        if (m_ticking) {
            m_updates[i]->dead = true;
            m_changedDuringTick = true;
        } else
            m_updates.erase(m_updates.begin() + long(i));
        return;
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const { return findUpdate(target) != nullptr; }

void Scheduler::unscheduleAllForTarget(const void* target) {
    if (m_ticking) {
        m_changedDuringTick = true;
        for (auto& t : m_timers)
            if (t->key.target == target) t->dead = true;
        for (auto& u : m_updates)
            if (u->target == target) u->dead = true;
        return;
    }
    // Move the entries out first: destroying their functions may release objects that unschedule too.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Update>> deadUpdates;
    for (auto& t : m_timers)
        if (t->key.target == target) deadTimers.push_back(std::move(t));
    for (auto& u : m_updates)
        if (u->target == target) deadUpdates.push_back(std::move(u));
    // The entries moved out above left null pointers behind; removing those closes the gaps and
    // keeps the order of the rest.
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), nullptr), m_timers.end());
    m_updates.erase(std::remove(m_updates.begin(), m_updates.end(), nullptr), m_updates.end());
}

void Scheduler::unscheduleAll() {
    if (m_ticking) {
        m_changedDuringTick = true;
        for (auto& t : m_timers) t->dead = true;
        for (auto& u : m_updates) u->dead = true;
        return;
    }
    // Swapping into locals empties the member lists before any entry's function is destroyed, so a
    // destructor that calls back into the scheduler finds them consistent.
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<std::unique_ptr<Update>> updates;
    timers.swap(m_timers);
    updates.swap(m_updates);
    m_pausedTargets.clear();
}

// tick() reads the flag on each entry, while isTargetPaused() answers from the separate list,
// which remembers a target even if it has no entries. The check before adding keeps a target in
// that list once.
void Scheduler::pauseTarget(const void* target) {
    for (auto& t : m_timers)
        if (t->key.target == target) t->paused = true;
    for (auto& u : m_updates)
        if (u->target == target) u->paused = true;
    if (!isTargetPaused(target)) m_pausedTargets.push_back(target);
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& t : m_timers)
        if (t->key.target == target) t->paused = false;
    for (auto& u : m_updates)
        if (u->target == target) u->paused = false;
    m_pausedTargets.erase(std::remove(m_pausedTargets.begin(), m_pausedTargets.end(), target), m_pausedTargets.end());
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(m_pausedTargets.begin(), m_pausedTargets.end(), target) != m_pausedTargets.end();
}

// Returns -1 when no live timer has the key. The time is scheduler time still to accumulate, so a
// paused timer's answer stands still.
double Scheduler::secondsUntilFiring(const CallbackKey& key) const {
    const Timer* t = findTimer(key);
    if (!t) return -1.0;
    const double due = (t->fired == 0 ? t->delay : 0.0) + t->interval;
    return due - t->elapsed < kSnap ? 0.0 : due - t->elapsed;
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (const auto& t : m_timers)
        if (!t->dead) ++n;
    return n;
}

void Scheduler::tick(double dt) {
    // A callback may call tick() again. Only the outermost call clears the flag and compacts,
    // since the outer loops still rely on their indices.
    const bool nested = m_ticking;
    m_ticking = true;

    if (m_actionStep) m_actionStep(dt);

    // Entries added from here on are appended (and fresh), so indices stay valid.
    const size_t updateCount = m_updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        // The list holds pointers to heap entries, so this one stays valid even if the callback
        // adds entries and the vector reallocates.
        Update* u = m_updates[i].get();
        if (u->dead || u->paused || u->fresh) continue;
        u->fn(float(dt));
    }

    const size_t timerCountNow = m_timers.size();
    for (size_t i = 0; i < timerCountNow; ++i) {
        Timer* t = m_timers[i].get();
        if (t->dead || t->paused || t->fresh) continue;
        t->elapsed += dt;
        // The delay counts towards the first firing only: with delay 1 and interval 0.5 the timer
        // fires at 1.5, then every 0.5 after that.
        const double due = (t->fired == 0 ? t->delay : 0.0) + t->interval;
        if (t->elapsed + kSnap < due) continue;
        const float passed = float(t->elapsed);
        // The overshoot carries over so that the rate doesn't drift: firing at 0.52 with interval
        // 0.5 leaves 0.02 towards the next. The callback still receives the full 0.52. A remainder
        // that is tiny, or negative from firing within kSnap early, becomes zero.
        t->elapsed -= due;
        if (t->elapsed < kSnap) t->elapsed = 0;
        // After a long frame the backlog is dropped: 1.3 elapsed at interval 0.5 leaves 0.8, which
        // would fire again at once, so it restarts from zero.
        if (t->interval > 0 && t->elapsed >= t->interval) t->elapsed = 0;  // at most one firing a tick
        if (t->interval <= 0) t->elapsed = 0;  // an every-frame timer carries nothing: it is told each frame's time
        ++t->fired;
        // A last firing ends the entry before the call, so the callback may schedule the key anew.
        if (t->repeat >= 0 && t->fired > t->repeat) {
            t->dead = true;
            m_changedDuringTick = true;
        }
        t->fn(passed);
    }

    if (!nested) {
        m_ticking = false;
        compact();
    }
}

void Scheduler::compact() {
    // Most ticks neither end nor add an entry: then there is nothing to do.
    if (!m_changedDuringTick) return;
    m_changedDuringTick = false;
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Update>> deadUpdates;
    // Dead entries are moved out whole, and the survivors lose their fresh mark, so they take part
    // from the next tick.
    for (auto& t : m_timers) {
        if (t->dead)
            deadTimers.push_back(std::move(t));
        else
            t->fresh = false;
    }
    for (auto& u : m_updates) {
        if (u->dead)
            deadUpdates.push_back(std::move(u));
        else
            u->fresh = false;
    }
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), nullptr), m_timers.end());
    m_updates.erase(std::remove(m_updates.begin(), m_updates.end(), nullptr), m_updates.end());
    const auto byPriority = [](const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) {
        return a->priority < b->priority;
    };
    // Updates added during the tick were appended regardless of priority. The stable sort moves
    // them into place while equal priorities keep their scheduling order.
    if (!std::is_sorted(m_updates.begin(), m_updates.end(), byPriority))
        std::stable_sort(m_updates.begin(), m_updates.end(), byPriority);
    // deadTimers / deadUpdates are destroyed here, after the lists are consistent again.
}

}  // namespace fw
