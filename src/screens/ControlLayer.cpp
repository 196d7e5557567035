/*
 * Runs the play scene's control bar and the pause panel it opens. A press of the pause button or
 * the back key enters openPause, which adds a shade and the panel as tagged children; the director
 * is paused only when the panel's spring has ended. The ways out put the button's pictures back,
 * resume the music if it is switched on, resume the director and remove both children. The panel
 * reaches the bar through its parent, so it must be a direct child of the bar, and leaving for
 * another scene needs the play field frozen before the director runs again.
 */
#include "screens/ControlLayer.h"

#include <cmath>
#include <new>

#include "bridge/AAABridge.h"
#include "fw/Actions.h"
#include "fw/Audio.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/GameScene.h"
#include "screens/LevelExit.h"
#include "screens/SettingsLayer.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"

namespace {

bool musicOn() { return AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_musicOn; }

// Searches the whole tree depth first. The tag counts only directly under a ControlLayer, so
// another node using the same number is not taken for the panel.
bool hasPanel(const fw::Node* node) {
    if (dynamic_cast<const ControlLayer*>(node) && node->getChildByTag(ControlLayer::kPanelTag)) return true;
    for (const fw::Node* child : node->getChildren())
        if (hasPanel(child)) return true;
    return false;
}

}  // namespace

// ----- ControlLayer

ControlLayer* ControlLayer::create(int level) {
    ControlLayer* layer = new (std::nothrow) ControlLayer();
    if (!layer) return nullptr;
    layer->m_levelNumber = level;
    // The level number is set before init, and autorelease comes only after it succeeds, so a
    // failed layer is still owned here and is deleted once. PauseLayer::create works the same way.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ControlLayer::init() {
    if (!fw::Layer::init()) return false;
    m_pauseItem = ui::frameItem("pausebtn1.png", "pausebtn2.png", this, &ControlLayer::menuPauseCallback);
    const fw::Size win = fw::Director::instance().getWinSize();
    fw::Menu* menu = ui::addMenu(this, m_pauseItem, fw::Vec2(win.width - 95, win.height - 120 - 4), 0);
    if (!menu) return false;
    menu->setScale(0.75f);
    addDropMeter();
    return true;
}

// Without its pictures the bar simply has no meter.
void ControlLayer::addDropMeter() {
    fw::Sprite* track = ui::frame("dropmeterbg.png");
    fw::Sprite* fill = ui::frame("dropmeterfill.png");
    // Both pictures or neither: a track without its fill is not added.
    if (!track || !fill) return;
    track->setPosition(kMeterX, kMeterY);
    addChild(track, kMeterDepth, kMeterTag);
    // The fill grows to the right from the slot's left end.
    const fw::Size size = track->getContentSize();
    fill->setAnchorPoint(fw::Vec2(0.f, 0.5f));
    fill->setPosition(25.f, size.height / 2);
    fill->setScaleX(0.f);
    track->addChild(fill, 1);
    // Hidden until showTimeToDrop first gets a fill of 0 or more.
    track->setVisible(false);
    // The two pointers are set together, so testing m_meter alone also covers m_meterFill.
    m_meter = track;
    m_meterFill = fill;
}

// A negative fill hides the meter. The value is kept in m_dropFill even when there is no meter to
// show it.
void ControlLayer::showTimeToDrop(float fill) {
    m_dropFill = fill;
    if (!m_meter) return;
    m_meter->setVisible(fill >= 0.f);
    if (fill < 0.f) return;
    // The fill grows by whole points of its picture: between two steps the frame is the same as the last
    // one, so the bar costs no drawing then (about 2.5 steps a second instead of a change every frame).
    const float width = m_meterFill->getContentSize().width;
    // With a picture 200 wide, a fill of 0.333 is 66.6 points, cut to 66 and scaled as 0.33. A
    // width under 1 takes the fill as it is, which also avoids dividing by zero.
    m_meterFill->setScaleX(width >= 1.f ? std::floor(fill * width) / width : fill);
}

// True from the moment openPause adds the panel, so also during the spring, while the director is
// not yet paused.
bool ControlLayer::isPausePanelShown() {
    const fw::Node* scene = fw::Director::instance().getRunningScene();
    return scene && hasPanel(scene);
}

void ControlLayer::restorePauseButton() {
    if (!m_pauseItem) return;
    fw::Sprite* normal = ui::frame("pausebtn1.png");
    fw::Sprite* selected = ui::frame("pausebtn2.png");
    // Both pictures must load before either is set, so the button never shows a mixed pair.
    if (!normal || !selected) return;
    m_pauseItem->setNormalImage(normal);
    m_pauseItem->setSelectedImage(selected);
}

