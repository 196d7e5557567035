// The key focus over the menu items a tap could reach: which item holds it, moving and pressing it,
// and its ring.
#include "fw/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "fw/DrawList.h"
#include "fw/Menu.h"
#include "fw/ScrollView.h"

namespace fw {

namespace {

constexpr size_t kHistoryLength = 8;
constexpr float kSameRow = 20.f;            // centres this close in height read as one row
constexpr float kSideWeight = 1.5f;         // an arrow prefers what lies straight ahead
constexpr float kStickPush = 0.5f;          // the stick moves the focus once past this
constexpr float kStickRest = 0.3f;          // and again after coming back inside this
constexpr float kScrollMarginShare = 0.2f;  // a scrolled-to item keeps this share of the view clear
constexpr float kGlowOut = 6.f;             // the ring's glow band reaches this far out of the item

Rect worldBox(const Node* node) {
    const Size size = node->getContentSize();
    const Affine t = node->nodeToWorldTransform();
    const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size.width, 0)), t.apply(Vec2(size.width, size.height)),
                             t.apply(Vec2(0, size.height))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vec2 centreOf(const Node* node) {
    const Rect r = worldBox(node);
    return Vec2(r.minX() + r.size.width / 2, r.minY() + r.size.height / 2);
}

bool readsBefore(const MenuItem* a, const MenuItem* b) {
    const Vec2 pa = centreOf(a), pb = centreOf(b);
    if (std::fabs(pa.y - pb.y) > kSameRow) return pa.y > pb.y;
    return pa.x < pb.x;
}

const Node* rootOf(const Node* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}

// How far `to` lies ahead of the box `from` in a direction (centre to centre), and how far to the side
// of the band the box sweeps that way (0 while its centre lies within it: a wide slider leads straight
// down to a switch under its right end).
void aheadAndAside(Key direction, const Rect& from, const Vec2& to, float& ahead, float& aside) {
    const Vec2 d = to - Vec2(from.minX() + from.size.width / 2, from.minY() + from.size.height / 2);
    const bool across = direction == Key::Left || direction == Key::Right;
    ahead = across ? d.x : d.y;
    if (direction == Key::Left || direction == Key::Down) ahead = -ahead;
    const float lo = across ? from.minY() : from.minX();
    const float hi = across ? from.maxY() : from.maxX();
    const float side = across ? to.y : to.x;
    aside = side < lo ? lo - side : side > hi ? side - hi : 0.f;
}

DrawCommand solid(const Rect& r, Color4B color) {
    DrawCommand quad;
    quad.corners[0] = Vec2(r.minX(), r.minY());
    quad.corners[1] = Vec2(r.maxX(), r.minY());
    quad.corners[2] = Vec2(r.maxX(), r.maxY());
    quad.corners[3] = Vec2(r.minX(), r.maxY());
    quad.uvs[0] = Vec2(0, 1);
    quad.uvs[1] = Vec2(1, 1);
    quad.uvs[2] = Vec2(1, 0);
    quad.uvs[3] = Vec2(0, 0);
    quad.color = color;
    return quad;
}

// A frame `width` wide whose inner edge lies `inset` outside `r`: four quads that do not overlap, so a
// translucent colour is even all round.
void addFrame(DrawList& out, const Rect& r, float inset, float width, Color4B color) {
    const float x0 = r.minX() - inset - width, x1 = r.maxX() + inset + width;
    const float y0 = r.minY() - inset - width, y1 = r.maxY() + inset + width;
    out.add(solid(Rect(x0, y1 - width, x1 - x0, width), color));                      // top
    out.add(solid(Rect(x0, y0, x1 - x0, width), color));                              // bottom
    out.add(solid(Rect(x0, y0 + width, width, y1 - y0 - 2 * width), color));          // left
    out.add(solid(Rect(x1 - width, y0 + width, width, y1 - y0 - 2 * width), color));  // right
}

Color4B withAlpha(Color4B c, float share) {
    c.a = uint8_t(std::lround(std::max(0.f, std::min(1.f, share)) * float(c.a)));
    return c;
}

}  // namespace

KeyFocus::KeyFocus() = default;
KeyFocus::~KeyFocus() = default;

// ----- what can be focused

bool KeyFocus::isFocusable(const MenuItem* item) const {
    return std::find(m_readingOrder.begin(), m_readingOrder.end(), item) != m_readingOrder.end();
}

