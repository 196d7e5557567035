// One page of the theme selection: the theme's picture and, while the theme is still closed, its lock.
#pragma once

#include "fw/Node.h"
#include "fw/Sprite.h"

class CCSubjectItem : public fw::Node {
public:
    static constexpr int kLockDepth = 10;

    // A plain node with nothing in it yet; initSubjectIdx fills it.
    static CCSubjectItem* create();
    // Fills the page for theme 1, 2 or 3; false when the theme's picture is missing.
    bool initSubjectIdx(int theme);
    // "maxlevelpop", written as 1 when it holds 0.
    int getMaxLevel();

    fw::Sprite* m_mapPicture = nullptr;  // child

protected:
    CCSubjectItem() = default;
};
