// Matching, falling and the score: which bubbles a landing bursts, which lose their hold on the top row,
// the points they earn, and their burst and fall animations.
#include <string>

#include "fw/Actions.h"
#include "fw/Particles.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/GameScene.h"
#include "widgets/AFENumber.h"

namespace {
// The burst effect of a kind: colours 1 to 5 have their own, colour 6 (and anything else) the 0 file.
const std::string& burstEffectFile(int kind) {
    static const std::string files[6] = {"par/effect_bubble_0.plist", "par/effect_bubble_1.plist",
                                         "par/effect_bubble_2.plist", "par/effect_bubble_3.plist",
                                         "par/effect_bubble_4.plist", "par/effect_bubble_5.plist"};
    return files[(kind >= 1 && kind <= 5) ? kind : 0];
}
// Made once: a landing plays them a dozen times.
const std::string kLandingSound = "sound/popexit.mp3";
const std::string kBurstSound = "sound/bubbleconnectsnd.mp3";
}  // namespace

std::vector<RowCol> GameScene::findSameBubble(Bubble* b) {
    if (!b) return {};
    return findSameGroup(fieldGrid(), RowCol(b->getRowIndex(), b->getColumnIndex()));
}

std::vector<RowCol> GameScene::findClearBubble(Bubble* b) {
    if (!b) return {};
    std::vector<RowCol> group = findSameBubble(b);
    if (group.size() <= 2) group.clear();
    return group;
}

void GameScene::execClearBubble(Bubble* b) { clearBubble(findClearBubble(b)); }

void GameScene::clearBubble(const std::vector<RowCol>& cells) {
    playSoundEffect(kLandingSound);  // after every landing, a burst or not
    const int n = int(cells.size());
    m_score += burstScore(n, m_combo);
    if (m_scoreLabel) m_scoreLabel->setNumberWithAnimation(m_score);
    m_combo = comboAfter(n, m_combo);
    for (const RowCol& rc : cells) {
        playSoundEffect(kBurstSound);
        Bubble* b = m_board[rc.row][rc.col];
        if (!b) continue;
        if (fw::ParticleSystem* effect = fw::ParticleSystem::create(burstEffectFile(b->getBubbleColor()))) {
            const fw::Vec2 at = b->getPosition();
            effect->setPosition(float(int(at.x)), float(int(at.y)));
            effect->setAutoRemoveOnFinish(true);
            addChild(effect, 1);
        }
        removeBubbleAction(b);
        m_board[rc.row][rc.col] = nullptr;
        removeLive(b);
    }
}

std::vector<RowCol> GameScene::checkFallBubble() { return findLooseCells(fieldGrid()); }

void GameScene::FallBubble(const std::vector<RowCol>& cells) {
    for (const RowCol& rc : cells) {
        Bubble* b = m_board[rc.row][rc.col];
        if (!b || !isLive(b)) continue;
        downBubbleAction(b);
        removeLive(b);
        m_board[rc.row][rc.col] = nullptr;
    }
}

void GameScene::removeBubbleAction(Bubble* b) {
    b->runAction(fw::Sequence::create(fw::DelayTime::create(0.01f), fw::FadeOut::create(0.2f),
                                      fw::CallFuncN::create(this, &GameScene::callbackRemoveBubble)));
}

void GameScene::downBubbleAction(Bubble* b) {
    m_score += kFallScore;  // every fallen bubble, whatever the combo
    if (m_scoreLabel) m_scoreLabel->setNumberWithAnimation(m_score);
    const fw::Vec2 at = b->getPosition();
    b->runAction(fw::Sequence::create(fw::MoveTo::create(fallSeconds(at.y), fw::Vec2(at.x, -100.f)),
                                      fw::CallFuncN::create(this, &GameScene::callbackRemoveBubble)));
}

void GameScene::callbackRemoveBubble(fw::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