void ControlLayer::openPause(bool click) {
    if (click) playButtonSound();
    // The director still runs during the spring, so a second press comes here again instead of
    // resuming; this test keeps it from adding a second panel.
    if (getChildByTag(kPanelTag)) return;  // opening: the panel is on its way

    AAABridge::showBanner();  // before the panel, which asks for the banner and the offer wall itself
    // A panel that cannot be built leaves the game running: no blocker, no pause.
    PauseLayer* panel = PauseLayer::create(m_levelNumber);
    if (!panel) {
        fw::warn("the pause panel could not be built; the game goes on");
        return;
    }

    const fw::Size win = fw::Director::instance().getWinSize();
    fw::MenuItem* blockerItem = ui::shadeItem();
    // A missing shade is tolerated here, since the panel brings a shade of its own.
    if (fw::Menu* blocker =
            ui::addMenu(this, blockerItem, fw::Vec2(win.width / 2, win.height / 2), kBlockerDepth, kBlockerTag))
        blocker->setOpacity(200);

    // The setting is read again on the way out, so music switched on or off in the settings
    // meanwhile is treated by its new value.
    if (musicOn()) fw::Audio::pauseBackgroundMusic();

    panel->setAnchorPoint(fw::Vec2(0.5f, 0.5f));  // springs about the screen's centre
    panel->setPosition(0, 0);
    panel->setScale(1.5f);
    addChild(panel, kPanelDepth, kPanelTag);
    // The panel shrinks from 1.5 to its resting scale, and pauseFun comes last in the sequence so
    // that the pause falls after the spring, not in the middle of it.
    panel->runAction(fw::Sequence::create(fw::EaseElasticOut::create(fw::ScaleTo::create(0.2f, kPanelScale), 0.3f),
                                          fw::CallFuncN::create(this, &ControlLayer::pauseFun)));
}

void ControlLayer::pauseFun(fw::Node*) {
    fw::Audio::stopAllEffects();
    fw::Director::instance().pause();
}

// The director's state decides between opening and closing, not the panel's presence.
void ControlLayer::menuPauseCallback(fw::Ref*) {
    fw::Director& director = fw::Director::instance();
    if (!director.isPaused()) {
        openPause(true);
        return;
    }
    playButtonSound();
    restorePauseButton();
    if (musicOn()) fw::Audio::resumeBackgroundMusic();
    director.resume();
    removeChildByTag(kBlockerTag, true);
    removeChildByTag(kPanelTag, true);
}

// The back key's version of the same toggle, without the click. With the settings open, one press
// closes only them and the game stays paused; the next press closes the panel.
void ControlLayer::backPauseCallback() {
    fw::Director& director = fw::Director::instance();
    if (!director.isPaused()) {
        openPause(false);
        return;
    }
    // The settings over the panel go first; the panel stays.
    if (auto* panel = dynamic_cast<PauseLayer*>(getChildByTag(kPanelTag)); panel && panel->closeSettings()) return;
    restorePauseButton();
    if (musicOn()) fw::Audio::resumeBackgroundMusic();
    // Resumed before the removal is queued, because that removal is itself an action.
    director.resume();
    if (fw::Node* panel = getChildByTag(kPanelTag))
        panel->runAction(fw::Sequence::create(fw::CallFuncN::create(this, &ControlLayer::resumeGames)));
}

void ControlLayer::resumeGames(fw::Node*) {
    removeChildByTag(kBlockerTag, true);
    removeChildByTag(kPanelTag, true);
}

void ControlLayer::resumegameFun() {
    restorePauseButton();
    playButtonSound();
    if (musicOn()) fw::Audio::resumeBackgroundMusic();
    fw::Director::instance().resume();
    // The panel's own buttons call this, and menuFunc still reads its level number afterwards, so
    // the panel is removed by an action and not on the spot.
    if (fw::Node* panel = getChildByTag(kPanelTag))
        panel->runAction(fw::Sequence::create(fw::CallFuncN::create(this, &ControlLayer::removeFun)));
    removeChildByTag(kBlockerTag, true);
}

