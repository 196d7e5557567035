// The warning before the field moves down: for the last seconds before an advance that will move the
// field, the ceiling trembles gently and a small ring beside the cannon fills up as the moment comes.
// The ceiling itself never moves for it: the node draws its own copy of the ceiling picture over it,
// shaken by a pixel or two, so the field's ceiling keeps exactly the place the advance gives it.
#pragma once

#include "fw/Node.h"
#include "fw/Sprite.h"
#include "rules/Rules.h"

class DescentWarning : public fw::Node {
public:
    static constexpr float kLeadSeconds = rules::kWarningLeadSeconds;  // how long before the advance it shows
    static constexpr int kRingSteps = 12;       // ring pictures "warnring0.png" (empty) to 12 (full)
    static constexpr const char* kRingPattern = "warnring%d.png";
    static constexpr const char* kCeilingFrame = "zaw.png";
    static constexpr float kRingX = 104.f, kRingY = 129.f;  // left of the cannon, facing the waiting bubble
    static constexpr float kTrembleX = 3.f, kTrembleY = 2.5f;

    // Whether the warning shows with this much time to the next advance; `fieldWillMove` is false when
    // that advance will not move the field (a shot flies or a touch has put it off, or the level ended).
    static bool shownFor(double secondsToAdvance, bool fieldWillMove) {
        return fieldWillMove && secondsToAdvance > 0.0 && secondsToAdvance <= double(kLeadSeconds) + 1e-6;
    }
    // The ring picture for the time left: 0 with the whole lead to go, kRingSteps at the advance.
    static int ringStep(double secondsToAdvance);

    static DescentWarning* create();
    bool init() override;

    // Shows the warning `secondsLeft` before the advance, over a ceiling standing at `ceilingAt`.
    void showCountdown(double secondsLeft, const fw::Vec2& ceilingAt);
    void hideWarning() { setVisible(false); }
    int shownStep() const { return m_step; }

private:
    DescentWarning() = default;
    fw::Sprite* m_ceiling = nullptr;  // child: the trembling copy
    fw::Sprite* m_ring = nullptr;     // child
    int m_step = -1;
};
