// AFEMenu: a menu that tells a tap from a drag, so its buttons can sit inside a scrolling list; and the
// small builders every screen uses for its one-item menus.
//
// The menu takes single touches at the framework's menu priority without swallowing them (the scroll
// view under the same finger keeps scrolling). A touch whose finger moved more than 25 points from where
// it began, measured to its last reported position, activates nothing when it ends.
#pragma once

#include <string>

#include "fw/Menu.h"
#include "fw/Sprite.h"

class AFEMenu : public fw::Menu {
public:
    // Farthest a finger may wander and still count as a tap.
    static constexpr float kTapSlop = 25.f;

    static AFEMenu* create();
    bool init() override;

    bool onTouchBegan(fw::Touch* touch) override;
    void onTouchMoved(fw::Touch* touch) override;
    void onTouchEnded(fw::Touch* touch) override;
    void onTouchCancelled(fw::Touch* touch) override;

    // Distance from the touch start to its last reported point, as the tap rule measures it.
    static double tapDistance(const fw::Vec2& begin, const fw::Vec2& current);

    fw::Vec2 m_touchBegin;
    fw::Vec2 m_touchCurrent;

protected:
    AFEMenu() = default;
};

namespace ui {

// A sprite of a named frame of the loaded sheets (null with the cache's log line when missing).
inline fw::Sprite* frame(const std::string& name) { return fw::Sprite::createWithSpriteFrameName(name); }
// A sprite of an image file of its own.
inline fw::Sprite* file(const std::string& path) { return fw::Sprite::create(path); }

// The shade that dims a whole screen under a panel and takes the touches meant for it: an item as wide as
// the design and as tall as the shade's picture, centred where it is placed. The picture is one point wide
// (its colours change only from top to bottom) and stretched across, so it is decoded in a few kilobytes.
// `activated` runs for a tap on the shade (none: the tap only stops there). Null when the picture is
// missing.
fw::MenuItem* shadeItem(fw::MenuFn activated = nullptr);
// The shade's picture, for the lists of pictures decoded ahead.
inline const char* const kShadePicture = "dowawq.png";

// A menu item from two pictures; null when either picture is missing.
template <class T>
fw::MenuItem* item(fw::Sprite* normal, fw::Sprite* selected, T* target, void (T::*member)(fw::Ref*)) {
    if (!normal || !selected) return nullptr;
    if (!member) return fw::MenuItem::create(normal, selected);
    return fw::MenuItem::create(normal, selected, target, member);
}
template <class T>
fw::MenuItem* frameItem(const std::string& normal, const std::string& selected, T* target,
                        void (T::*member)(fw::Ref*)) {
    return item(frame(normal), frame(selected), target, member);
}
template <class T>
fw::MenuItem* fileItem(const std::string& normal, const std::string& selected, T* target, void (T::*member)(fw::Ref*)) {
    return item(file(normal), file(selected), target, member);
}
// An item that does nothing when activated (it still takes the touches that hit it).
inline fw::MenuItem* inertItem(fw::Sprite* normal, fw::Sprite* selected) {
    if (!normal || !selected) return nullptr;
    return fw::MenuItem::create(normal, selected);
}

// A one-item menu placed at `position` and added to `parent` with z (and the tag when not -1).
// Null (nothing added) when the item or the menu is null.
fw::Menu* addMenu(fw::Node* parent, fw::MenuItem* item, const fw::Vec2& position, int z, int tag = -1);

// The same with a tap-aware AFEMenu, for a button inside a scrolling list.
AFEMenu* addListMenu(fw::Node* parent, fw::MenuItem* item, const fw::Vec2& position, int z);

// A picture added to `parent` at `position` with z (and the tag when not -1); null when missing.
fw::Sprite* addPicture(fw::Node* parent, fw::Sprite* sprite, const fw::Vec2& position, int z, int tag = -1);

}  // namespace ui
