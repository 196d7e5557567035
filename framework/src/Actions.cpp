// Actions: the timed changes (move, scale, jump, fades, delay, frame animation), the composites
// (sequence, repeat for ever), the call-backs and the action manager that steps them every tick.
// The easing wrappers and curves live in Easing.cpp.
#include "fw/Actions.h"

#include <algorithm>
#include <cmath>

#include "fw/Log.h"
#include "fw/Node.h"
#include "fw/Sprite.h"

namespace fw {

namespace {
// Elapsed time within this much of the end counts as the end.
constexpr double kSnap = 1e-6;

template <class T>
T* finish(T* action) {
    action->autorelease();
    return action;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// ----- Action

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_elapsed = 0;
    m_done = false;
}

void Action::step(double dt) {
    if (m_done) return;
    m_elapsed += dt;
    if (m_duration <= 0 || m_elapsed + kSnap >= m_duration) {
        m_elapsed = std::max(m_duration, 0.0);
        m_done = true;  // before the last update: it may run code that looks at the action
        update(1.f);
        return;
    }
    update(float(m_elapsed / m_duration));
}

void Action::update(float) {}

void Action::stop() {}

bool Action::isDone() const { return m_done; }

// ----- MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& to) {
    MoveTo* a = new MoveTo();
    a->m_duration = duration;
    a->m_to = to;
    return finish(a);
}

void MoveTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_from = target->getPosition();
}

void MoveTo::update(float t) {
    if (!m_target) return;
    // Exactly the target at the end; an easing that overshoots (t above 1 before the end) goes past it.
    if (t == 1.f)
        m_target->setPosition(m_to);
    else
        m_target->setPosition(Vec2(lerp(m_from.x, m_to.x, t), lerp(m_from.y, m_to.y, t)));
}

// ----- ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    ScaleTo* a = new ScaleTo();
    a->m_duration = duration;
    a->m_toX = scaleX;
    a->m_toY = scaleY;
    return finish(a);
}

void ScaleTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_fromX = target->getScaleX();
    m_fromY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(t == 1.f ? m_toX : lerp(m_fromX, m_toX, t));
    m_target->setScaleY(t == 1.f ? m_toY : lerp(m_fromY, m_toY, t));
}

// ----- JumpTo

JumpTo* JumpTo::create(float duration, const Vec2& to, float height, int jumps) {
    JumpTo* a = new JumpTo();
    a->m_duration = duration;
    a->m_to = to;
    a->m_height = height;
    a->m_jumps = jumps < 1 ? 1 : jumps;
    return finish(a);
}

void JumpTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_from = target->getPosition();
}

void JumpTo::update(float t) {
    if (!m_target) return;
    if (t == 1.f) {
        m_target->setPosition(m_to);
        return;
    }
    // Each hop is a parabola over its share of the time: 4h f (1 - f) peaks at h half way.
    float f = std::fmod(t * float(m_jumps), 1.f);
    float y = m_height * 4.f * f * (1.f - f);
    m_target->setPosition(Vec2(lerp(m_from.x, m_to.x, t), lerp(m_from.y, m_to.y, t) + y));
}

// ----- FadeOut, FadeTo

FadeOut* FadeOut::create(float duration) {
    FadeOut* a = new FadeOut();
    a->m_duration = duration;
    return finish(a);
}

void FadeOut::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeOut::update(float t) {
    if (!m_target) return;
    m_target->setOpacity(t >= 1.f ? 0 : uint8_t(std::lround(float(m_from) * (1.f - t))));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* a = new FadeTo();
    a->m_duration = duration;
    a->m_to = opacity;
    return finish(a);
}

void FadeTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    m_target->setOpacity(t >= 1.f ? m_to : uint8_t(std::lround(lerp(float(m_from), float(m_to), t))));
}

// ----- DelayTime

DelayTime* DelayTime::create(float duration) {
    DelayTime* a = new DelayTime();
    a->m_duration = duration;
    return finish(a);
}

// ----- Sequence

Sequence* Sequence::create(std::vector<Action*> actions) {
    Sequence* s = new Sequence();
    // The list becomes the sequence's own (no copy: a fall or a burst makes dozens of these at once).
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    s->m_actions = std::move(actions);
    for (Action* a : s->m_actions) {
        a->retain();
        s->m_duration += std::max(0.0, a->getDuration());
    }
    return finish(s);
}

