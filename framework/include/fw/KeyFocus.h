// The key focus: every screen and overlay answers the arrows, Tab, Return and Space (and the game pad,
// which the director turns into those keys) without code of its own.
//
// What can be focused: the enabled, visible menu items with an action that a tap at their centre would
// reach, i.e. that no swallowing menu asked before theirs (an overlay's blocker, a page on top) covers,
// unless an item is kept from the keys (MenuItem::setKeyFocusable).
// So an overlay takes the focus from the screen beneath it, and gives it back when it goes.
//
// Which item is focused: an item marked as the default focus (MenuItem::setDefaultFocus) takes the focus
// when it first appears after coming on the stage; when the focused item goes (removed, hidden,
// covered), the focus returns to the latest earlier focus that can be focused again, else to a default
// item, else to the first item in reading order (top to bottom, then left to right). A new scene starts
// afresh.
//
// Keys: the focused item is asked first (MenuItem::onFocusedKey: a slider takes Left / Right); then an
// arrow moves the focus to the nearest item in that direction (nothing when there is none; what lies
// within the band the focused item sweeps that way counts as straight ahead);
// Tab steps to the next item in reading order, Shift+Tab to the previous one (both wrap); Return and
// Space press the focused item as a tap does (pressed look, its callback). The left stick pushed past
// half-way moves the focus once, like an arrow. An item inside a scroll view is scrolled into view when
// it takes the focus while the keys are in use.
//
// The ring: drawn around the focused item once a key or pad button has been used, hidden again on the
// next touch or click. While a key handler takes Return (a play scene aiming and firing with the keys),
// nothing is focused and no ring is shown.
#pragma once

#include <cstdint>
#include <vector>

#include "fw/Ref.h"
#include "fw/Touch.h"
#include "fw/Types.h"

namespace fw {

class DrawList;
class MenuItem;
class Node;

// The ring's colours, from the inside out: a bright core line, a glow band, a faint halo, a dark edge
// that keeps it visible on light backgrounds.
struct FocusRingStyle {
    Color4B core{255, 250, 225, 255};
    Color4B glow{255, 196, 40, 255};
    Color4B halo{255, 214, 80, 130};
    Color4B edge{60, 25, 0, 170};
};

class KeyFocus {
public:
    KeyFocus();
    ~KeyFocus();
    KeyFocus(const KeyFocus&) = delete;
    KeyFocus& operator=(const KeyFocus&) = delete;

    // Brings the focus up to date with what is on the screen (the director calls it every frame and
    // before each key it hands over).
    void refresh(Node* scene, const TouchDispatcher& touches);
    // A key no handler took: true when it moved or pressed the focus.
    bool keyDown(Key key, bool shift);
    // The left stick's position (x right, y up).
    void stick(const Vec2& position);

    // A key or pad button was used: the ring shows. A touch or click: it hides.
    void keyUsed();
    void pointerUsed();
    bool keysInUse() const { return m_keysInUse; }

    MenuItem* focused() const { return m_focus.get(); }
    // Moves the focus to an item that can be focused now (an item that steps the focus its own way: a
    // cell of a grid to the one straight below it); false, changing nothing, for any other.
    bool focusOn(MenuItem* item);
    // The focused item's area in design points (empty with nothing focused).
    Rect focusRect() const;
    bool ringShown() const { return m_keysInUse && m_focus; }
    // What can be focused now, in reading order.
    const std::vector<MenuItem*>& focusable() const { return m_readingOrder; }

    void setRingStyle(const FocusRingStyle& style) { m_style = style; }
    // Adds the ring's quads (nothing while it is hidden); `frame` makes the glow breathe. The ring's glow
    // stays within `screen` (a button at the screen's edge keeps its ring in sight).
    void drawRing(DrawList& out, uint64_t frame, const Rect& screen) const;

    // Forgets the focus, the history and the screen (the director's reset).
    void reset();

private:
    Node* m_scene = nullptr;  // not owned: only compared
    RefPtr<MenuItem> m_focus;
    std::vector<RefPtr<MenuItem>> m_history;       // earlier focuses, latest last
    std::vector<RefPtr<MenuItem>> m_seenDefaults;  // default items seen since they came on the stage
    std::vector<MenuItem*> m_readingOrder;
    FocusRingStyle m_style;
    bool m_keysInUse = false;
    bool m_stickPushed = false;

    void gather(const TouchDispatcher& touches, std::vector<MenuItem*>& out) const;
    bool wasSeen(const MenuItem* item) const;
    bool isFocusable(const MenuItem* item) const;
    MenuItem* fallback() const;
    void setFocus(MenuItem* item);
    void move(Key direction);
    void step(int by);
    void press();
    void showFocused();
};

}  // namespace fw
