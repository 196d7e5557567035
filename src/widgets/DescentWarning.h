// The warning before the field moves down: for the last seconds before an advance that will move the
// field, the ceiling trembles gently, a small ring beside the cannon fills up as the moment comes and a
// HURRY banner shows just above the line. The ceiling itself never moves for it: the node draws its own
// copy of the ceiling picture over it, shaken by a pixel or two, so the field's ceiling keeps exactly the
// place the advance gives it. With calm effects the copy stands still and the banner does not pulse.
//
// The same timing drives the control bar's drop meter (meterFill), which shows the time to the next
// advance at all times.
#pragma once

#include "fw/Node.h"
#include "fw/Sprite.h"
#include "rules/Rules.h"

class DescentWarning : public fw::Node {
public:
    static constexpr float kLeadSeconds = rules::kWarningLeadSeconds;  // how long before the advance it shows
    static constexpr int kRingSteps = 12;  // ring pictures "warnring0.png" (empty) to 12 (full)
    static constexpr const char* kRingPattern = "warnring%d.png";
    static constexpr const char* kCeilingFrame = "zaw.png";
    static constexpr float kRingX = 104.f, kRingY = 129.f;  // left of the cannon, facing the waiting bubble
    static constexpr float kTrembleX = 3.f, kTrembleY = 2.5f;
    static constexpr const char* kBannerFrame = "hurry.png";
    // Just above the fail line, under the bubbles and the aiming guide (the node draws below both), so
    // the aim is never covered.
    static constexpr float kBannerX = 240.f, kBannerY = 262.f;

    // Whether the warning shows with this much time to the next advance; `fieldWillMove` is false when
    // that advance will not move the field (a shot flies or a touch has put it off, or the level ended).
    static bool shownFor(double secondsToAdvance, bool fieldWillMove) {
        return fieldWillMove && secondsToAdvance > 0.0 && secondsToAdvance <= double(kLeadSeconds) + 1e-6;
    }
    // The ring picture for the time left: 0 with the whole lead to go, kRingSteps at the advance.
    static int ringStep(double secondsToAdvance);
    // How full the drop meter is: 0 just after an advance, 1 at the next one (`interval` apart); -1 (no
    // meter) once the advance has stopped.
    static float meterFill(double secondsToAdvance, double interval);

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
    fw::Sprite* m_banner = nullptr;   // child
    int m_step = -1;
};