Sequence::~Sequence() {
    for (Action* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_current = 0;
    m_currentElapsed = -1;  // the current action has not started yet
}

void Sequence::step(double dt) {
    if (m_done) return;
    RefPtr<Sequence> keep(this);  // a step may run code that stops this sequence
    m_elapsed += dt;
    double left = dt;
    while (m_current < m_actions.size()) {
        Action* a = m_actions[m_current];
        if (m_currentElapsed < 0) {
            a->startWithTarget(m_target);
            m_currentElapsed = 0;
        }
        const double toEnd = std::max(0.0, a->getDuration() - m_currentElapsed);
        if (left + kSnap >= toEnd) {
            a->step(toEnd);
            if (!a->isDone()) a->update(1.f);
            if (m_done) return;  // stopped from inside the action
            left = std::max(0.0, left - toEnd);
            if (left < kSnap) left = 0;
            ++m_current;
            m_currentElapsed = -1;
            continue;  // the time left over goes to the next action in this same tick
        }
        a->step(left);
        m_currentElapsed += left;
        return;
    }
    m_done = true;
    m_elapsed = std::min(m_elapsed, m_duration);
}

void Sequence::update(float t) {
    // Driven by time from outside (inside an easing): advance to the matching point.
    double target = double(t) * m_duration;
    if (t >= 1.f) target = m_duration + 1.0;
    double dt = target - m_elapsed;
    if (dt > 0 || (t >= 1.f && !m_done)) step(std::max(0.0, dt));
}

void Sequence::stop() {
    if (m_current < m_actions.size() && m_currentElapsed >= 0) m_actions[m_current]->stop();
    m_done = true;
    Action::stop();
}

// ----- RepeatForever

RepeatForever* RepeatForever::create(Action* inner) {
    FW_ASSERT(inner != nullptr, "RepeatForever of null");
    RepeatForever* r = new RepeatForever();
    inner->retain();
    r->m_inner = inner;
    return finish(r);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::step(double dt) {
    RefPtr<RepeatForever> keep(this);
    m_elapsed += dt;
    double left = dt;
    for (int rounds = 0; rounds < 1000; ++rounds) {
        const double before = m_inner->getElapsed();
        m_inner->step(left);
        if (!m_inner->isDone() || !m_target) return;
        // Carry the time beyond the end into the next round (an instant inner action runs once a tick).
        const double used = std::max(0.0, m_inner->getElapsed() - before);
        left -= used;
        m_inner->startWithTarget(m_target);
        if (m_inner->getDuration() <= 0 || left < kSnap) return;
    }
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

// ----- Animate

Animate* Animate::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame) {
    Animate* a = new Animate();
    for (SpriteFrame* f : frames) {
        if (!f) continue;
        f->retain();
        a->m_frames.push_back(f);
    }
    a->m_duration = double(delayPerFrame) * double(a->m_frames.size());
    return finish(a);
}

Animate* Animate::createWithFrameNames(const std::vector<std::string>& names, float delayPerFrame) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& name : names) {
        SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrame(name);
        if (!f) {
            warn("Animate: sprite frame '%s' is missing", name.c_str());
            return nullptr;
        }
        frames.push_back(f);
    }
    return create(frames, delayPerFrame);
}

Animate::~Animate() {
    for (SpriteFrame* f : m_frames) f->release();
}

