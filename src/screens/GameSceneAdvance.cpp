// The timed advance of the field, the warning at the fail line, the fail check, and the two ends of a
// level with their overlays.
#include "fw/Actions.h"
#include "fw/Particles.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/GameScene.h"
#include "screens/LevelCompleteLayer.h"
#include "screens/LevelFailedLayer.h"

namespace {
void slideIn(fw::Node* overlay, float delay) {
    overlay->runAction(fw::Sequence::create(fw::DelayTime::create(delay),
                                            fw::EaseBackOut::create(fw::MoveTo::create(1.5f, fw::Vec2(0, 0)))));
}
}  // namespace

void GameScene::updateBubble(float) {
    if (m_advanceState == 1) {  // a shot is on its way: owe the advance to its landing
        m_advanceState = 2;
        return;
    }
    playSoundEffect("sound/dagersnd.wav");
    for (Bubble* b : m_liveBubbles) b->setPosition(b->getPositionX(), b->getPositionY() - kAdvanceStep);
    if (fw::Node* ceiling = getChildByTag(kCeilingTag))
        ceiling->setPosition(ceiling->getPositionX(), ceiling->getPositionY() - kAdvanceStep);
    saveHighCol(getHighCol() + kAdvanceStep);
}

bool GameScene::isWarning() {
    for (const Bubble* b : m_liveBubbles)
        if (b->getPositionY() <= kWarningY) return true;
    return false;
}

void GameScene::appearLine(float) {
    const bool warning = isWarning();
    fw::Node* effect = getChildByTag(kWarningTag);
    if (warning && !effect) {
        fw::Node* line = fw::ParticleSystem::create("par/lineappear.plist");
        // Without its particle file the warning is still marked, by an empty node, so the line's state
        // stays visible to the game.
        if (!line) line = fw::Node::create();
        if (!line) return;
        line->setPosition(240, kFailY);
        addChild(line, kWarningDepth, kWarningTag);
    } else if (!warning && effect) {
        removeChildByTag(kWarningTag, true);
    }
}

void GameScene::isFail(float) {
    for (const Bubble* b : m_liveBubbles) {
        if (b->getPositionY() < kFailY) {
            unschedule(&GameScene::isFail);
            levelFailedFun();
            return;
        }
    }
}

void GameScene::levelFailedFun() {
    m_gameOver = true;
    saveHighCol(0);
    unschedule(&GameScene::updateBubble);
    // A shot still in the air stops where it is: it never lands, so no win can follow the loss.
    if (m_flying) {
        unscheduleUpdate();
        m_flying = false;
    }
    if (fw::Node* overlay = LevelFailedLayer::scene(levelNumber, m_score)) {
        overlay->setPosition(0, 1280);
        addChild(overlay, kOverlayDepth, kOverlayTag);
        slideIn(overlay, 0.1f);
    }
    playSoundEffect("sound/failsnd.mp3");
}

void GameScene::levelCompleteFun() {
    m_gameOver = true;
    saveHighCol(0);
    unschedule(&GameScene::updateBubble);
    playSoundEffect("sound/completesnd.mp3");
    winFun();
}

void GameScene::winFun() {
    LevelCompleteLayer* overlay = LevelCompleteLayer::create(m_shotCount, levelNumber, m_score);
    if (!overlay) return;
    overlay->setPosition(0, 1280);
    addChild(overlay, kOverlayDepth, kOverlayTag);
    slideIn(overlay, 1.0f);
}
