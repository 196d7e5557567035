// The aiming guide: a dotted line along the path the ready bubble would fly for the current aim, from the
// cannon, off the side walls, to where it would stop, and a faint ring on the cell it would snap into.
// The play scene works the path out (traceAim) and shows or hides the guide; the node only draws it,
// with pictures from the play scene's sheet. A missing picture leaves that part undrawn (one log line).
#pragma once

#include <vector>

#include "fw/Node.h"
#include "fw/Sprite.h"
#include "rules/BoardRules.h"

class AimGuide : public fw::Node {
public:
    static constexpr const char* kDotFrame = "aimdot.png";
    static constexpr const char* kRingFrame = "aimring.png";
    static constexpr float kDotSpacing = 22.f;  // along the path
    static constexpr float kFirstDot = 64.f;    // from the ready bubble's centre: past the cannon's mouth
    static constexpr uint8_t kRingOpacity = 150;

    static AimGuide* create();
    bool init() override;

    // The path shown; the play scene traces into it and then calls showPath().
    AimPath& path() { return m_path; }
    const AimPath& path() const { return m_path; }
    // Lays the dots along path() and the ring on its cell, and shows the guide.
    void showPath();
    void hideGuide();
    // The dots drawn for the path shown (the pool may hold more, hidden).
    int dotCount() const { return m_shownDots; }

private:
    AimGuide() = default;
    fw::Sprite* dot(int i);
    void placeDots();

    AimPath m_path;
    std::vector<fw::Sprite*> m_dots;  // children, kept from one path to the next
    fw::Sprite* m_ring = nullptr;     // child
    int m_shownDots = 0;
    bool m_dotMissing = false;
};
