/*
 * Lets buttons share a finger with a scrolling list, and builds the one-item menus and pictures
 * that screens place. The start and latest points of a touch are kept as it begins and moves; when
 * it ends, their distance decides whether the base menu gets to activate the item. The ui builders
 * answer a null parent or item with null and add nothing, so the result of a failed picture load
 * can be passed straight in.
 */
#include "widgets/AFEMenu.h"

#include <cmath>
#include <new>
#include <utility>

#include "rules/Grid.h"

AFEMenu* AFEMenu::create() {
    AFEMenu* menu = new (std::nothrow) AFEMenu();
    if (menu && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool AFEMenu::init() {
    if (!fw::Menu::init()) return false;
    setTouchPriority(fw::kMenuTouchPriority);
    setSwallowsTouches(false);
    return true;
}

bool AFEMenu::onTouchBegan(fw::Touch* touch) {
    m_touchBegin = touch->getLocation();
    // Both points start out equal, so a touch that ends without moving measures 0, whatever the
    // touch before it left here.
    m_touchCurrent = m_touchBegin;
    return fw::Menu::onTouchBegan(touch);
}

void AFEMenu::onTouchMoved(fw::Touch* touch) {
    m_touchCurrent = touch->getLocation();
    fw::Menu::onTouchMoved(touch);
}

double AFEMenu::tapDistance(const fw::Vec2& begin, const fw::Vec2& current) {
    const float dx = begin.x - current.x;
    const float dy = begin.y - current.y;
    const float squares = dx * dx + dy * dy;
    return std::sqrt(double(squares));
}

// The limit itself still passes: a finger moved by 15 and 20 points measures 25 and taps, one
// moved by 20 and 20 measures about 28.3 and does not.
void AFEMenu::onTouchEnded(fw::Touch* touch) {
    // The end point itself does not count: a finger that wandered off and came back is still a tap.
    if (tapDistance(m_touchBegin, m_touchCurrent) > double(kTapSlop)) {
        resetSelection();
        return;
    }
    fw::Menu::onTouchEnded(touch);
}

void AFEMenu::onTouchCancelled(fw::Touch* touch) { fw::Menu::onTouchCancelled(touch); }

namespace ui {

fw::Menu* addMenu(fw::Node* parent, fw::MenuItem* item, const fw::Vec2& position, int z, int tag) {
    if (!parent || !item) return nullptr;
    fw::Menu* menu = fw::Menu::create(item);
    if (!menu) return nullptr;
    menu->setPosition(position);
    if (tag == -1)
        parent->addChild(menu, z);
    else
        parent->addChild(menu, z, tag);
    return menu;
}

AFEMenu* addListMenu(fw::Node* parent, fw::MenuItem* item, const fw::Vec2& position, int z) {
    if (!parent || !item) return nullptr;
    AFEMenu* menu = AFEMenu::create();
    if (!menu) return nullptr;
    menu->addItem(item);
    menu->setPosition(position);
    parent->addChild(menu, z);
    return menu;
}

fw::MenuItem* shadeItem(fw::MenuFn activated) {
    fw::Sprite* shade = file(kShadePicture);
    if (!shade) return nullptr;
    const fw::Size picture = shade->getContentSize();
    // A picture of width 0 is left unscaled, since the division would have no usable result.
    if (picture.width > 0) shade->setScaleX(float(grid::kScreenWidth) / picture.width);
    fw::MenuItem* item = fw::MenuItem::create(shade, nullptr, nullptr, std::move(activated));
    // The size was read before the stretch, so the width is replaced by the screen's while the
    // height, which is not scaled, is kept.
    if (item) item->setContentSize(fw::Size(float(grid::kScreenWidth), picture.height));
    return item;
}

fw::Sprite* addPicture(fw::Node* parent, fw::Sprite* sprite, const fw::Vec2& position, int z, int tag) {
    if (!parent || !sprite) return nullptr;
    sprite->setPosition(position);
    if (tag == -1)
        parent->addChild(sprite, z);
    else
        parent->addChild(sprite, z, tag);
    return sprite;
}

}  // namespace ui
