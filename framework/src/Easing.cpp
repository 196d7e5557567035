// Easings: wrappers that reshape the time of an interval action, and the curves themselves.
#include "fw/Actions.h"

#include <cmath>

#include "fw/Log.h"

namespace fw {

namespace {
// Bends the progress of an inner action without changing its length. The factories build a wrapper
// that retains the inner action and copies its duration; update then passes progress through the
// subclass's ease, which calls one of the free curve functions. Starting and stopping are
// forwarded, so the inner action follows the wrapper's life.
constexpr float kPi = 3.14159265358979323846f;
}

float easeElasticOut(float t, float period) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    if (period <= 0.f) period = 0.3f;
    // A quarter period makes the sine -1 at t = 0, so the curve starts from 0.
    const float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float easeBackOut(float t) {
    if (t >= 1.f) return 1.f;
    const float overshoot = 1.70158f;
    t -= 1.f;
    // Passes the goal before settling: t = 0.5 gives about 1.088.
    return t * t * ((overshoot + 1.f) * t + overshoot) + 1.f;
}

float easeSineIn(float t) {
    if (t >= 1.f) return 1.f;
    return 1.f - std::cos(t * kPi / 2.f);
}

bool EaseAction::initWith(Action* inner) {
    FW_ASSERT(inner != nullptr, "easing of null");
    inner->retain();
    m_inner = inner;
    m_duration = inner->getDuration();
    return true;
}

EaseAction::~EaseAction() {
    if (m_inner) m_inner->release();
}

void EaseAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// The end is passed as exactly 1, whatever the curve; before it, the inner action may receive
// values above 1.
void EaseAction::update(float t) { m_inner->update(t >= 1.f ? 1.f : ease(t)); }

void EaseAction::stop() {
    m_inner->stop();
    Action::stop();
}

EaseElasticOut* EaseElasticOut::create(Action* inner, float period) {
    EaseElasticOut* e = new EaseElasticOut();
    e->initWith(inner);
    e->m_period = period;
    e->autorelease();
    return e;
}

float EaseElasticOut::ease(float t) const { return easeElasticOut(t, m_period); }

EaseBackOut* EaseBackOut::create(Action* inner) {
    EaseBackOut* e = new EaseBackOut();
    e->initWith(inner);
    e->autorelease();
    return e;
}

float EaseBackOut::ease(float t) const { return easeBackOut(t); }

EaseSineIn* EaseSineIn::create(Action* inner) {
    EaseSineIn* e = new EaseSineIn();
    e->initWith(inner);
    e->autorelease();
    return e;
}

float EaseSineIn::ease(float t) const { return easeSineIn(t); }

}  // namespace fw
