/*
 * Builds one theme page in two steps: create gives an empty node, then initSubjectIdx adds the
 * picture and, depending on the highest level reached, a lock over it. When the picture is missing
 * it returns before any child is added.
 */
#include "menus/CCSubjectItem.h"

#include <cstdio>
#include <new>

#include "progress/AFEUserDefaultManager.h"
#include "widgets/AFEMenu.h"

CCSubjectItem* CCSubjectItem::create() {
    CCSubjectItem* item = new (std::nothrow) CCSubjectItem();
    if (item && item->init()) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

int CCSubjectItem::getMaxLevel() { return AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxLevel(); }

bool CCSubjectItem::initSubjectIdx(int theme) {
    char name[32];
    std::snprintf(name, sizeof name, "selectmap%d.png", theme);
    m_mapPicture = ui::frame(name);
    if (!m_mapPicture) return false;
    // The node takes the picture's size, so with its anchor at the middle, setPosition places the
    // centre of the picture.
    setContentSize(m_mapPicture->getContentSize());
    m_mapPicture->setAnchorPoint(fw::Vec2(0, 0));
    m_mapPicture->setPosition(0, 0);
    addChild(m_mapPicture, 0);
    setAnchorPoint(fw::Vec2(0.5f, 0.5f));

    // Theme 2 shows its lock while the max level is at most 49, theme 3 while it is at most 74.
    const int m = getMaxLevel();
    const char* lock = nullptr;
    if (theme == 2 && m <= 49) lock = "selectmap2_lock.png";
    if (theme == 3 && m <= 74) lock = "selectmap3_lock.png";
    if (lock) ui::addPicture(this, ui::frame(lock), fw::Vec2(175, 190), kLockDepth);
    return true;
}