bool KeyFocus::wasSeen(const MenuItem* item) const {
    for (const RefPtr<MenuItem>& k : m_seenDefaults)
        if (k.get() == item) return true;
    return false;
}

void KeyFocus::gather(const TouchDispatcher& touches, std::vector<MenuItem*>& out) const {
    // In the order a touch asks the menus: an item counts when no swallowing menu asked before its own
    // has an item under its centre (the overlay's blocker, a page on top).
    std::vector<const Menu*> covering;
    for (TouchHandler* handler : touches.handlersInOrder()) {
        const Menu* menu = dynamic_cast<const Menu*>(handler);
        if (!menu || !menu->isRunning() || !menu->isShown() || rootOf(menu) != m_scene) continue;
        for (Node* child : menu->getChildren()) {
            MenuItem* item = dynamic_cast<MenuItem*>(child);
            if (!item || !item->isVisible() || !item->isEnabled() || !item->hasAction() || !item->isKeyFocusable())
                continue;
            const Vec2 at = centreOf(item);
            const bool covered = std::any_of(covering.begin(), covering.end(),
                                             [&](const Menu* above) { return above->itemAt(at) != nullptr; });
            if (!covered) out.push_back(item);
        }
        if (!menu->isKeyOnly() && menu->isSwallowsTouches()) covering.push_back(menu);
    }
}

void KeyFocus::refresh(Node* scene, const TouchDispatcher& touches) {
    if (scene != m_scene) {
        reset();
        m_scene = scene;
    }
    std::vector<MenuItem*> now;
    // A key handler that takes Return (a scene played with the keys) has the keys to itself.
    if (scene && !touches.isKeyTaken(Key::Return)) gather(touches, now);

    // What has left the stage never comes back: let it go.
    const auto gone = [](const RefPtr<MenuItem>& h) { return !h->isRunning(); };
    m_history.erase(std::remove_if(m_history.begin(), m_history.end(), gone), m_history.end());
    m_seenDefaults.erase(std::remove_if(m_seenDefaults.begin(), m_seenDefaults.end(), gone), m_seenDefaults.end());

    // A default item seen for the first time since it came on the stage takes the focus (an overlay's
    // main button); one that was only covered for a while (a page sliding over it) does not.
    MenuItem* arrived = nullptr;
    for (MenuItem* item : now) {
        if (!item->isDefaultFocus() || wasSeen(item)) continue;
        m_seenDefaults.emplace_back(item);
        if (!arrived) arrived = item;
    }
    m_readingOrder = now;
    std::stable_sort(m_readingOrder.begin(), m_readingOrder.end(), readsBefore);

    if (arrived)
        setFocus(arrived);
    else if (!m_focus || !isFocusable(m_focus.get()))
        setFocus(fallback());
}

MenuItem* KeyFocus::fallback() const {
    for (auto it = m_history.rbegin(); it != m_history.rend(); ++it)
        if (isFocusable(it->get())) return it->get();
    for (MenuItem* item : m_readingOrder)
        if (item->isDefaultFocus()) return item;
    return m_readingOrder.empty() ? nullptr : m_readingOrder.front();
}

bool KeyFocus::focusOn(MenuItem* item) {
    if (!item || !isFocusable(item)) return false;
    setFocus(item);
    return true;
}

void KeyFocus::setFocus(MenuItem* item) {
    if (item == m_focus.get()) return;
    if (m_focus) {
        m_history.erase(std::remove_if(m_history.begin(), m_history.end(),
                                       [&](const RefPtr<MenuItem>& h) { return h.get() == m_focus.get(); }),
                        m_history.end());
        if (m_focus->isRunning()) m_history.push_back(m_focus);
        if (m_history.size() > kHistoryLength) m_history.erase(m_history.begin());
    }
    m_focus.reset(item);
    if (m_keysInUse) showFocused();
}

// An item inside a scroll view is brought into its view.
void KeyFocus::showFocused() {
    if (!m_focus) return;
    for (Node* n = m_focus->getParent(); n; n = n->getParent()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(n)) {
            scroll->scrollToShow(worldBox(m_focus.get()), kScrollMarginShare);
            return;
        }
    }
}

