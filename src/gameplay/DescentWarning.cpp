/*
 * Draws a countdown from the seconds left that the caller passes in, keeping no clock of its own.
 * After init has built the pictures and hidden the node, each showCountdown call places the
 * ceiling copy, picks the ring picture and makes the node visible.
 */
#include "gameplay/DescentWarning.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "fw/Log.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTrembleHz = 7.0;
}  // namespace

int DescentWarning::ringStep(double secondsToAdvance) {
    const double done = 1.0 - secondsToAdvance / double(kLeadSeconds);
    // With 1.5 of the 3 seconds left, done is 0.5 and the step 6; the 1e-6 keeps a rounding error
    // just under a whole step from giving the step before.
    const int step = int(std::floor(done * kRingSteps + 1e-6));
    return step < 0 ? 0 : step > kRingSteps ? kRingSteps : step;
}

DescentWarning* DescentWarning::create() { return fw::autoreleaseIfInit(new (std::nothrow) DescentWarning()); }

bool DescentWarning::init() {
    if (!fw::Node::init()) return false;
    m_ceiling = fw::Sprite::createWithSpriteFrameName(kCeilingFrame);
    if (m_ceiling) addChild(m_ceiling, 0);
    char name[32];
    std::snprintf(name, sizeof name, kRingPattern, 0);
    m_ring = fw::Sprite::createWithSpriteFrameName(name);
    if (m_ring) {
        m_ring->setPosition(kRingX, kRingY);
        addChild(m_ring, 1);
    }
    setVisible(false);
    return true;
}

void DescentWarning::showCountdown(double secondsLeft, const fw::Vec2& ceilingAt) {
    if (m_ceiling) {
        // A quick side-to-side shake that grows as the moment nears; it only ever moves down, so the copy
        // covers the ceiling's own edge.
        const double grow = 0.5 + 0.5 * (1.0 - secondsLeft / double(kLeadSeconds));
        const double phase = kTwoPi * kTrembleHz * secondsLeft;
        // Over the lead the sideways swing widens from 1.5 to 3; at zero seconds left both offsets
        // are 0.
        m_ceiling->setPosition(ceilingAt.x + float(grow * kTrembleX * std::sin(phase)),
                               ceilingAt.y - float(grow * kTrembleY * (1.0 - std::cos(2.0 * phase)) / 2.0));
    }
    const int step = ringStep(secondsLeft);
    if (m_ring && step != m_step) {
        char name[32];
        std::snprintf(name, sizeof name, kRingPattern, step);
        m_ring->setSpriteFrame(std::string(name));
    }
    m_step = step;
    setVisible(true);
}