void ControlLayer::removeFun(fw::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// Holds the field itself still, so that it does not play on when the director resumes for a change
// of scene.
void ControlLayer::freezePlayField() {
    if (fw::Node* field = getParent()) field->pauseSchedulerAndActions();
}

// ----- PauseLayer

PauseLayer* PauseLayer::create(int level) {
    PauseLayer* layer = new (std::nothrow) PauseLayer();
    if (!layer) return nullptr;
    layer->m_levelNumber = level;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

namespace {
// The pause page's panel (beside the shade over the play scene).
const char* const kPausePanel = "pausebg.png";
}  // namespace

std::vector<std::string> PauseLayer::pictures() { return {ui::kShadePicture, kPausePanel}; }

// The shade and the three main buttons are required: without one of them create returns null and
// openPause leaves the game running. The pictures and the settings button are optional, so their
// results are not checked.
bool PauseLayer::init() {
    if (!fw::Layer::init()) return false;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const fw::Vec2 origin = director.getVisibleOrigin();

    fw::MenuItem* blocker = ui::shadeItem();
    if (!blocker) return false;
    blocker->setOpacity(150);
    if (!ui::addMenu(this, blocker, fw::Vec2(visible.width / 2, visible.height / 2 + origin.y), 0)) return false;

    ui::addPicture(this, ui::frame(kPausePanel), fw::Vec2(240, 400), 1, 1);
    ui::addPicture(this, ui::frame("pause.png"), fw::Vec2(240, 469), 1, 1);

    fw::MenuItem* resume = ui::frameItem("continuebtn1.png", "continuebtn2.png", this, &PauseLayer::resumeFunc);
    if (!ui::addMenu(this, resume, fw::Vec2(325, 360), 2, 2)) return false;
    resume->setDefaultFocus(true);  // the keys start on Continue
    if (!ui::addMenu(this, ui::frameItem("returnbtn1.png", "returnbtn2.png", this, &PauseLayer::restartFunc),
                     fw::Vec2(233, 360), 3, 3))
        return false;
    if (!ui::addMenu(this, ui::frameItem("homebtn1.png", "homebtn2.png", this, &PauseLayer::menuFunc),
                     fw::Vec2(140, 360), 3, 3))
        return false;
    // Under the panel, on the shade (the panel's bottom edge leaves no room for it inside).
    ui::addMenu(this, ui::frameItem("pausesettings1.png", "pausesettings2.png", this, &PauseLayer::settingsFunc),
                fw::Vec2(240, 231), 3, 4);

    AAABridge::showBanner();
    AAABridge::showOfferWall();
    return true;
}

// Null when the panel does not sit directly in a control bar; the callers test for that.
ControlLayer* PauseLayer::controlBar() const { return dynamic_cast<ControlLayer*>(getParent()); }

void PauseLayer::saveHighCol(int value) { writeStoredInt("highcol", value); }

// resumegameFun plays the click, so Continue is heard once.
void PauseLayer::resumeFunc(fw::Ref*) {
    if (ControlLayer* bar = controlBar())
        bar->resumegameFun();
    else
        playButtonSound();
}

void PauseLayer::menuFunc(fw::Ref*) {
    ControlLayer* bar = controlBar();
    if (bar) {
        // Must come before resumegameFun, which sets the director running again.
        bar->freezePlayField();
        bar->resumegameFun();  // with the press's one click
    } else {
        playButtonSound();
    }
    fw::Node* next = levelexit::sceneAfter(m_levelNumber);
    if (!next) next = StartLayer::scene();
    if (next) fw::Director::instance().replaceScene(next, 0.8f);
}

// m_settings marks the settings as open: a second press adds nothing, and the closing callback
// clears it so that they can be opened again.
void PauseLayer::settingsFunc(fw::Ref*) {
    playButtonSound();
    if (m_settings) return;
    // Music switched on here starts the level's music, held paused until the player continues.
    SettingsLayer* panel = SettingsLayer::create(
        [this] {
            if (auto* field = dynamic_cast<GameScene*>(controlBar() ? controlBar()->getParent() : nullptr))
                field->bgsnd();
            fw::Audio::pauseBackgroundMusic();
        },
        [this] { m_settings = nullptr; });
    if (!panel) return;
    m_settings = panel;
    // Against the panel's own spring, so the settings show at their size.
    panel->setAnchorPoint(fw::Vec2(0.5f, 0.5f));
    panel->setScale(1.f / ControlLayer::kPanelScale);
    addChild(panel, SettingsLayer::kDepth, SettingsLayer::kTag);
}

// The result tells backPauseCallback whether the press was used up here.
bool PauseLayer::closeSettings() {
    if (!m_settings) return false;
    m_settings->close();
    return true;
}

// Plays its own click because it does not go through resumegameFun. It resumes the director alone,
// leaving the panel and shade in place while the new scene comes in.
void PauseLayer::restartFunc(fw::Ref*) {
    playButtonSound();
    // Stored before GameScene::create, so the new scene is built with the value already at 0.
    saveHighCol(0);
    if (ControlLayer* bar = controlBar()) bar->freezePlayField();
    fw::Director::instance().resume();
    fw::Node* next = GameScene::create(m_levelNumber);
    if (!next) next = StartLayer::scene();
    if (next) fw::Director::instance().replaceScene(next, 0.8f);
}
