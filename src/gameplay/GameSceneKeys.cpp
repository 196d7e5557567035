// The play scene's keyboard: Left / Right turn the cannon while held (finer with Shift), Space or Return
// fires along it, Tab swaps the ready and waiting bubbles. A keyboard shot goes through the same touch
// rules as a finger (the half-second guard, the fire zone, the advance state), so it fires exactly when
// a finger lifted on the cannon's line would.
#include "fw/Director.h"
#include "gameplay/BoardRules.h"
#include "gameplay/FirePop.h"
#include "gameplay/GameScene.h"

namespace {

// Nothing answers keys while the game stands still or a scene change is on its way.
bool keysAnswered() {
    const fw::Director& director = fw::Director::instance();
    return !director.isPaused() && !director.isTransitioning();
}

}  // namespace

void GameScene::onKeyDown(fw::Key key) {
    if (!keysAnswered() || m_gameOver) return;
    switch (key) {
        case fw::Key::Left:
        case fw::Key::Right: schedule(&GameScene::keyAim, 0.f); return;
        case fw::Key::Space:
        case fw::Key::Return: keyFire(); return;
        case fw::Key::Tab: changeBubble(nullptr); return;
        default: return;
    }
}

void GameScene::keyAim(float dt) {
    const fw::Director& director = fw::Director::instance();
    const int turn = int(director.isKeyDown(fw::Key::Right)) - int(director.isKeyDown(fw::Key::Left));
    if (turn == 0 || m_gameOver || !m_cannon) {
        unschedule(&GameScene::keyAim);
        refreshAimGuide();
        return;
    }
    const bool fine = director.isKeyDown(fw::Key::Shift);
    m_cannon->setRotation(keyAimRotation(m_cannon->getRotation(), turn, fine, dt));
    refreshAimGuide();  // the guide turns with the cannon in the same frame
}

void GameScene::keyFire() {
    // Touches do not reach the scene while a shot flies; neither does the keyboard's.
    if (!m_cannon || !fw::Director::instance().touchDispatcher().hasHandler(this)) return;
    fw::Touch finger;
    finger.location = finger.previousLocation = finger.startLocation = keyFirePoint(m_cannon->getRotation());
    if (onTouchBegan(&finger)) onTouchEnded(&finger);
}