void Animate::update(float t) {
    if (!m_target || m_frames.empty()) return;
    const int n = int(m_frames.size());
    int index = t >= 1.f ? n - 1 : int(std::floor(double(t) * n + 1e-4));
    index = std::min(std::max(index, 0), n - 1);
    if (index == m_shown) return;
    m_shown = index;
    if (Sprite* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setSpriteFrame(m_frames[size_t(index)]);
}

// ----- CallFuncN, CallFunc

CallFuncN* CallFuncN::createWith(Ref* target, NodeFn fn) {
    CallFuncN* a = new CallFuncN();
    a->m_callTarget = target;
    if (target) target->retain();
    a->m_fn = std::move(fn);
    return finish(a);
}

CallFuncN::~CallFuncN() {
    if (m_callTarget) m_callTarget->release();
}

void CallFuncN::update(float) {
    if (!m_fn && m_member.empty()) return;
    // Keep the target alive through the call, then let it go (a repeated call-back still calls).
    Ref* held = m_callTarget;
    m_callTarget = nullptr;
    m_called = true;
    if (m_fn)
        m_fn(m_target);
    else
        m_member(m_target);
    if (held) held->release();
}

CallFunc* CallFunc::createWith(Ref* target, VoidFn fn) {
    CallFunc* a = new CallFunc();
    a->m_callTarget = target;
    if (target) target->retain();
    a->m_fn = std::move(fn);
    return finish(a);
}

CallFunc::~CallFunc() {
    if (m_callTarget) m_callTarget->release();
}

void CallFunc::update(float) {
    if (!m_fn && m_member.empty()) return;
    Ref* held = m_callTarget;
    m_callTarget = nullptr;
    m_called = true;
    if (m_fn)
        m_fn();
    else
        m_member();
    if (held) held->release();
}

// ----- ActionManager

void ActionManager::add(Action* action, Node* target, bool paused) {
    FW_ASSERT(action && target, "ActionManager::add needs an action and a node");
    FW_ASSERT(!action->m_running, "the action is already running");
    action->m_running = true;
    action->retain();
    m_entries.push_back(Entry{target, action, paused, false, m_stepping});
    action->startWithTarget(target);
}

void ActionManager::removeAllFromTarget(Node* target) {
    bool removed = false;
    for (Entry& e : m_entries) {
        if (e.dead || e.target != target) continue;
        e.dead = true;
        e.action->m_running = false;
        e.action->stop();
        removed = true;
    }
    // Every node's cleanup comes here; most have nothing running and leave the list as it is.
    if (removed && !m_stepping) sweep();
}

void ActionManager::remove(Action* action) {
    for (Entry& e : m_entries) {
        if (e.dead || e.action != action) continue;
        e.dead = true;
        e.action->m_running = false;
        e.action->stop();
        break;
    }
    if (!m_stepping) sweep();
}

void ActionManager::removeByTag(int tag, Node* target) {
    for (Entry& e : m_entries) {
        if (e.dead || e.target != target || e.action->getTag() != tag) continue;
        e.dead = true;
        e.action->m_running = false;
        e.action->stop();
        break;
    }
    if (!m_stepping) sweep();
}

void ActionManager::removeAll() {
    for (Entry& e : m_entries) {
        if (e.dead) continue;
        e.dead = true;
        e.action->m_running = false;
        e.action->stop();
    }
    if (!m_stepping) sweep();
}

Action* ActionManager::getByTag(int tag, const Node* target) const {
    for (const Entry& e : m_entries)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::countForTarget(const Node* target) const {
    size_t n = 0;
    for (const Entry& e : m_entries)
        if (!e.dead && e.target == target) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    for (Entry& e : m_entries)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (Entry& e : m_entries)
        if (e.target == target) e.paused = false;
}

void ActionManager::step(double dt) {
    const bool nested = m_stepping;
    m_stepping = true;
    // Entries added while stepping are appended and fresh: they start advancing on the next tick.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i].dead || m_entries[i].paused || m_entries[i].fresh) continue;
        Action* action = m_entries[i].action;
        Node* target = m_entries[i].target;
        // Both stay alive through the step even if the step removes the node.
        action->retain();
        target->retain();
        action->step(dt);
        if (!m_entries[i].dead && action->isDone()) {
            m_entries[i].dead = true;
            action->m_running = false;
            action->stop();
        }
        target->release();
        action->release();
    }
    if (!nested) {
        m_stepping = false;
        sweep();
    }
}

void ActionManager::sweep() {
    // Take the dead entries out before releasing them: a released action may release a node whose
    // destructor comes back here.
    std::vector<Action*> released;
    size_t w = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.dead) {
            released.push_back(e.action);
            continue;
        }
        e.fresh = false;
        m_entries[w++] = e;
    }
    m_entries.resize(w);
    for (Action* a : released) a->release();
}

size_t ActionManager::totalCount() const {
    size_t n = 0;
    for (const Entry& e : m_entries)
        if (!e.dead) ++n;
    return n;
}

}  // namespace fw
