#include "screens/LevelSelectLayer.h"

#include <cstdio>
#include <new>
#include <string>

#include "bridge/AAABridge.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Themes.h"
#include "screens/GameScene.h"
#include "screens/LayerThemeSelect.h"
#include "widgets/AFEMenu.h"
#include "widgets/AFENumber.h"
#include "widgets/AFEScrollView.h"

namespace {

std::string levelKey(const char* pattern, int level) {
    char key[32];
    std::snprintf(key, sizeof key, pattern, level);
    return key;
}

constexpr int kListTouchPriority = -99999;
// The list's backdrop and the plank of an open level.
const char* const kBackdrop = "selectmap.png";
const char* const kPlank = "bangzi.png";

}  // namespace

// ----- LevelMenu

LevelMenu* LevelMenu::create(int theme, int index, int locked, int stars) {
    LevelMenu* button = new (std::nothrow) LevelMenu();
    if (!button) return nullptr;
    button->m_biglevelnumber = theme;
    button->m_levelIndex = index;
    button->m_onclocked = locked;
    button->m_xinxinnumber = stars;
    if (button->init()) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

int LevelMenu::getLevelScore(int index) {
    return readStoredScore(levelKey("levelscore%d", LevelSelectLayer::levelOf(m_biglevelnumber, index)));
}

float LevelMenu::scoreOffsetX(int s) {
    if (s < 10) return -25;
    if (s < 100) return -30;
    if (s < 1000) return -35;
    if (s < 10000) return -42;
    return -45;
}

bool LevelMenu::init() {
    if (!fw::Sprite::init()) return false;
    fw::log("-------------m_onclocked %d", m_onclocked);
    const int i = m_levelIndex;
    if (!m_onclocked) {
        ui::addPicture(this, ui::frame(kPlank), fw::Vec2(0, 0), 0, kPlankTag);
        if (AFENumber5* number = AFENumber5::create(i, 21)) {
            number->setScale(0.75f);
            number->setPosition(i < 10 ? -182.f : -193.f, -22.f);
            addChild(number, 1, kNumberTag);
        }
    } else {
        ui::addPicture(this, ui::frame("lock.png"), fw::Vec2(-168, -2), 2);
        ui::addPicture(this, ui::frame("bangzi_lock.png"), fw::Vec2(0, 0), 0, kPlankTag);
    }

    const int s = getLevelScore(i);
    if (!m_onclocked) {
        if (AFENumber3* score = AFENumber3::create(s, 25)) {
            score->setScale(0.55f);
            score->setPosition(scoreOffsetX(s), -25.f);
            addChild(score, 3);
        }
    }

    const fw::Vec2 starPlaces[3] = {fw::Vec2(103, 25), fw::Vec2(146, 25), fw::Vec2(188, 25)};
    const int k = (m_xinxinnumber >= 1 && m_xinxinnumber <= 3) ? m_xinxinnumber : 0;
    for (int n = 0; n < k; ++n)
        ui::addPicture(this, ui::frame("starstar.png"), starPlaces[n], kStarTags[n], kStarTags[n]);
    return true;
}

// ----- LevelSelectLayer

LevelSelectLayer* LevelSelectLayer::create(int theme) {
    LevelSelectLayer* layer = new (std::nothrow) LevelSelectLayer();
    if (!layer) return nullptr;
    layer->m_biglevelnumber = theme;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

fw::Scene* LevelSelectLayer::scene(int theme) {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    // A screen that cannot be built is not shown: its caller stays where it is.
    LevelSelectLayer* layer = create(theme);
    if (!layer) return nullptr;
    s->addChild(layer);
    return s;
}

int LevelSelectLayer::getMaxLevel() { return AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxLevel(); }

int LevelSelectLayer::getXinXinNumber(int index) {
    return readStoredStars(levelKey("xinxinnumber%d", levelOf(m_biglevelnumber, index)));
}

void LevelSelectLayer::saveHighCol(int value) { writeStoredInt("highcol", value); }

int LevelSelectLayer::levelOf(int theme, int index) { return themes::levelOf(theme, index); }

bool LevelSelectLayer::isLocked(int theme, int index, int maxLevel) {
    // The first level of a later theme is always open.
    if (index == 1 && theme > 1 && theme <= themes::count()) return false;
    return maxLevel < levelOf(theme, index);
}

// The level numbers' digits are on the play scene's sheet.
std::vector<std::string> LevelSelectLayer::pictures() {
    return {kBackdrop, kPlank, digitPicture(AFENumberSingle5::kStyle, 1)};
}

bool LevelSelectLayer::init() {
    if (!fw::Layer::init()) return false;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const fw::Vec2 origin = director.getVisibleOrigin();
    const float w = visible.width, h = visible.height;
    const int t = m_biglevelnumber;

    ui::addPicture(this, ui::frame(kBackdrop), fw::Vec2(240, 400), 0);
    ui::addPicture(this, ui::frame("selectlevelbg.png"), fw::Vec2(240, 741), 10);
    if (fw::Sprite* ground = ui::frame("lan.png"))
        ui::addPicture(this, ground, fw::Vec2(240, ground->getContentSize().height / 2), 10);

    // The list reaches from its bottom (offset 0) up to the offset that shows the first button where the
    // opening scroll shows the highest level: a pull past either end is pulled back to it, and no glide
    // carries the buttons off the screen into the empty room above the first one.
    fw::Layer* container = fw::Layer::create();
    if (!container) return false;
    container->setContentSize(fw::Size(w, h - openingOffset(1)));

    fw::MenuItem* highestOpen = nullptr;
    for (int i = 1; i <= themes::levelCount(t); ++i) {
        const int m = getMaxLevel();
        const float y = float(2125 - kButtonSpacing * i) + h / 4 + origin.y;
        fw::log("this->getMaxLevel() : %d", m);
        fw::log("this->m_biglevelnumber %d", t);
        const bool locked = isLocked(t, i, m);
        if (LevelMenu* button = LevelMenu::create(t, i, locked ? 1 : 0, getXinXinNumber(i))) {
            button->setPosition(w / 2, y);
            container->addChild(button);
        }
        if (locked) continue;
        fw::MenuItem* tapArea = ui::frameItem("bangzi.png", "bangzi.png", this, &LevelSelectLayer::menuNewGameCallback);
        if (!tapArea) continue;
        tapArea->setTag(i);
        if (highestOpen) highestOpen->setDefaultFocus(false);
        highestOpen = tapArea;
        tapArea->setDefaultFocus(true);  // the keys start on the highest open level
        tapArea->setOpacity(1);          // practically invisible: it only catches the tap over the button
        ui::addListMenu(container, tapArea, fw::Vec2(w / 2, y), 2);
    }

    m_scrollView = AFEScrollView::create(fw::Size(w, h), container);
    if (!m_scrollView) return false;
    m_scrollView->setTouchEnabled(true);
    m_scrollView->setTouchPriority(kListTouchPriority);
    m_scrollView->setDelegate(this);
    m_scrollView->setPosition(0, 0);
    const int m = getMaxLevel();
    fw::log("this->getMaxLevel() : %d", m);

    // Scroll so that the highest unlocked level sits at 325 + H/4 when this theme holds it; the offset
    // is set as computed even where it lies past the end of the list.
    const themes::Theme* theme = themes::theme(t);
    const bool holdsMax = theme && m <= theme->last;
    if (holdsMax) {
        const int p = m - theme->first + 1;
        m_scrollView->setContentOffset(fw::Vec2(0, openingOffset(p)), false);
    }
    m_scrollView->setDirection(fw::ScrollDirection::Vertical);
    addChild(m_scrollView, kScrollDepth);

    ui::addMenu(this, ui::frameItem("bubblebackbtn1.png", "bubblebackbtn2.png", this, &LevelSelectLayer::backfun),
                fw::Vec2(60, 45), 13);

    AAABridge::showBanner();
    AAABridge::resetBannerPosition(2);
    setKeypadEnabled(true);
    saveHighCol(0);
    fw::warmPictures(GameScene::pictures(levelOf(t, 1)));  // every level of a theme has its background
    return true;
}

void LevelSelectLayer::onEnter() {
    fw::Layer::onEnter();
    saveHighCol(0);
}

void LevelSelectLayer::menuNewGameCallback(fw::Ref* sender) {
    playButtonSound();
    fw::Node* node = dynamic_cast<fw::Node*>(sender);
    const int i = node ? node->getTag() : 0;
    fw::log("m_Tag : %d", i);
    if (i < 1 || i > themes::levelCount(m_biglevelnumber)) return;
    if (GameScene* next = GameScene::create(levelOf(m_biglevelnumber, i))) fw::Director::instance().replaceScene(next);
}

void LevelSelectLayer::backfun(fw::Ref*) {
    playButtonSound();
    const int theme = AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_curTheme;
    if (fw::Scene* next = LayerThemeSelect::scene(theme)) fw::Director::instance().replaceScene(next, 0.8f);
}

void LevelSelectLayer::onBackKey() { backfun(this); }

void LevelSelectLayer::scrollViewDidScroll(fw::ScrollView*) {}
void LevelSelectLayer::scrollViewDidZoom(fw::ScrollView*) {}
