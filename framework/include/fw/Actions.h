// Actions: timed changes run on a node, and easings.
//
// runAction() captures the start values at once; from the next tick on, each tick advances the action by
// the frame time. An action of duration d run during frame N therefore ends on frame N + ceil(d * 60) (to
// within a millionth of a second) and its last update is always exactly update(1), so it ends exactly on
// its target. Instant actions (call-backs) run on the first tick that reaches them. In a sequence the time
// left over after one action ends goes to the next one in the same tick.
//
// Actions are stopped by the node's cleanup and paused while the node is off the stage or the director is
// paused. A call-back action keeps a reference to its target until it has run or is destroyed.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fw/Callback.h"
#include "fw/Ref.h"
#include "fw/Types.h"

namespace fw {

class Node;
class SpriteFrame;

class Action : public Ref {
public:
    // Called once when the action starts on a node.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds (the action manager calls this).
    virtual void step(double dt);
    // t in [0, 1].
    virtual void update(float t);
    virtual void stop();
    virtual bool isDone() const;
    virtual double getDuration() const { return m_duration; }
    // Seconds advanced since the action started.
    double getElapsed() const { return m_elapsed; }
    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;  // not retained: the node owns its running actions
    double m_duration = 0;
    double m_elapsed = 0;
    bool m_done = false;
    int m_tag = -1;

private:
    friend class ActionManager;
    bool m_running = false;  // added to the action manager and not yet stopped (one node at a time)
};

class MoveTo : public Action {
public:
    static MoveTo* create(float duration, const Vec2& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_from, m_to;
};

class ScaleTo : public Action {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_fromX = 1, m_fromY = 1, m_toX = 1, m_toY = 1;
};

// Moves to `to` along `jumps` parabolic hops of the given height (negative heights hop downwards).
class JumpTo : public Action {
public:
    static JumpTo* create(float duration, const Vec2& to, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_from, m_to;
    float m_height = 0;
    int m_jumps = 1;
};

class FadeOut : public Action {
public:
    static FadeOut* create(float duration);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t m_from = 255;
};

class FadeTo : public Action {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t m_from = 255, m_to = 255;
};

class DelayTime : public Action {
public:
    static DelayTime* create(float duration);
};

class Sequence : public Action {
public:
    // Null entries are skipped.
    static Sequence* create(std::vector<Action*> actions);
    static Sequence* create(Action* a) { return create(std::vector<Action*>{a}); }
    static Sequence* create(Action* a, Action* b) { return create(std::vector<Action*>{a, b}); }
    static Sequence* create(Action* a, Action* b, Action* c) { return create(std::vector<Action*>{a, b, c}); }
    static Sequence* create(Action* a, Action* b, Action* c, Action* d) {
        return create(std::vector<Action*>{a, b, c, d});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Action*> m_actions;  // retained
    size_t m_current = 0;
    double m_currentElapsed = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    Action* m_inner = nullptr;  // retained
};

// Frames shown in turn, `delayPerFrame` seconds each; the last frame stays shown.
class Animate : public Action {
public:
    static Animate* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame);
    // Frames by name from the sprite-frame cache; null (with a log line) when a name is missing.
    static Animate* createWithFrameNames(const std::vector<std::string>& names, float delayPerFrame);
    ~Animate() override;
    void update(float t) override;

private:
    std::vector<SpriteFrame*> m_frames;  // retained
    int m_shown = -1;
};

// Calls a member function with the node that runs the action.
// (A member function is kept as the object, the member pointer's bytes and a small function that calls
// it, not in a std::function: a landing makes dozens of these, and the pair would not fit its small
// buffer.)
class MemberCall {
public:
    template <class T, class... Args>
    void set(T* object, void (T::*member)(Args...)) {
        static_assert(sizeof(member) <= sizeof(m_member), "member function pointer too large");
        m_object = object;
        std::memcpy(m_member, &member, sizeof(member));
        m_call = reinterpret_cast<void (*)()>(&callThunk<T, Args...>);
    }
    bool empty() const { return !m_call; }
    template <class... Args>
    void operator()(Args... args) const {
        reinterpret_cast<void (*)(void*, const unsigned char*, Args...)>(m_call)(m_object, m_member, args...);
    }

private:
    template <class T, class... Args>
    static void callThunk(void* object, const unsigned char* bytes, Args... args) {
        void (T::*member)(Args...);
        std::memcpy(&member, bytes, sizeof(member));
        (static_cast<T*>(object)->*member)(args...);
    }
    void* m_object = nullptr;
    alignas(8) unsigned char m_member[2 * sizeof(void*)] = {};
    void (*m_call)() = nullptr;
};

class CallFuncN : public Action {
public:
    template <class T>
    static CallFuncN* create(T* target, void (T::*member)(Node*)) {
        CallFuncN* a = createWith(target, NodeFn());
        a->m_member.set(target, member);
        return a;
    }
    static CallFuncN* createWith(Ref* target, NodeFn fn);
    ~CallFuncN() override;
    void update(float t) override;

private:
    Ref* m_callTarget = nullptr;  // retained until run
    NodeFn m_fn;
    MemberCall m_member;
    bool m_called = false;
};

// Calls a member function without arguments.
class CallFunc : public Action {
public:
    template <class T>
    static CallFunc* create(T* target, void (T::*member)()) {
        CallFunc* a = createWith(target, VoidFn());
        a->m_member.set(target, member);
        return a;
    }
    static CallFunc* createWith(Ref* target, VoidFn fn);
    ~CallFunc() override;
    void update(float t) override;

private:
    Ref* m_callTarget = nullptr;
    VoidFn m_fn;
    MemberCall m_member;
    bool m_called = false;
};

// ----- easings: wrap an interval action and reshape its time.

class EaseAction : public Action {
public:
    ~EaseAction() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    virtual float ease(float t) const = 0;

protected:
    bool initWith(Action* inner);
    Action* m_inner = nullptr;  // retained
};

class EaseElasticOut : public EaseAction {
public:
    static EaseElasticOut* create(Action* inner, float period = 0.3f);
    float ease(float t) const override;

private:
    float m_period = 0.3f;
};

class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(Action* inner);
    float ease(float t) const override;
};

class EaseSineIn : public EaseAction {
public:
    static EaseSineIn* create(Action* inner);
    float ease(float t) const override;
};

// The easing curves themselves, for tests and for code that eases by hand.
float easeElasticOut(float t, float period);
float easeBackOut(float t);
float easeSineIn(float t);

// Runs every node's actions; the director steps it first in every scheduler tick.
class ActionManager {
public:
    void add(Action* action, Node* target, bool paused);
    void removeAllFromTarget(Node* target);
    void remove(Action* action);
    void removeByTag(int tag, Node* target);
    Action* getByTag(int tag, const Node* target) const;
    size_t countForTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void step(double dt);
    size_t totalCount() const;
    // Drops every action of every node (the director's reset).
    void removeAll();

private:
    struct Entry {
        Node* target;
        Action* action;  // retained
        bool paused;
        bool dead;
        bool fresh;
    };
    std::vector<Entry> m_entries;
    bool m_stepping = false;
    void sweep();
};

}  // namespace fw