void KeyFocus::reset() {
    m_scene = nullptr;
    m_focus.reset();
    m_history.clear();
    m_seenDefaults.clear();
    m_readingOrder.clear();
    m_stickPushed = false;
}

// ----- keys

void KeyFocus::keyUsed() {
    if (m_keysInUse) return;
    m_keysInUse = true;
    showFocused();
}

void KeyFocus::pointerUsed() { m_keysInUse = false; }

bool KeyFocus::keyDown(Key key, bool shift) {
    if (!m_focus) return false;
    if (RefPtr<MenuItem> item = m_focus; item->onFocusedKey(key)) return true;
    switch (key) {
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down: move(key); return true;
        case Key::Tab: step(shift ? -1 : 1); return true;
        case Key::Return:
        case Key::Space: press(); return true;
        default: return false;
    }
}

void KeyFocus::move(Key direction) {
    const Rect from = worldBox(m_focus.get());
    MenuItem* best = nullptr;
    float bestScore = 0;
    for (MenuItem* item : m_readingOrder) {
        if (item == m_focus.get()) continue;
        float ahead = 0, aside = 0;
        aheadAndAside(direction, from, centreOf(item), ahead, aside);
        if (ahead < 1.f) continue;
        const float score = ahead + kSideWeight * std::fabs(aside);
        if (!best || score < bestScore) {
            best = item;
            bestScore = score;
        }
    }
    if (best) setFocus(best);
}

void KeyFocus::step(int by) {
    const auto at = std::find(m_readingOrder.begin(), m_readingOrder.end(), m_focus.get());
    if (at == m_readingOrder.end()) return;
    const int n = int(m_readingOrder.size());
    const int i = int(at - m_readingOrder.begin());
    setFocus(m_readingOrder[size_t(((i + by) % n + n) % n)]);
}

void KeyFocus::press() {
    RefPtr<MenuItem> item = m_focus;  // its callback may take it off the screen
    item->selected();
    item->unselected();
    item->activate();
}

void KeyFocus::stick(const Vec2& position) {
    const float ax = std::fabs(position.x), ay = std::fabs(position.y);
    if (std::max(ax, ay) < kStickRest) {
        m_stickPushed = false;
        return;
    }
    if (m_stickPushed || std::max(ax, ay) < kStickPush || !m_focus) return;
    m_stickPushed = true;
    // As the arrow that way: the focused item is asked first (a slider takes Left / Right).
    const Key arrow = ax > ay ? (position.x > 0 ? Key::Right : Key::Left) : (position.y > 0 ? Key::Up : Key::Down);
    if (RefPtr<MenuItem> item = m_focus; item->onFocusedKey(arrow)) return;
    move(arrow);
}

// ----- the ring

Rect KeyFocus::focusRect() const { return m_focus ? worldBox(m_focus.get()) : Rect(); }

void KeyFocus::drawRing(DrawList& out, uint64_t frame, const Rect& screen) const {
    if (!ringShown()) return;
    // Pulled in from the screen's edges by the glow's width, so its bright part always shows.
    const float inset = kGlowOut;
    const Rect box = focusRect();
    const float x0 = std::max(box.minX(), screen.minX() + inset), y0 = std::max(box.minY(), screen.minY() + inset);
    const float x1 = std::min(box.maxX(), screen.maxX() - inset), y1 = std::min(box.maxY(), screen.maxY() - inset);
    if (x1 <= x0 || y1 <= y0) return;
    const Rect r(x0, y0, x1 - x0, y1 - y0);
    // The glow breathes once a second between 70 % and full strength.
    const float breath = 0.85f + 0.15f * float(std::sin(double(frame % 60) * 2.0 * 3.14159265358979 / 60.0));
    // A soft halo fading outwards, a dark line that holds it apart from light backgrounds, the glow
    // band and its bright core against the button.
    const float haloShares[] = {1.f, 0.6f, 0.3f};
    for (int i = 0; i < 3; ++i)
        addFrame(out, r, 8.f + 3.f * float(i), 3.f, withAlpha(m_style.halo, haloShares[i] * breath));
    addFrame(out, r, 6.f, 2.f, m_style.edge);
    addFrame(out, r, kGlowOut - 4.f, 4.f, withAlpha(m_style.glow, breath));
    addFrame(out, r, 0.f, 2.f, m_style.core);
}

}  // namespace fw
