/*
 * Builds the how-to-play screen as a scene of its own and leads back to the start screen. scene()
 * wraps a layer made by create(), and the back button and the Back key both end in menuFun, which
 * swaps the scene over 0.8 seconds.
 */
#include "screens/HelpLayer.h"

#include <new>

#include "bridge/AAABridge.h"
#include "fw/Director.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"

HelpLayer* HelpLayer::create() {
    HelpLayer* layer = new (std::nothrow) HelpLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // A layer whose init failed was never autoreleased, so it has to be deleted here; after a
    // failed allocation this deletes null, which does nothing.
    delete layer;
    return nullptr;
}

fw::Scene* HelpLayer::scene() {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    // A screen that cannot be built is not shown: its caller stays where it is.
    HelpLayer* layer = create();
    if (!layer) return nullptr;
    s->addChild(layer);
    return s;
}

bool HelpLayer::init() {
    if (!fw::Layer::init()) return false;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();

    ui::addPicture(this, ui::frame("bubblewelcomebg.png"), fw::Vec2(240, 400), 0);
    // Without this picture init fails and scene() returns null, while a missing background goes
    // unchecked.
    if (!ui::addPicture(this, ui::frame("bubblehowtoplay.png"), fw::Vec2(visible.width / 2, visible.height / 2 + 50),
                        2))
        return false;

    fw::MenuItem* back = ui::frameItem("bubblebackbtn1.png", "bubblebackbtn2.png", this, &HelpLayer::menuFun);
    if (!back) return false;
    back->setScale(1.5f);
    back->setDefaultFocus(true);
    if (!ui::addMenu(this, back, fw::Vec2(240, 105), 13)) return false;

    AAABridge::showBanner();
    AAABridge::resetBannerPosition(2);
    setKeypadEnabled(true);
    return true;
}

void HelpLayer::menuFun(fw::Ref*) {
    playButtonSound();
    // If no start scene can be made, the press only clicks and this screen stays.
    if (fw::Scene* next = StartLayer::scene()) fw::Director::instance().replaceScene(next, 0.8f);
}

void HelpLayer::onBackKey() { menuFun(this); }
