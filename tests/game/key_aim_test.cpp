// The keyboard's aim on plain data: how far a held key turns the cannon, and where a keyboard shot's
// finger lifts (always in the fire zone, on the cannon's own line).
#include <gtest/gtest.h>

#include <cmath>

#include "rules/BoardRules.h"

namespace {

TEST(KeyAim, TurnsAtItsSpeedUpToTheReach) {
    const struct {
        const char* what;
        float from;
        int turn;
        bool fine;
        float seconds, to;
    } cases[] = {
        {"right for half a second", 0, 1, false, 0.5f, 45},
        {"left for a frame", 10, -1, false, 1.f / 60, 8.5f},
        {"fine: a quarter of the speed", 0, -1, true, 1, -22.5f},
        {"stops at the reach", 50, 1, false, 1, kKeyAimLimit},
        {"from beyond the reach (a finger aimed there) it comes back within it", -80, 1, false, 0, -kKeyAimLimit},
        {"no turn leaves it", 12.5f, 0, false, 1, 12.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(keyAimRotation(c.from, c.turn, c.fine, c.seconds), c.to, 1e-4) << c.what;
}

// For every rotation the keys can reach, the finger lifts where the touch rules fire (above the cannon's
// strip at 215, below 1230) and on the cannon's line (aiming at it gives the same rotation back).
TEST(KeyAim, TheShotsFingerLiftsInTheFireZoneOnTheCannonsLine) {
    for (float r = -kKeyAimLimit; r <= kKeyAimLimit; r += 0.5f) {
        const fw::Vec2 p = keyFirePoint(r);
        ASSERT_GE(p.y, 215.f) << r;
        ASSERT_LE(p.y, 1230.f) << r;
        ASSERT_NEAR(aimRotation(p.x, p.y), r, 0.01f) << r;
    }
    EXPECT_NEAR(keyFirePoint(0).x, kAimCentreX, 1e-3);
    EXPECT_GT(keyFirePoint(30).x, kAimCentreX) << "clockwise is to the right";
}

}  // namespace
