#include "menus/CCSubjectItem.h"

#include <cstdio>
#include <new>

#include "progress/AFEUserDefaultManager.h"
#include "rules/Themes.h"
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
    const themes::Theme* row = themes::theme(theme);
    m_mapPicture = row ? ui::frame(row->page) : nullptr;
    if (!m_mapPicture) return false;
    setContentSize(m_mapPicture->getContentSize());
    m_mapPicture->setAnchorPoint(fw::Vec2(0, 0));
    m_mapPicture->setPosition(0, 0);
    addChild(m_mapPicture, 0);
    setAnchorPoint(fw::Vec2(0.5f, 0.5f));

    // A theme with a lock picture shows it while the max level is below the theme's last level (theme 2
    // while it is at most 49, theme 3 while it is at most 74).
    if (row->lock[0] != '\0' && getMaxLevel() < row->last)
        ui::addPicture(this, ui::frame(row->lock), fw::Vec2(175, 190), kLockDepth);
    return true;
}
