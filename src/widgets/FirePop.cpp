/*
 * Builds the cannon as a sprite with its picture in a tagged child, which firing looks up by that
 * tag to animate it apart from the cannon's own node.
 */
#include "widgets/FirePop.h"

#include <new>

#include "fw/Actions.h"

FirePop* FirePop::create() {
    FirePop* f = new (std::nothrow) FirePop();
    if (f && f->init()) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

bool FirePop::init() {
    if (!fw::Sprite::init()) return false;
    fw::Sprite* picture = fw::Sprite::createWithSpriteFrameName("cannon.png");
    if (!picture) return false;
    picture->setPosition(0, 0);
    addChild(picture, 1, kPictureTag);
    return true;
}

void FirePop::firePopFun() {
    fw::Node* picture = getChildByTag(kPictureTag);
    if (!picture) return;
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i) names.push_back("shooter" + std::to_string(i) + ".png");
    // Without an animation no action is run, and the picture keeps its present frame.
    if (fw::Animate* animation = fw::Animate::createWithFrameNames(names, 0.1f)) picture->runAction(animation);
}
