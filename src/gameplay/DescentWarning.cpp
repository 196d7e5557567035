/*
 * Draws a countdown as a ceiling copy that shakes, a ring that fills in steps and a banner that
 * pulses. init builds the sprites and leaves the node hidden; showCountdown then works out
 * positions, scale and ring picture afresh from the time left, so no clock is kept between calls.
 * Only the last ring step is remembered. A sprite that could not be made stays null and is
 * skipped.
 */
#include "gameplay/DescentWarning.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "fw/Log.h"
#include "progress/GameSettings.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTrembleHz = 7.0;
constexpr double kBannerPulseHz = 2.0;
constexpr double kBannerPulse = 0.06;  // of its size
}  // namespace

// Returns -1 when there is nothing to measure, which also keeps a zero interval out of the
// division. Otherwise 3 seconds left of 12 give 0.75, and 15 of 12 are held at 0.
float DescentWarning::meterFill(double secondsToAdvance, double interval) {
    if (secondsToAdvance < 0.0 || interval <= 0.0) return -1.f;
    const double done = 1.0 - secondsToAdvance / interval;
    return float(done < 0.0 ? 0.0 : done > 1.0 ? 1.0 : done);
}

int DescentWarning::ringStep(double secondsToAdvance) {
    const double done = 1.0 - secondsToAdvance / double(kLeadSeconds);
    // The tiny addend stops a quotient rounded just under a whole number from losing a step.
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
    m_banner = fw::Sprite::createWithSpriteFrameName(kBannerFrame);
    if (m_banner) {
        m_banner->setPosition(kBannerX, kBannerY);
        addChild(m_banner, 2);
    }
    setVisible(false);
    return true;
}

void DescentWarning::showCountdown(double secondsLeft, const fw::Vec2& ceilingAt) {
    const bool lively = gamesettings::ceilingTrembles();
    if (m_ceiling && !lively) m_ceiling->setPosition(ceilingAt);
    if (m_banner)
        m_banner->setScale(lively ? float(1.0 + kBannerPulse * std::sin(kTwoPi * kBannerPulseHz * secondsLeft)) : 1.f);
    if (m_ceiling && lively) {
        // A quick side-to-side shake that grows as the moment nears; it only ever moves down, so the copy
        // covers the ceiling's own edge.
        const double grow = 0.5 + 0.5 * (1.0 - secondsLeft / double(kLeadSeconds));
        const double phase = kTwoPi * kTrembleHz * secondsLeft;
        // Halfway through the lead grow is 0.75, so the copy swings 2.25 sideways and dips at most
        // 1.875.
        m_ceiling->setPosition(ceilingAt.x + float(grow * kTrembleX * std::sin(phase)),
                               ceilingAt.y - float(grow * kTrembleY * (1.0 - std::cos(2.0 * phase)) / 2.0));
    }
    const int step = ringStep(secondsLeft);
    // m_step starts at -1, so the first call always sets a picture.
    if (m_ring && step != m_step) {
        char name[32];
        std::snprintf(name, sizeof name, kRingPattern, step);
        m_ring->setSpriteFrame(std::string(name));
    }
    m_step = step;
    setVisible(true);
}
