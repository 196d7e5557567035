// The shooter: the ready and waiting bubbles, swapping them, the next colour, aiming, firing, the flight
// with its wall bounce, stopping, snapping into the field and the landing.
#include <cstdlib>

#include "fw/Actions.h"
#include "fw/Log.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/GameScene.h"
#include "widgets/FirePop.h"

namespace {
fw::Action* jumpTo(const fw::Vec2& to, float height) {
    fw::Action* a = fw::EaseElasticOut::create(fw::JumpTo::create(rules::kHopSeconds, to, height, 1));
    a->setTag(GameScene::kJumpActionTag);
    return a;
}
}  // namespace

// ----- the two bubbles

bool GameScene::initReadyBubble() {
    m_curReady = randomBubble();
    if (!m_curReady) return false;
    playSoundEffect("sound/shoot.mp3");
    m_curReady->setPosition(grid::kScreenWidth / 2.f, 115.f);
    addChild(m_curReady, kBubbleDepth, kBubbleTag);
    return true;
}

bool GameScene::initWaitBubble() {
    Bubble* b = randomBubble();
    if (!b) return false;
    b->setPosition(376.f, 129.f);
    m_curWait = b;
    addChild(b, kBubbleDepth, kBubbleTag);
    return true;
}

void GameScene::changeWaitToReady() {
    m_curReady = m_curWait;
    if (m_curReady) m_curReady->runAction(jumpTo(readyHome(), 70.f));
    m_curWait = randomBubble();
    if (!m_curWait) {
        fw::warn("GameScene: no new waiting bubble could be made");
        return;
    }
    m_curWait->setPosition(waitHome());
    Bubble::popSmallToBig(m_curWait);
    addChild(m_curWait, kBubbleDepth, kBubbleTag);
}

void GameScene::changeBubble(fw::Ref*) {
    // No swapping while a shot flies or once the level has ended.
    if (m_flying || m_gameOver || !m_curReady || !m_curWait) return;
    playButtonSound();
    // The bubbles hop between the two slots; a hop still under way is cut short so that two quick swaps
    // leave both bubbles where they were.
    m_curReady->stopActionByTag(kJumpActionTag);
    m_curWait->stopActionByTag(kJumpActionTag);
    const fw::Vec2 readyAt = readyHome();
    const fw::Vec2 waitAt = waitHome();
    std::swap(m_curReady, m_curWait);
    m_curReady->runAction(jumpTo(readyAt, -50.f));
    m_curWait->runAction(jumpTo(waitAt, 50.f));
}

// ----- the next colour

Bubble* GameScene::randomBubble() { return addBubble(getLeftBubbleColor()); }

BUBBLE_COLOR GameScene::getLeftBubbleColor() {
    std::vector<int> kinds;
    kinds.reserve(m_liveBubbles.size());
    for (const Bubble* b : m_liveBubbles) kinds.push_back(b->getBubbleColor());
    return BUBBLE_COLOR(pickNextKind(kinds, [] { return std::rand(); }));
}

// ----- aiming and firing

void GameScene::changeFirePop(float x, float y) {
    if (m_cannon) m_cannon->setRotation(aimRotation(x, y));
}

void GameScene::fireAt(const fw::Vec2& point) {
    changeFirePop(point.x, point.y);
    if (m_cannon) m_cannon->firePopFun();
    playSoundEffect("sound/shoot.mp3");
    // A bubble fired while it still hops into the cannon leaves from where it is: the hop would otherwise
    // keep placing it on its path and pull it back into the cannon.
    if (m_curReady) m_curReady->stopActionByTag(kJumpActionTag);
    m_direction = unitDirection(m_curReady ? m_curReady->getPosition() : readyHome(), point);
    ++m_shotCount;
    setDisableEnable();
    if (!m_curReady) return;
    m_flying = true;
    scheduleUpdate();
}

// ----- flight

bool GameScene::isCollisionWithBorder() { return m_curReady && pastSideWall(m_curReady->getPositionX()); }

bool GameScene::isCollision() {
    // The top line first, then the field from its newest bubble to its oldest.
    const int stop = flightStop(m_curReady->getPosition(), getHighCol(), m_liveBubbles.size(),
                                [this](size_t i) { return m_liveBubbles[i]->getPosition(); });
    if (stop == kFliesOn) return false;
    m_hitBubble = stop == kStopsAtTop ? nullptr : m_liveBubbles[size_t(stop)];
    return true;
}

bool GameScene::isCollisionWithBubble(const fw::Vec2& a, float ra, const fw::Vec2& b, float rb) {
    return circlesTouch(a, ra, b, rb);
}

// ----- snapping and landing

RowCol GameScene::GetRowColByPosQ(int x, int y, Bubble* hit) {
    const RowCol hitCell = hit ? RowCol(hit->getRowIndex(), hit->getColumnIndex()) : RowCol();
    return chooseSnapCell(fieldGrid(), x, y, hit ? &hitCell : nullptr, getHighCol());
}

void GameScene::adjustBubblePosition() {
    const fw::Vec2 at = m_curReady->getPosition();
    const RowCol cell = GetRowColByPosQ(int(at.x), int(at.y), m_hitBubble);
    if (!IsValidPos(cell.row, cell.col) || m_board[cell.row][cell.col]) {
        // Only a completely full grid gets here; keep the field consistent and let the bubble go.
        fw::log("GameScene: no free cell for the landing bubble at (%d, %d)", int(at.x), int(at.y));
        m_curReady->removeFromParent();
        m_curReady = nullptr;
    } else {
        m_curReady->setPosition(getPosByRowAndCol(cell.row, cell.col));
        m_curReady->m_rowIndex = cell.row;
        m_curReady->m_columnIndex = cell.col;
        m_board[cell.row][cell.col] = m_curReady;
        m_liveBubbles.push_back(m_curReady);
        popBubbleAttack(m_curReady);
    }
    // An advance that came due during the flight runs now, before anything is cleared.
    if (m_advanceState == 2) updateBubble(15);
    if (m_advanceState == 1 || m_advanceState == 2) m_advanceState = 0;
}

void GameScene::popBubbleAttack(Bubble* b) {
    std::vector<RowCol> around;
    GetAround(b->getRowIndex(), b->getColumnIndex(), around);
    for (const RowCol& n : around) {
        Bubble* neighbour = m_board[n.row][n.col];
        if (neighbour && isLive(neighbour)) Bubble::attackBubblePop(neighbour);
    }
}
