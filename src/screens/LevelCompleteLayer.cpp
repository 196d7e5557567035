#include "screens/LevelCompleteLayer.h"

#include <cstdio>
#include <new>
#include <string>

#include "bridge/AAABridge.h"
#include "fw/Actions.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/Particles.h"
#include "fw/Store.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/GameSettings.h"
#include "rules/Levels.h"
#include "rules/StarRules.h"
#include "screens/GameScene.h"
#include "screens/LevelExit.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/AFENumber.h"

namespace {

// The overlay's panel (beside the shade over the play scene).
const char* const kPanel = "gameoverbg.png";

// True when the overlay sits in a play scene, which already clicks on every Back key.
bool inPlayScene(const fw::Node* node) {
    for (const fw::Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (dynamic_cast<const GameScene*>(n)) return true;
    return false;
}

}  // namespace

LevelCompleteLayer* LevelCompleteLayer::create(int shotCount, int levelNumber, int score) {
    LevelCompleteLayer* layer = new (std::nothrow) LevelCompleteLayer();
    if (!layer) return nullptr;
    layer->m_shotCount = shotCount;
    layer->m_levelnumber = levelNumber;
    layer->m_score = score;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::vector<std::string> LevelCompleteLayer::pictures() { return {ui::kShadePicture, kPanel}; }

bool LevelCompleteLayer::init() {
    if (!fw::Layer::init()) return false;
    const fw::Size visible = fw::Director::instance().getVisibleSize();
    const float w = visible.width, h = visible.height;

    // The shade dims the play scene and takes the touches that would reach it.
    if (fw::Menu* shade = ui::addMenu(this, ui::shadeItem(), fw::Vec2(w / 2, h / 2 + 160), 0)) shade->setOpacity(150);

    ui::addPicture(this, ui::frame(kPanel), fw::Vec2(240, 400), 2);
    ui::addPicture(this, ui::frame("completed.png"), fw::Vec2(233, 472), 3);
    ui::addPicture(this, ui::frame("gameoverlevel.png"), fw::Vec2(182, 411), 4);
    ui::addPicture(this, ui::frame("gameoverscore.png"), fw::Vec2(182, 365), 4);

    ui::addMenu(this, ui::frameItem("homebtn1.png", "homebtn2.png", this, &LevelCompleteLayer::mainMenuFun),
                fw::Vec2(144, 283), 6, 6);
    ui::addMenu(this, ui::frameItem("returnbtn1.png", "returnbtn2.png", this, &LevelCompleteLayer::restartFun),
                fw::Vec2(232, 283), 7, 7);
    fw::MenuItem* next =
        ui::frameItem("continuebtn1.png", "continuebtn2.png", this, &LevelCompleteLayer::levelSelectFun);
    if (ui::addMenu(this, next, fw::Vec2(321, 283), 8, 8)) next->setDefaultFocus(true);  // the keys start here

    m_scoreNumber = AFENumber3::create(0, 25);
    if (m_scoreNumber) {
        m_scoreNumber->setPosition(241, 345);
        addChild(m_scoreNumber, 9, 9);
        m_scoreNumber->setNumberWithAnimation(m_score);
    }
    if (AFENumber3* level = AFENumber3::create(m_levelnumber, 25)) {
        level->setPosition(241, 390);
        level->setVisible(levels::isBuiltin(m_levelnumber));  // a player's level has no number to show
        addChild(level, 9, 9);
    }

    addStarHints();

    for (const char* file : {"par/wingame1.plist", "par/wingame2.plist", "par/wingame3.plist"}) {
        if (fw::ParticleSystem* effect = fw::ParticleSystem::create(file)) {
            effect->setPosition(w / 2, 800);
            addChild(effect, 120, 120);
        }
    }

    schedule(&LevelCompleteLayer::doSomething, kSaveDelay);
    AAABridge::showBanner();
    AAABridge::showOfferWall();
    setKeypadEnabled(true);
    return true;
}

// The whole win is stored as the overlay arrives, in one flush: leaving at once (Back, closing the
// window, the phone ending the app) loses none of it. The animation later only shows what is stored.
void LevelCompleteLayer::onEnter() {
    fw::Layer::onEnter();
    keepStoredInt("highcol", 0);
    setXinXinNumber();
    if (m_score > getLevelScore()) saveLevelScore(m_score);
    // Only a built-in level unlocks the next one.
    if (levels::isBuiltin(m_levelnumber) && getMaxLevel() < m_levelnumber + 1) saveLevel(m_levelnumber + 1);
    fw::Store::instance().flush();
}

// ----- the store

int LevelCompleteLayer::getLevelScore() { return readStoredScore(levels::scoreKey(m_levelnumber)); }
void LevelCompleteLayer::saveLevelScore(int score) { keepStoredInt(levels::scoreKey(m_levelnumber), score); }
int LevelCompleteLayer::getMaxLevel() { return AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxLevel(); }
void LevelCompleteLayer::saveLevel(int level) { keepStoredInt("maxlevelpop", level); }
int LevelCompleteLayer::getXinXinNumber() { return readStoredStars(levels::starsKey(m_levelnumber)); }
void LevelCompleteLayer::saveXinXinLevelNumber(int stars) {
    if (stars > getXinXinNumber()) keepStoredInt(levels::starsKey(m_levelnumber), stars);
}
void LevelCompleteLayer::saveHighCol(int value) { writeStoredInt("highcol", value); }

void LevelCompleteLayer::setXinXinNumber() {
    const int awarded = stars::starsForShots(m_levelnumber, m_shotCount);
    if (awarded == 0) return;  // past the last level: one star shown, none stored
    m_xinxinnumber = awarded;
    saveXinXinLevelNumber(awarded);
}

// 2.5 s in: the stars fly in (what onEnter stored).
void LevelCompleteLayer::doSomething(float) {
    unschedule(&LevelCompleteLayer::doSomething);
    fw::log("(this->m_levelnumber: %d", m_levelnumber);
    createXinXin();
}

// ----- the stars

namespace {
// Where the three stars land (the animation's places, first to third).
const fw::Vec2 kStarPlaces[3] = {fw::Vec2(143, 562), fw::Vec2(238, 579), fw::Vec2(335, 562)};
constexpr float kShotsLineY = 222.f;  // the line under the buttons
constexpr float kShotsDigitScale = 0.6f;
constexpr int kShotsDigitSpacing = 25;
constexpr float kShotsLabelGap = 5.f;  // between a label and its number
constexpr float kShotsGap = 16.f;      // between one label's number and the next label
}  // namespace

void LevelCompleteLayer::addStarHints() {
    for (const fw::Vec2& at : kStarPlaces)
        ui::addPicture(this, ui::frame("bigstar_empty.png"), at, kSlotDepth, kSlotTag);
    if (stars::bandOfLevel(m_levelnumber) == 0) return;  // past the last level there is no star table
    struct Item {
        const char* label;
        int value, tag;
    };
    const Item items[] = {{"lcshots.png", m_shotCount - 1, kShotsTag},
                          {"lcstars3.png", stars::mostShotsForStars(m_levelnumber, 3), kNeedThreeTag},
                          {"lcstars2.png", stars::mostShotsForStars(m_levelnumber, 2), kNeedTwoTag}};
    // Each label with its number after it, the three side by side and centred under the buttons.
    fw::Sprite* labels[3];
    float widths[3], total = 2 * kShotsGap;
    for (int i = 0; i < 3; ++i) {
        labels[i] = ui::frame(items[i].label);
        const float digits = float(std::to_string(items[i].value).size()) * kShotsDigitSpacing * kShotsDigitScale;
        widths[i] = (labels[i] ? labels[i]->getContentSize().width + kShotsLabelGap : 0.f) + digits;
        total += widths[i];
    }
    float x = 240.f - total / 2;
    for (int i = 0; i < 3; ++i) {
        addShotNumber(labels[i], x, items[i].value, items[i].tag);
        x += widths[i] + kShotsGap;
    }
}

void LevelCompleteLayer::addShotNumber(fw::Sprite* label, float x, int value, int tag) {
    float numberX = x;
    if (label) {
        label->setAnchorPoint(fw::Vec2(0, 0.5f));
        ui::addPicture(this, label, fw::Vec2(x, kShotsLineY), kShotsDepth);
        numberX += label->getContentSize().width + kShotsLabelGap;
    }
    if (AFENumber3* n = AFENumber3::create(value, kShotsDigitSpacing)) {
        n->setScale(kShotsDigitScale);
        n->setPosition(numberX, kShotsLineY - 12);
        addChild(n, kShotsDepth, tag);
    }
}

fw::Node* LevelCompleteLayer::addStar(const fw::Vec2& position, bool hidden) {
    fw::Sprite* star = ui::addPicture(this, ui::frame("bigstar.png"), position, kStarDepth, kStarTag);
    if (!star) return nullptr;
    star->setScale(gamesettings::winStarStartScale());
    if (hidden) star->setOpacity(0);
    return star;
}

void LevelCompleteLayer::createXinXin() {
    fw::Node* star = addStar(kStarPlaces[0], false);
    if (!star) {
        playSound1(nullptr);  // no picture: the sounds still follow
        return;
    }
    star->runAction(fw::Sequence::create(fw::DelayTime::create(0.1f), fw::ScaleTo::create(0.2f, 1.0f),
                                         fw::CallFuncN::create(this, &LevelCompleteLayer::playSound1)));
}

void LevelCompleteLayer::showLaterStar(int n, const fw::Vec2& position, void (LevelCompleteLayer::*next)(fw::Node*)) {
    if (m_xinxinnumber < n) return;
    fw::Node* star = addStar(position, true);
    if (!star) return;
    star->runAction(
        fw::Sequence::create({fw::DelayTime::create(0.6f), fw::CallFuncN::create(this, &LevelCompleteLayer::setXinXin),
                              fw::ScaleTo::create(0.2f, 1.0f), fw::CallFuncN::create(this, next)}));
}

void LevelCompleteLayer::playSound1(fw::Node*) {
    playSoundEffect("sound/star_1.mp3");
    showLaterStar(2, kStarPlaces[1], &LevelCompleteLayer::playSound2);
}

void LevelCompleteLayer::playSound2(fw::Node*) {
    playSoundEffect("sound/star_2.mp3");
    showLaterStar(3, kStarPlaces[2], &LevelCompleteLayer::playSound3);
}

void LevelCompleteLayer::playSound3(fw::Node*) { playSoundEffect("sound/star_3.mp3"); }

void LevelCompleteLayer::setXinXin(fw::Node* star) {
    if (star) star->setOpacity(255);
}

// ----- the buttons

void LevelCompleteLayer::leaveTo(fw::Node* scene) {
    if (scene) fw::Director::instance().replaceScene(scene, 0.8f);
}

void LevelCompleteLayer::mainMenuFun(fw::Ref*) {
    playButtonSound();
    leaveTo(homeScene());
}

fw::Node* LevelCompleteLayer::homeScene() const {
    fw::Node* next = levelexit::sceneAfter(m_levelnumber);
    return next ? next : StartLayer::scene();
}

void LevelCompleteLayer::restartFun(fw::Ref*) {
    playButtonSound();
    leaveTo(GameScene::create(m_levelnumber));
}

// After the last level there is none to play: continue leads home through the same fade.
void LevelCompleteLayer::levelSelectFun(fw::Ref*) {
    playButtonSound();
    fw::Node* next = nullptr;
    if (stars::bandOfLevel(m_levelnumber + 1) != 0) next = GameScene::create(m_levelnumber + 1);
    leaveTo(next ? next : homeScene());
}

// The play scene beneath clicks on every Back key, so the key is heard once.
void LevelCompleteLayer::onBackKey() {
    if (levelexit::backLeavesAtOnce(m_levelnumber)) return;  // the play scene beneath leaves for the editor
    if (!inPlayScene(this)) playButtonSound();
    leaveTo(homeScene());
}
