// Points shown where they are won: each landing that earns points floats its "+N" up from where the
// bubble landed, fading out within about a second, and a run of two or more clearing landings shows
// "Combo ×N" once beside it. One node holds the floating labels; each label removes itself at its end.
// Pictures from the play scene's sheet ("ptsplus.png", "pts0.png" to "pts9.png", "combo.png"); a missing
// picture leaves that label out (one log line).
#pragma once

#include <string>
#include <vector>

#include "fw/Node.h"

class ScorePopups : public fw::Node {
public:
    static constexpr const char* kPlusFrame = "ptsplus.png";
    static constexpr const char* kDigitPattern = "pts%d.png";
    static constexpr const char* kComboFrame = "combo.png";
    static constexpr float kRise = 60.f;        // points the label floats up
    static constexpr float kLifetime = 1.0f;    // seconds from its start to its end
    static constexpr float kFadeDelay = 0.35f;  // it stays fully seen this long, then fades
    static constexpr float kComboGap = 34.f;    // the combo label sits this far above the points

    static ScorePopups* create();

    // Floats "+points" up from `at`; nothing for points of 0 or less.
    void showPoints(int points, const fw::Vec2& at);
    // Floats "Combo ×combo" above `at`; nothing for a combo below 2.
    void showCombo(int combo, const fw::Vec2& at);

    // The picture names of a label, left to right (pure, for the tests).
    static std::vector<std::string> pointsFrames(int points);
    static std::vector<std::string> comboFrames(int combo);

private:
    ScorePopups() = default;
    void launch(const std::vector<std::string>& frames, const fw::Vec2& at);
    void removePopup(fw::Node* popup);
    bool m_missingLogged = false;
};
