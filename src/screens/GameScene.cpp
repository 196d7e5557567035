// The play scene: construction and the build, the level layout, music, the clock, touches, the Back key
// and the per-frame step with the landing sequence.
#include "screens/GameScene.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "bridge/AAABridge.h"
#include "fw/Audio.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/Menu.h"
#include "fw/Platform.h"
#include "fw/Sprite.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Levels.h"
#include "rules/Themes.h"
#include "screens/ControlLayer.h"
#include "screens/GameDump.h"
#include "screens/LevelCompleteLayer.h"
#include "screens/LevelExit.h"
#include "screens/LevelFailedLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/AFENumber.h"
#include "widgets/FirePop.h"

using grid::kScreenHeight;
using grid::kScreenWidth;

GameScene::GameScene() {
    registerGameDump();
    // The next-colour rule draws from the C library's generator, seeded with the wall clock's seconds.
    const fw::Clock* clock = fw::platform().clock.get();
    // Each new scene seeds again; without a clock the seed comes from 0 and the draws repeat from
    // scene to scene.
    std::srand(fw::seedFromWallSeconds(clock ? clock->wallSeconds() : 0.0));
}

GameScene::~GameScene() = default;

GameScene* GameScene::create(int level) {
    if (!levels::hasLayout(level)) {
        fw::warn("GameScene: no layout for level %d (levels 1 to %d), no play scene", level, levels::builtinCount());
        return nullptr;
    }
    GameScene* scene = new (std::nothrow) GameScene();
    if (!scene) return nullptr;
    // Must be set before init(), which picks the background, the music and the layout by it.
    scene->levelNumber = level;
    if (!scene->init()) {
        fw::warn("GameScene: the play scene of level %d could not be built", level);
        // Deleted directly because the scene is not in the autorelease pool yet; after
        // autorelease() the pool would release it as well.
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// ----- the build

namespace {
// Null when the sprite cannot be made; the callers test for it and build the scene without that
// picture.
fw::Sprite* decoration(const char* frame, float x, float y) {
    fw::Sprite* s = fw::Sprite::createWithSpriteFrameName(frame);
    if (s) s->setPosition(x, y);
    return s;
}
}  // namespace

const char* GameScene::backgroundOf(int level) {
    const themes::Theme* theme = themes::theme(themes::themeOfLevel(level));
    return theme ? theme->background : nullptr;
}

std::vector<std::string> GameScene::pictures(int level) {
    std::vector<std::string> names;
    if (const char* background = backgroundOf(level)) names.push_back(background);
    names.push_back(kFrame);
    return names;
}

// The overlays one tap away (the pause page) or at the end of the level.
std::vector<std::string> GameScene::overlayPictures() {
    std::vector<std::string> names = PauseLayer::pictures();
    for (const auto& more : {LevelCompleteLayer::pictures(), LevelFailedLayer::pictures()})
        names.insert(names.end(), more.begin(), more.end());
    return names;
}

bool GameScene::init() {
    fw::Director& director = fw::Director::instance();
    _visibleOrigin = director.getVisibleOrigin();
    // Starts the stored value afresh for this level. updateBubble adds kAdvanceStep to it with
    // each move of the field, and both ends of the level set it to 0.
    saveHighCol(int(_visibleOrigin.y));
    m_fireLineY = int(_visibleOrigin.y + 100);

    if (!fw::Layer::init()) return false;

    // A level without a theme goes on with no background, but a background that is named and
    // cannot be made fails the whole build.
    if (const char* background = backgroundOf(levelNumber)) {
        fw::Sprite* bg = fw::Sprite::createWithSpriteFrameName(background);
        if (!bg) return false;
        bg->setAnchorPoint(fw::Vec2(0, 0));
        bg->setPosition(_visibleOrigin);
        addChild(bg);
    }

    bgsnd();

    m_controlLayer = ControlLayer::create(levelNumber);
    if (m_controlLayer) addChild(m_controlLayer, kControlDepth, kControlTag);

    const float numberY = float(kScreenHeight - 33);
    m_scoreLabel = AFENumber4::create(0, 30);
    if (m_scoreLabel) {
        m_scoreLabel->setScale(0.6f);
        m_scoreLabel->setPosition(242, numberY);
        addChild(m_scoreLabel, kNumberDepth, kNumberTag);
    }
    m_levelLabel = AFENumber4::create(1, 30);
    if (m_levelLabel) {
        m_levelLabel->setScale(0.6f);
        m_levelLabel->setNumberWithAnimation(levelNumber);
        m_levelLabel->setPosition(82, numberY);
        // A player's level has no number of its own to show.
        m_levelLabel->setVisible(levels::isBuiltin(levelNumber));
        // Both labels carry kNumberTag, so a lookup by tag cannot tell them apart; use
        // m_scoreLabel and m_levelLabel.
        addChild(m_levelLabel, kNumberDepth, kNumberTag);
    }

    // Two invisible swap buttons, over the waiting bubble and over the ready bubble.
    const fw::Vec2 swapAt[2] = {fw::Vec2(376, 129), fw::Vec2(240, _visibleOrigin.y + 115)};
    for (const fw::Vec2& at : swapAt) {
        fw::MenuItem* item = ui::frameItem("bubble_0.png", "bubble_0.png", this, &GameScene::changeBubble);
        if (!item) return false;
        item->setOpacity(0);
        if (!ui::addMenu(this, item, at, kSwapDepth, kSwapTag)) return false;
    }

    if (fw::Sprite* s = decoration(kFrame, 240, 400)) addChild(s, 4);
    fw::Sprite* scoreBg = fw::Sprite::createWithSpriteFrameName("scorebg2.png");
    // Half the picture's height below the top of the screen, so a centred bar touches the top
    // edge: a height of 60 puts its centre 30 below. The level sign shares this line, and without
    // the bar picture it is the top edge itself.
    const float barY = float(kScreenHeight) - (scoreBg ? scoreBg->getContentSize().height / 2 : 0.f);
    if (scoreBg) {
        scoreBg->setPosition(200, barY);
        addChild(scoreBg, 4);
    }
    if (fw::Sprite* s = decoration("lv.png", 60, barY)) addChild(s, 4);

    m_cannon = FirePop::create();
    if (m_cannon) {
        m_cannon->setPosition(240, 116);
        addChild(m_cannon, 1);
    }

    // The tag is how updateBubble finds the ceiling to lower it by the same step as the bubbles.
    if (fw::Sprite* ceiling = decoration("zaw.png", kScreenWidth / 2.f, kScreenHeight + 203.f))
        addChild(ceiling, 2, kCeilingTag);

    // These three are required: if one fails, the later ones are not tried and create() returns
    // null.
    if (!initBoard() || !initReadyBubble() || !initWaitBubble()) return false;
    fw::warmPictures(overlayPictures());

    setEnable();
    setKeypadEnabled(true);
    setKeyboardEnabled(true);

    schedule(&GameScene::updateBubble, kAdvanceInterval);
    schedule(&GameScene::appearLine, 0.5f);
    // isFail takes itself off the schedule once it finds a loss. After a win it keeps running, but
    // over an empty live list it finds nothing.
    schedule(&GameScene::isFail, 0.2f);
    initFeedback();  // its per-frame timer runs after the three above

    AAABridge::showBanner();
    AAABridge::resetBannerPosition(5);
    return true;
}

// Kind 0 in the layout means an empty cell. Rows past grid::kRows are not placed, though
// m_rowCount keeps the layout's full count. A layout with no rows returns false, which fails the
// build.
bool GameScene::initBoard() {
    fw::log("this->levelNumber: %d", levelNumber);
    m_rowCount = levels::levelRowCount(levelNumber);
    m_colCount = grid::kCols;
    for (int r = 0; r < m_rowCount && r < grid::kRows; ++r) {
        for (int c = 0; c < m_colCount; ++c) {
            const int kind = levels::levelCell(levelNumber, r, c);
            if (kind == 0) {
                m_board[r][c] = nullptr;
                continue;
            }
            if (!placeBubble(r, c, kind)) break;  // the rest of this row stays empty
        }
    }
    return m_rowCount > 0;
}

Bubble* GameScene::addBubble(int kind) { return Bubble::createWithKind(kind); }

// The new bubble is recorded as a child of the layer, in m_board and in m_liveBubbles, and it
// carries its own cell. Code that moves or removes a bubble has to keep these in step, since the
// landing rules read the board while the advance, the warning and the fail check walk the live
// list.
Bubble* GameScene::placeBubble(int r, int c, int kind) {
    Bubble* b = addBubble(kind);
    if (!b) return nullptr;
    b->setPosition(getPosByRowAndCol(r, c));
    addChild(b);
    m_board[r][c] = b;
    b->m_rowIndex = r;
    b->m_columnIndex = c;
    m_liveBubbles.push_back(b);
    return b;
}

// The leading :: picks the free function; without it the method would call itself without end.
int GameScene::getHighCol() const { return ::getHighCol(); }

void GameScene::saveHighCol(int value) { storeHighCol(value); }

// Called when the build is done and again at the end of each landing, so that the next shot can be
// aimed.
void GameScene::setEnable() {
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

void GameScene::setDisableEnable() { setTouchEnabled(false); }

void GameScene::bgsnd() {
    // With the music flag off this also silences music still playing from the screen before.
    if (!AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_musicOn) {
        fw::Audio::stopBackgroundMusic();
        return;
    }
    const themes::Theme* theme = themes::theme(themes::themeOfLevel(levelNumber));
    // A level without a theme borrows the music of theme 1, which therefore has to exist.
    const char* music = theme ? theme->music : themes::theme(1)->music;
    fw::Audio::playBackgroundMusic(music, true);
}

// Part milliseconds are cut off, not rounded: 12.3456789 s becomes 12345679 microseconds, then 12
// s and 345679, which gives 12345. Without a clock the result is 0.
float GameScene::millisecondNow() const {
    const fw::Clock* clock = fw::platform().clock.get();
    const double seconds = clock ? clock->monotonicSeconds() : 0.0;
    // Whole seconds and whole microseconds, as a real clock reports them.
    const long long micros = std::llround(seconds * 1e6);
    const long long sec = micros / 1000000, usec = micros % 1000000;
    return float(sec * 1000 + usec / 1000);
}

// ----- touches and the Back key

bool GameScene::onTouchBegan(fw::Touch* touch) {
    // A guard against touches that follow each other within half a second.
    const float now = millisecondNow();
    // A stamp of 0 means not set. With a guard of 500 ms, a touch at 1000 is kept as the first and
    // accepted. One at 1300 is 300 later, so it is refused and its stamp cleared. One at 1600 is
    // measured against 1000 again, passes, and becomes the new first stamp. A refused touch thus
    // does not lengthen the wait.
    if (m_firstTouchMs != 0 && m_secondTouchMs == 0)
        m_secondTouchMs = now;
    else if (m_firstTouchMs == 0 && m_secondTouchMs == 0)
        m_firstTouchMs = now;
    if (m_firstTouchMs != 0 && m_secondTouchMs != 0) {
        if (m_secondTouchMs - m_firstTouchMs < kTouchGuardMs) {
            m_secondTouchMs = 0;
            return false;
        }
        m_firstTouchMs = m_secondTouchMs;
        m_secondTouchMs = 0;
    }
    m_aimTouchDown = true;
    m_aimTouchAt = touch->getLocation();
    refreshAimGuide();
    return true;
}

void GameScene::onTouchMoved(fw::Touch* touch) {
    const fw::Vec2 p = touch->getLocation();
    changeFirePop(p.x, p.y);
    m_aimTouchAt = p;
    refreshAimGuide();
}

void GameScene::onTouchEnded(fw::Touch* touch) {
    const fw::Vec2 p = touch->getLocation();
    // The guide shows while a claimed touch is down, so the flag has to drop before the refresh.
    m_aimTouchDown = false;
    refreshAimGuide();
    // Set ahead of the returns below, so even a touch that ends in the cannon's strip puts off the
    // advance: updateBubble answers state 1 by setting 2 and leaving the field where it is.
    m_advanceState = 1;
    fw::log("-----pos.y: %f", double(p.y));
    if (m_gameOver) return;
    if (!inFireZone(p)) return;  // the cannon's strip never fires
    fireAt(p);
}

// Unlike a lifted finger, a cancelled touch neither fires nor puts off the advance.
void GameScene::onTouchCancelled(fw::Touch*) {
    m_aimTouchDown = false;
    refreshAimGuide();
}

void GameScene::onBackKey() {
    playButtonSound();
    if (levelexit::backLeavesAtOnce(levelNumber)) {
        fw::Director& director = fw::Director::instance();
        if (director.isPaused()) director.resume();  // from the pause panel too
        if (fw::Node* next = levelexit::sceneAfter(levelNumber)) {
            // Stops this scene's timers for the 0.8 s of the change, so that no advance or fail
            // check runs under it. This happens only once the next scene exists; otherwise the
            // level plays on.
            pauseSchedulerAndActions();
            director.replaceScene(next, 0.8f);
        }
        return;
    }
    if (!m_gameOver && m_controlLayer) m_controlLayer->backPauseCallback();
}

// ----- the per-frame step

void GameScene::update(float) {
    if (!m_flying || !m_curReady) return;
    fw::Vec2 p = m_curReady->getPosition();
    // The step works on a local copy of the position, which is written back before isCollision()
    // runs, so the collision is tested at the new place.
    stepFlight(p, m_direction);  // the wall bounce (isCollisionWithBorder) and the move
    m_curReady->setPosition(p);
    if (isCollision()) land();
    // Checked after the landing, so the shot that clears the last bubble wins in the same frame.
    // The m_gameOver test keeps the win from being started twice or after a loss.
    if (m_liveBubbles.empty() && !m_gameOver) levelCompleteFun();
}

// The order matters. The shot is snapped into its cell before matches are sought, and the fall
// check follows the burst because the burst is what cuts bubbles loose. The ready bubble is
// replaced only after the clearing has used it.
void GameScene::land() {
    const int scoreBefore = m_score;
    m_direction = fw::Vec2(0, 0);
    adjustBubblePosition();
    execClearBubble(m_curReady);
    FallBubble(checkFallBubble());
    // Burst and fall are shown as one sum: a score going from 120 to 180 shows 60.
    showLandingPoints(m_score - scoreBefore);
    unscheduleUpdate();
    m_flying = false;
    changeWaitToReady();
    setEnable();
}

// ----- helpers

FieldGrid GameScene::fieldGrid() const {
    // Builds a fresh copy on each call, so later changes to m_board do not show in a grid already
    // taken.
    FieldGrid field;
    for (int r = 0; r < grid::kRows; ++r)
        for (int c = 0; c < grid::kCols; ++c)
            if (const Bubble* b = m_board[r][c]) field.set(r, c, b->getBubbleColor());
    return field;
}

// Compares addresses only and never reads through b, at the cost of a walk over the list.
bool GameScene::isLive(const Bubble* b) const {
    for (const Bubble* live : m_liveBubbles)
        if (live == b) return true;
    return false;
}

void GameScene::removeLive(Bubble* b) {
    for (auto it = m_liveBubbles.begin(); it != m_liveBubbles.end(); ++it) {
        if (*it == b) {
            // Erasing keeps the rest in order of arrival. The iterator is invalid afterwards,
            // hence the return at once; a bubble not in the list changes nothing.
            m_liveBubbles.erase(it);
            return;
        }
    }
}

// The same point as the second swap button in init(); move them together or the button no longer
// covers the ready bubble.
fw::Vec2 GameScene::readyHome() const { return fw::Vec2(240.f, 115.f + _visibleOrigin.y); }
fw::Vec2 GameScene::waitHome() const { return fw::Vec2(_visibleOrigin.x + 376.f, _visibleOrigin.y + 129.f); }
