// What helps the player read the game, on top of its rules: the aiming guide while a finger (or the
// keyboard) aims, the warning before the field moves down, and the points floating up from each landing.
// None of it changes the field, the timers or the score; it only reads them.
#include <algorithm>

#include "fw/Director.h"
#include "screens/ControlLayer.h"
#include "screens/GameScene.h"
#include "widgets/AimGuide.h"
#include "widgets/DescentWarning.h"
#include "widgets/FirePop.h"
#include "widgets/ScorePopups.h"

namespace {
constexpr float kHighestFiringY = 1230.f;  // a touch ending above this never fires
constexpr float kFireStripHeight = 115.f;  // the cannon's strip above the fire line
}  // namespace

void GameScene::initFeedback() {
    if ((m_descentWarning = DescentWarning::create()))
        addChild(m_descentWarning, kDescentWarningDepth, kDescentWarningTag);
    if ((m_aimGuide = AimGuide::create())) addChild(m_aimGuide, kAimGuideDepth, kAimGuideTag);
    if ((m_scorePopups = ScorePopups::create())) addChild(m_scorePopups, kScorePopupsDepth, kScorePopupsTag);
    schedule(&GameScene::updateFeedback, 0.f);
}

void GameScene::updateFeedback(float dt) {
    m_keyGuideSeconds = std::max(0.f, m_keyGuideSeconds - dt);
    refreshAimGuide();
    refreshDescentWarning();
}

bool GameScene::inFireZone(const fw::Vec2& p) const {
    return !(p.y < float(m_fireLineY) + kFireStripHeight) && !(p.y > kHighestFiringY);
}

bool GameScene::pausePanelUp() const {
    return m_controlLayer && m_controlLayer->getChildByTag(ControlLayer::kPanelTag);
}

bool GameScene::aimPoint(fw::Vec2& point) const {
    if (m_flying || m_gameOver || !m_curReady || pausePanelUp()) return false;
    if (m_aimTouchDown) {
        point = m_aimTouchAt;
        return inFireZone(point);
    }
    // While Left or Right turns the cannon, and for a while after a key or stick aim, the guide shows
    // where Space would send the bubble.
    const fw::Director& director = fw::Director::instance();
    const bool turning = director.isKeyDown(fw::Key::Left) || director.isKeyDown(fw::Key::Right);
    // A touch or a click anywhere ends the keys' turn (the key focus hears of every one).
    const bool lingering = m_keyGuideSeconds > 0 && director.keyFocus().keysInUse();
    const bool keyAiming = (turning && isScheduled(&GameScene::keyAim)) || lingering;
    if (!m_cannon || !keyAiming) return false;
    point = keyFirePoint(m_cannon->getRotation());
    return inFireZone(point);
}

const AimPath* GameScene::shownAim() const {
    return m_aimGuide && m_aimGuide->isVisible() ? &m_aimGuide->path() : nullptr;
}

void GameScene::refreshAimGuide() {
    if (!m_aimGuide) return;
    fw::Vec2 towards;
    if (!aimPoint(towards)) {
        m_aimGuide->hideGuide();
        return;
    }
    // The flight the shot would make if the finger lifted now: from where the ready bubble is, towards
    // the finger, over the field as it stands, with the same rules the shot uses.
    std::vector<fw::Vec2> positions;
    std::vector<RowCol> cells;
    positions.reserve(m_liveBubbles.size());
    cells.reserve(m_liveBubbles.size());
    for (const Bubble* b : m_liveBubbles) {
        positions.push_back(b->getPosition());
        cells.emplace_back(b->getRowIndex(), b->getColumnIndex());
    }
    const fw::Vec2 from = m_curReady->getPosition();
    traceAim(from, unitDirection(from, towards), positions, cells, fieldGrid(), getHighCol(), m_aimGuide->path());
    if (m_aimGuide->path().stops)
        m_aimGuide->showPath();
    else
        m_aimGuide->hideGuide();
}

double GameScene::nextAdvanceIn() const { return secondsUntilFiring(&GameScene::updateBubble); }

bool GameScene::nextAdvanceMovesField() const { return !m_gameOver && !m_flying && m_advanceState != 1; }

void GameScene::refreshDescentWarning() {
    if (m_controlLayer) m_controlLayer->showTimeToDrop(DescentWarning::meterFill(nextAdvanceIn(), kAdvanceInterval));
    if (!m_descentWarning) return;
    // The pause panel takes the warning away as it opens (the countdown stands still under it) and gives
    // it back when play resumes.
    const double left = nextAdvanceIn();
    if (pausePanelUp() || !DescentWarning::shownFor(left, nextAdvanceMovesField())) {
        m_descentWarning->hideWarning();
        return;
    }
    const fw::Node* ceiling = getChildByTag(kCeilingTag);
    m_descentWarning->showCountdown(
        left, ceiling ? ceiling->getPosition() : fw::Vec2(grid::kScreenWidth / 2.f, grid::kScreenHeight));
}

void GameScene::showLandingPoints(int points) {
    if (!m_scorePopups || !m_curReady || points <= 0) return;
    const fw::Vec2 at = m_curReady->getPosition();
    m_scorePopups->showPoints(points, at);
    m_scorePopups->showCombo(m_combo, at);
}
