// Menus and menu items.
//
// A menu is a layer that takes single touches at kMenuTouchPriority (-128), swallowing them. A touch that
// begins on an enabled, visible item (inside the item's bounding box; items later in drawing order are
// tested first) selects it and is claimed; moving off the item unselects it and moving onto another
// selects that one; the end activates the selected item (its callback runs with the item as sender); a
// cancel only unselects. A touch that begins elsewhere is not claimed. A menu, or any of its ancestors,
// that is invisible claims nothing. Menus answer touches also while the director is paused.
//
// A menu item made from a normal and a selected node shows the selected one while pressed. The menu's
// position is where its items' (0, 0) lies; `create(item)` puts a single item at (0, 0).
//
// The keys reach the same items through the key focus (fw/KeyFocus.h): every enabled, visible item with
// an action that a tap could reach can be focused and pressed. An item marked as the default focus is
// focused when it appears; a key-only menu offers its items to the keys and lets every touch pass (for a
// screen that reads its touches itself, as a page turned by swiping).
#pragma once

#include <vector>

#include "fw/Layer.h"

namespace fw {

class MenuItem : public Node {
public:
    // `normal` and `selected` become children of the item (selected may be null: normal is kept).
    static MenuItem* create(Node* normal, Node* selected, Ref* target, MenuFn callback);
    template <class T>
    static MenuItem* create(Node* normal, Node* selected, T* target, void (T::*member)(Ref*)) {
        return create(normal, selected, target, [target, member](Ref* sender) { (target->*member)(sender); });
    }
    // An item without an action (it still takes the touches that hit it).
    static MenuItem* create(Node* normal, Node* selected) { return create(normal, selected, nullptr, MenuFn()); }

    bool initWith(Node* normal, Node* selected, MenuFn callback);
    virtual void selected();
    virtual void unselected();
    virtual void activate();
    bool isSelected() const { return m_selected; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Whether activating the item does something (an item without one only takes touches: a blocker).
    bool hasAction() const { return bool(m_callback); }
    // The item the key focus goes to when it appears (the screen's main button).
    void setDefaultFocus(bool on) { m_defaultFocus = on; }
    bool isDefaultFocus() const { return m_defaultFocus; }
    // A key pressed while the item holds the key focus, before the focus moves or presses: an item that
    // uses it itself (a slider taking Left / Right) returns true.
    virtual bool onFocusedKey(Key) { return false; }
    // Whether the keys may focus the item at all (false: a button that only a finger needs, as a slider's
    // minus and plus beside a slider the keys move themselves).
    void setKeyFocusable(bool on) { m_keyFocusable = on; }
    bool isKeyFocusable() const { return m_keyFocusable; }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    // The item's area in its parent's space.
    Rect rect() const;

protected:
    MenuItem();
    Node* m_normal = nullptr;         // child
    Node* m_selectedImage = nullptr;  // child
    MenuFn m_callback;
    bool m_selected = false;
    bool m_enabled = true;
    bool m_defaultFocus = false;
    bool m_keyFocusable = true;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(MenuItem* item);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;
    void addItem(MenuItem* item) { addChild(item); }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Key-only: the items answer the key focus only; no touch is claimed.
    void setKeyOnly(bool on) { m_keyOnly = on; }
    bool isKeyOnly() const { return m_keyOnly; }
    // Whether the menu and all its ancestors are visible, and it is enabled.
    bool isShown() const;
    // The enabled, visible item under a design point (items later in drawing order first), or null.
    MenuItem* itemAt(const Vec2& worldPoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    // Leaving the stage drops a pressed item (unselected, not activated).
    void onExit() override;

    MenuItem* selectedItem() const { return m_selectedItem; }

protected:
    Menu();
    MenuItem* itemForTouch(const Touch* touch) const;
    // Unselects the selected item, forgets it and waits for the next touch (nothing is activated).
    void resetSelection();
    MenuItem* m_selectedItem = nullptr;
    bool m_tracking = false;
    bool m_enabled = true;
    bool m_keyOnly = false;
};

}  // namespace fw
