/*
 * Builds the panel shown after a lost level and routes its buttons. The level number and score are
 * stored first, and init then lays out the pictures, numbers and menus from them. Home and Replay
 * replace the whole scene, while More keeps the overlay and works on m_moreGames. That pointer
 * stays set from the page's opening until its slide away has ended, so it decides whether a press
 * opens or closes the page. Closing runs from slideMoreGamesAway to removeShowMoreGames, which
 * drops the page and the pointer.
 */
#include "screens/LevelFailedLayer.h"

#include <new>

#include "bridge/AAABridge.h"
#include "fw/Actions.h"
#include "fw/Director.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/GameScene.h"
#include "screens/LayerMoreGames.h"
#include "screens/LevelExit.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/AFENumber.h"

namespace {
// Both the start of the slide in and the end of the slide away, so the page leaves the way it
// came.
const fw::Vec2 kMorePageHidden(0, -800);
// The overlay's panel (beside the shade over the play scene).
const char* const kPanel = "gameoverbg.png";
}  // namespace

std::vector<std::string> LevelFailedLayer::pictures() { return {ui::kShadePicture, kPanel}; }

LevelFailedLayer* LevelFailedLayer::create(int levelNumber, int score) {
    LevelFailedLayer* layer = new (std::nothrow) LevelFailedLayer();
    if (!layer) return nullptr;
    // Level and score must be set before init, which reads them to build the two numbers.
    layer->m_levelnumber = levelNumber;
    layer->m_score = score;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

fw::Scene* LevelFailedLayer::scene(int levelNumber, int score) {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    if (LevelFailedLayer* layer = create(levelNumber, score)) s->addChild(layer);
    return s;
}

bool LevelFailedLayer::init() {
    if (!fw::Layer::init()) return false;
    m_moreGames = nullptr;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const fw::Vec2 origin = director.getVisibleOrigin();

    if (fw::Menu* shade =
            ui::addMenu(this, ui::shadeItem(), fw::Vec2(visible.width / 2, visible.height / 2 + origin.y), 0))
        shade->setOpacity(150);

    ui::addPicture(this, ui::frame(kPanel), fw::Vec2(240, 400), 1);
    ui::addPicture(this, ui::frame("failure.png"), fw::Vec2(233, 472), 2);
    // Why: the only way a level is lost is a bubble below the line.
    ui::addPicture(this, ui::frame("failreason.png"), fw::Vec2(240, 434), 4);
    ui::addPicture(this, ui::frame("gameoverlevel.png"), fw::Vec2(192, 398), 3);
    ui::addPicture(this, ui::frame("gameoverscore.png"), fw::Vec2(192, 352), 3);

    if (AFENumber3* level = AFENumber3::create(m_levelnumber, 24)) {
        level->setPosition(256, 377);
        addChild(level, 16, 16);
    }
    if (AFENumber3* score = AFENumber3::create(m_score, 24)) {
        score->setPosition(256, 331);
        addChild(score, 16, kScoreTag);
    }

    // More opens the host's promotions: only a phone host has them; without it home and replay close up.
    const bool more = AAABridge::offersHostPages();
    // With More, the buttons stand at 144, 232 and 321; without it, at 188 and 277. The spacing is
    // about 89 either way and both rows centre on 232.5.
    m_homeMenu = ui::addMenu(this, ui::frameItem("homebtn1.png", "homebtn2.png", this, &LevelFailedLayer::mainMenuFun),
                             fw::Vec2(more ? 144 : 188, kButtonsY), 6, 6);
    fw::MenuItem* replay = ui::frameItem("returnbtn1.png", "returnbtn2.png", this, &LevelFailedLayer::restartFun);
    m_replayMenu = ui::addMenu(this, replay, fw::Vec2(more ? 321 : 277, kButtonsY), 7, 7);
    if (m_replayMenu) replay->setDefaultFocus(true);  // the keys start on Replay
    if (more)
        m_moreMenu =
            ui::addMenu(this, ui::frameItem("morebtn1.png", "morebtn2.png", this, &LevelFailedLayer::gotoLevelSelect),
                        fw::Vec2(232, kButtonsY), 8, 8);

    AAABridge::showOfferWall();
    AAABridge::showBanner();
    return true;
}

void LevelFailedLayer::onEnter() {
    fw::Layer::onEnter();
    saveHighCol(0);
}

void LevelFailedLayer::saveHighCol(int value) { writeStoredInt("highcol", value); }

void LevelFailedLayer::mainMenuFun(fw::Ref*) {
    playButtonSound();
    // Where Home leads depends on the exit set for the level, such as the one
    // MyLevelsLayer::playLevel sets; the title screen is the fallback when there is none.
    fw::Node* next = levelexit::sceneAfter(m_levelnumber);
    if (!next) next = StartLayer::scene();
    if (next) fw::Director::instance().replaceScene(next, 0.8f);
}

void LevelFailedLayer::restartFun(fw::Ref*) {
    playButtonSound();
    // If the new play scene cannot be built, nothing is replaced and the overlay stays up.
    if (GameScene* next = GameScene::create(m_levelnumber)) fw::Director::instance().replaceScene(next, 0.8f);
}

void LevelFailedLayer::gotoLevelSelect(fw::Ref*) {
    playButtonSound();
    if (!AAABridge::offersHostPages()) return;
    // The pointer is still set while the page slides away, so a press during the slide restarts it
    // instead of opening a second page.
    if (m_moreGames) {
        slideMoreGamesAway();  // the click above is the press's one sound
        return;
    }
    LayerMoreGames* page = LayerMoreGames::create(LayerMoreGames::kFromLevelFailed);
    if (!page) return;
    m_moreGames = page;
    // Home and replay work with the page up, and More closes it again.
    page->slideIn(this, kMorePageHidden, kMorePageDepth, {m_homeMenu, m_replayMenu, m_moreMenu});
    AAABridge::resetBannerPosition(2);
}

void LevelFailedLayer::closeShowMoreGames() {
    if (!m_moreGames) return;
    slideMoreGamesAway();
    playButtonSound();
}

void LevelFailedLayer::slideMoreGamesAway() {
    if (!m_moreGames) return;
    m_moreGames->slideAway(kMorePageHidden, fw::CallFuncN::create(this, &LevelFailedLayer::removeShowMoreGames));
}

void LevelFailedLayer::removeShowMoreGames(fw::Node*) {
    // A restarted slide may bring more than one callback; the first clears the pointer and a later
    // one stops here.
    if (!m_moreGames) return;
    m_moreGames->removeFromParentAndCleanup(true);
    m_moreGames = nullptr;
    AAABridge::resetBannerPosition(5);
}
