/*
 * Draws the aiming line as dots along m_path, with a ring on the cell where the flight stops.
 * m_path must be filled in before showPath, which reads it to place both and then makes the node
 * visible. Dot sprites are made when first needed and stay as children, so later paths reuse them.
 */
#include "widgets/AimGuide.h"

#include <cmath>
#include <new>

#include "fw/Log.h"

AimGuide* AimGuide::create() { return fw::autoreleaseIfInit(new (std::nothrow) AimGuide()); }

bool AimGuide::init() {
    if (!fw::Node::init()) return false;
    m_ring = fw::Sprite::createWithSpriteFrameName(kRingFrame);
    if (m_ring) {
        m_ring->setOpacity(kRingOpacity);
        addChild(m_ring, 1);
    }
    setVisible(false);
    return true;
}

void AimGuide::showPath() {
    placeDots();
    if (m_ring) {
        m_ring->setVisible(m_path.stops);
        if (m_path.stops) m_ring->setPosition(getPosByRowAndCol(m_path.cell.row, m_path.cell.col));
    }
    setVisible(true);
}

void AimGuide::hideGuide() { setVisible(false); }

fw::Sprite* AimGuide::dot(int i) {
    if (i < int(m_dots.size())) return m_dots[size_t(i)];
    // After one failed lookup the flag ends later calls here, so the message is not logged again
    // at every redraw.
    if (m_dotMissing) return nullptr;
    fw::Sprite* d = fw::Sprite::createWithSpriteFrameName(kDotFrame);
    if (!d) {
        m_dotMissing = true;
        fw::log("AimGuide: no picture %s, the aiming line is not drawn", kDotFrame);
        return nullptr;
    }
    addChild(d, 0);
    m_dots.push_back(d);
    return d;
}

void AimGuide::placeDots() {
    // One dot every kDotSpacing along the polyline, measured from its start, the first just outside the
    // ready bubble; they run on round the bounces to the point where the flight stops.
    int n = 0;
    float nextAt = kFirstDot, walked = 0.f;
    const std::vector<fw::Vec2>& pts = m_path.points;
    for (size_t i = 1; i < pts.size(); ++i) {
        const fw::Vec2 a = pts[i - 1], b = pts[i];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        // nextAt and walked both count from the start of the path, so the spacing carries on round
        // a corner. With 10 walked, a segment of 40 and nextAt at 30, t is 20 / 40 = 0.5. A
        // segment of no length is skipped, which avoids dividing by zero.
        for (; nextAt <= walked + len && len > 0.f; nextAt += kDotSpacing) {
            fw::Sprite* d = dot(n);
            if (!d) break;
            const float t = (nextAt - walked) / len;
            d->setPosition(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            d->setVisible(true);
            ++n;
        }
        walked += len;
    }
    // Hides dots left over from a longer path.
    for (size_t i = size_t(n); i < m_dots.size(); ++i) m_dots[i]->setVisible(false);
    m_shownDots = n;
}
