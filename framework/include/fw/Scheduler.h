// The scheduler: per-frame updates, repeating timers and one-shot delays.
//
// The frame time is fixed at 1/60 s. A timer with interval I fires on the first tick at which the time
// accumulated since it was scheduled (or since it last fired) reaches I, and the remainder carries over:
// a 0.5 s timer fires every 30 frames, a 0.2 s one every 12, an 18 s one every 1080, and a 1/60 s one
// every frame. An interval of 0 fires every frame. Accumulated time that lands within a millionth of a
// second of a frame boundary counts as on it, so float intervals such as 0.016666667 do not drift.
//
// Order inside one tick: the action step (see Actions.h), then per-frame updates (lower priority first,
// equal priority in order of scheduling), then timers in order of scheduling. A timer or update scheduled
// during a tick first runs on the next tick. Unscheduling is allowed anywhere, also from inside the
// callback being run; the entry is skipped from then on.
//
// Pausing the director stops the whole tick. Pausing a target (a node off the stage is paused) stops
// only that target's entries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fw/Callback.h"

namespace fw {

class Scheduler {
public:
    // Repeating timer; `repeat` = -1 for ever, otherwise it fires repeat + 1 times. `delay` postpones the
    // first firing by that much. Scheduling a key that exists only updates its interval.
    void schedule(const CallbackKey& key, TimerFn fn, float interval, int repeat = -1, float delay = 0.f,
                  bool paused = false);
    // One-shot: fires once after `delay`.
    void scheduleOnce(const CallbackKey& key, TimerFn fn, float delay, bool paused = false);
    void unschedule(const CallbackKey& key);
    bool isScheduled(const CallbackKey& key) const;
    // Seconds of ticking left before the timer fires next (its delay included before the first firing);
    // -1 when the key is not scheduled. A paused timer keeps its value until it ticks again.
    double secondsUntilFiring(const CallbackKey& key) const;

    // Per-frame update for a target (one per target).
    void scheduleUpdate(const void* target, TimerFn fn, int priority = 0, bool paused = false);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Every timer and update of a target.
    void unscheduleAllForTarget(const void* target);
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs one tick of dt seconds (the director passes kFrameInterval).
    void tick(double dt);

    // The action step registered by the director; runs first in every tick.
    void setActionStep(std::function<void(double dt)> step) { m_actionStep = std::move(step); }

    size_t timerCount() const;
    // Drops every timer and update (the director's reset).
    void unscheduleAll();

private:
    struct Timer {
        CallbackKey key;
        TimerFn fn;
        double interval = 0;
        double elapsed = 0;
        double delay = 0;
        int repeat = -1;
        int fired = 0;
        bool paused = false;
        bool dead = false;
        bool fresh = true;  // scheduled during the current tick
    };
    struct Update {
        const void* target = nullptr;
        TimerFn fn;
        int priority = 0;
        bool paused = false;
        bool dead = false;
        bool fresh = true;
    };
    // Entries live on the heap so that a callback that schedules (and so grows the list) or unschedules
    // never moves or frees the entry whose function is running; dead entries are swept after the tick.
    std::vector<std::unique_ptr<Timer>> m_timers;
    std::vector<std::unique_ptr<Update>> m_updates;  // by priority, then order of scheduling
    std::vector<const void*> m_pausedTargets;
    std::function<void(double)> m_actionStep;
    bool m_ticking = false;
    bool m_changedDuringTick = false;  // an entry was added or ended while ticking: compact() has work
    void compact();
    Timer* findTimer(const CallbackKey& key) const;
    Update* findUpdate(const void* target) const;
};

}  // namespace fw
