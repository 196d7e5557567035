// The play scene's keyboard and game pad: Left / Right turn the cannon while held (finer with Shift), the
// left stick points it, Space or Return fires along it, Tab swaps the ready and waiting bubbles. The
// guide stays up to 3 s after the last key or stick aim. Losing the window's focus pauses the level.
// A keyboard shot goes through the same touch rules as a finger (the half-second guard, the fire zone,
// the advance state), so it fires exactly when a finger lifted on the cannon's line would.
#include "fw/Director.h"
#include "rules/BoardRules.h"
#include "screens/GameScene.h"
#include "widgets/FirePop.h"

// Nothing answers keys while the game stands still, the pause panel is on its way or a scene change is.
bool GameScene::keysAnswered() const {
    const fw::Director& director = fw::Director::instance();
    return !director.isPaused() && !director.isTransitioning() && !m_gameOver && !pausePanelUp();
}

bool GameScene::takesKey(fw::Key key) const { return key != fw::Key::Escape && keysAnswered(); }

void GameScene::onKeyDown(fw::Key key) {
    if (!keysAnswered()) return;
    m_keyGuideSeconds = kKeyGuideHold;  // any key keeps a shown guide for 3 s more
    switch (key) {
        case fw::Key::Left:
        case fw::Key::Right: schedule(&GameScene::keyAim, 0.f); return;
        case fw::Key::Space:
        case fw::Key::Return: keyFire(); return;
        case fw::Key::Tab: changeBubble(nullptr); return;
        default: refreshAimGuide(); return;
    }
}

void GameScene::onStick(const fw::Vec2& stick) {
    float rotation = 0;
    if (!keysAnswered() || !m_cannon || !stickAimRotation(stick, rotation)) return;
    m_cannon->setRotation(rotation);
    m_keyGuideSeconds = kKeyGuideHold;
    refreshAimGuide();
}

bool GameScene::pauseForFocusLoss() {
    if (!keysAnswered() || !m_controlLayer) return false;
    onBackKey();
    return true;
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
    m_keyGuideSeconds = kKeyGuideHold;
    refreshAimGuide();  // the guide turns with the cannon in the same frame
}

void GameScene::keyFire() {
    // Touches do not reach the scene while a shot flies; neither does the keyboard's.
    if (!m_cannon || !fw::Director::instance().touchDispatcher().hasHandler(this)) return;
    fw::Touch finger;
    finger.location = finger.previousLocation = finger.startLocation = keyFirePoint(m_cannon->getRotation());
    if (!onTouchBegan(&finger)) return;
    onTouchEnded(&finger);
    if (m_flying) m_keyGuideSeconds = 0;  // fired: the guide has done its work
}
