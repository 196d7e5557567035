/*
 * Builds the title screen and runs the pages that open over it. init loads the sheets, starts or
 * pauses the title music and lays out the menus; showToggles then shows one button of each music
 * and sound pair from the saved switches. Play and How-to replace the scene, while the settings,
 * More and exit pages are children tracked by m_settings, m_moreGames and m_exitGame. A non-null
 * pointer means that page is open or still sliding away, and the Back key uses the three to decide
 * what to close. Each pointer is cleared when its page is removed.
 */
#include "screens/StartLayer.h"

#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "bridge/AAABridge.h"
#include "fw/Actions.h"
#include "fw/Audio.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/Notification.h"
#include "fw/Sprite.h"
#include "fw/Texture.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/TextureKeys.h"
#include "screens/HelpLayer.h"
#include "screens/LayerExitGame.h"
#include "screens/LayerMoreGames.h"
#include "screens/LayerThemeSelect.h"
#include "screens/SaveNotice.h"
#include "screens/SettingsLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/GlyphText.h"

namespace {

const char* const kTitleMusic = "sound/welcomebgsnd.mp3";
const char* const kSheets[] = {StartLayer::kOwnSheet, "bubbleselectmap.plist", "bubblegameplay.plist",
                               "bubblegamepause.plist"};
// Off-screen places for the two pages: More waits below the screen, the exit page above it.
const fw::Vec2 kMorePageHidden(0, -800);
const fw::Vec2 kExitPageHidden(0, 800);
const fw::Vec2 kSettingsButton(412, 213);

AFEUserDefaultManager* settings() { return AFEUserDefaultManager::sharedAFEUserDefaultManager(); }

}  // namespace

StartLayer* StartLayer::create() {
    StartLayer* layer = new (std::nothrow) StartLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

fw::Scene* StartLayer::scene() {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    // A screen that cannot be built is not shown: its caller stays where it is.
    StartLayer* layer = create();
    if (!layer) return nullptr;
    s->addChild(layer);
    return s;
}

bool StartLayer::init() {
    if (!fw::Layer::init()) return false;

    // The key parts are set before the sheets and pictures below are loaded.
    for (int i = 0; i < 4; ++i) fw::setTextureKeyPart(i, kStartScreenTextureKey[i]);
    m_exitGame = nullptr;
    m_moreGames = nullptr;

    fw::SpriteFrameCache& cache = fw::SpriteFrameCache::instance();
    cache.addSpriteFramesWithFiles({std::begin(kSheets), std::end(kSheets)});  // atlases decoded side by side
    // Behind Play and behind the gear (theme selection's last page shows the player's levels sheet).
    ui::loadPlayerLevelsSheet();
    // The pictures of both screens that can come next are joined into one list and warmed in one
    // call.
    std::vector<std::string> ahead = LayerThemeSelect::pictures();
    for (const std::string& name : SettingsLayer::pictures()) ahead.push_back(name);
    fw::warmPictures(ahead);

    playTitleMusic();

    ui::addPicture(this, ui::frame("bubblewelcomebg.png"), fw::Vec2(240, 400), 0);
    ui::addPicture(this, ui::frame("bubbletitle.png"), fw::Vec2(240, 644), 1);
    // The player is told when this run cannot keep their progress (the store says why and where).
    if (SaveNotice* notice = SaveNotice::createIfNeeded()) addChild(notice, 20);

    fw::MenuItem* play = ui::frameItem("bubbleplaybtn1.png", "bubbleplaybtn2.png", this, &StartLayer::startGameFun);
    fw::MenuItem* help = ui::frameItem("bubblehowtobtn1.png", "bubblehowtobtn2.png", this, &StartLayer::helpFun);
    // The screen fails without Play or How-to. The settings button and the four toggles may be
    // missing: showToggles tests each toggle for null.
    if (!play || !help) return false;
    play->setDefaultFocus(true);  // the keys start on Play
    if (!ui::addMenu(this, play, fw::Vec2(240, 415), 1)) return false;
    if (!ui::addMenu(this, help, fw::Vec2(297, 273), 11)) return false;
    // More opens the host's promotions: only a phone host has them.
    if (AAABridge::offersHostPages()) {
        fw::MenuItem* more = ui::frameItem("bubblemorebtn1.png", "bubblemorebtn2.png", this, &StartLayer::moreFun);
        // The menu is kept because moreFun hands it to the page, so that More can be pressed again
        // to close it.
        m_moreMenu = ui::addMenu(this, more, fw::Vec2(414, 333), 11);
        if (!m_moreMenu) return false;
    }
    m_settingsMenu = ui::addMenu(
        this, ui::frameItem("bubblesettingsbtn1.png", "bubblesettingsbtn2.png", this, &StartLayer::settingsFun),
        kSettingsButton, 11);

    // The On and Off buttons of a pair are separate menus at the same spot. showToggles has to run
    // after all four are made, or both of a pair would show.
    m_musicOnMenu =
        ui::addMenu(this, ui::frameItem("bubblemusicon.png", "bubblemusicon.png", this, &StartLayer::musicOn),
                    fw::Vec2(182, 276), 3);
    m_musicOffMenu =
        ui::addMenu(this, ui::frameItem("bubblemusicoff.png", "bubblemusicoff.png", this, &StartLayer::musicOff),
                    fw::Vec2(182, 276), 3);
    m_soundOnMenu =
        ui::addMenu(this, ui::frameItem("bubblesoundon.png", "bubblesoundon.png", this, &StartLayer::soundOn),
                    fw::Vec2(69, 336), 3);
    m_soundOffMenu =
        ui::addMenu(this, ui::frameItem("bubblesoundoff.png", "bubblesoundoff.png", this, &StartLayer::soundOff),
                    fw::Vec2(69, 336), 3);
    showToggles();

    // A slow pulse: 2.5 seconds down to 0.9 of full size and 2.5 back, for as long as the button
    // lives.
    play->runAction(fw::RepeatForever::create(
        fw::Sequence::create(fw::ScaleTo::create(2.5f, 0.9f), fw::ScaleTo::create(2.5f, 1.0f))));

    setKeypadEnabled(true);
    AAABridge::showBanner();
    AAABridge::resetBannerPosition(2);
    return true;
}

void StartLayer::onEnter() {
    fw::Layer::onEnter();
    // Read again here, since the switches may have changed between init and entering.
    showToggles();
    // Switched in another copy of the game: shown here at this copy's next save.
    fw::NotificationCenter::instance().addObserver(this, AFEUserDefaultManager::kSwitchesChanged,
                                                   [this](fw::Ref*) { showToggles(); });
}

void StartLayer::onExit() {
    // The observer's function holds a bare this, so it must not outlast the layer's time on
    // screen.
    fw::NotificationCenter::instance().removeObserver(this, AFEUserDefaultManager::kSwitchesChanged);
    fw::Layer::onExit();
}

void StartLayer::showToggles() {
    // The On picture means the switch is on now. The handlers are named after the picture pressed,
    // so musicOn switches the music off and musicOff switches it on.
    const bool music = settings()->m_musicOn;
    const bool sound = settings()->m_soundOn;
    if (m_musicOnMenu) m_musicOnMenu->setVisible(music);
    if (m_musicOffMenu) m_musicOffMenu->setVisible(!music);
    if (m_soundOnMenu) m_soundOnMenu->setVisible(sound);
    if (m_soundOffMenu) m_soundOffMenu->setVisible(!sound);
}

// ----- the toggles

void StartLayer::musicOn(fw::Ref*) {
    playButtonSound();
    // saveSoundSetting takes sound first and music second. The switch that is not being changed is
    // passed through as it stands.
    settings()->saveSoundSetting(settings()->m_soundOn, false);
    fw::Audio::pauseBackgroundMusic();
    showToggles();
}

// Follows the saved switch both ways: when music is off, whatever an earlier screen left playing
// is paused.
void StartLayer::playTitleMusic() {
    if (settings()->m_musicOn)
        fw::Audio::playBackgroundMusic(kTitleMusic, true);
    else
        fw::Audio::pauseBackgroundMusic();
}

void StartLayer::musicOff(fw::Ref*) {
    playButtonSound();
    settings()->saveSoundSetting(settings()->m_soundOn, true);
    // Started without a look at the switch, which the line above has just saved as on.
    fw::Audio::playBackgroundMusic(kTitleMusic, true);
    showToggles();
}

void StartLayer::soundOn(fw::Ref*) {
    // The click comes before the save, so it is asked for while the old setting still stands.
    playButtonSound();
    settings()->saveSoundSetting(false, settings()->m_musicOn);
    showToggles();
}

void StartLayer::soundOff(fw::Ref*) {
    playButtonSound();
    settings()->saveSoundSetting(true, settings()->m_musicOn);
    showToggles();
}

// ----- Play, How-to, More

void StartLayer::startGameFun(fw::Ref*) {
    playButtonSound();
    playGame();
}

void StartLayer::playGame() {
    // The theme last saved as current picks where theme selection opens. If that scene cannot be
    // built, the player stays here.
    if (fw::Scene* next = LayerThemeSelect::scene(settings()->m_curTheme))
        fw::Director::instance().replaceScene(next, 0.5f);
}

void StartLayer::helpFun(fw::Ref*) {
    playButtonSound();
    if (fw::Scene* next = HelpLayer::scene()) fw::Director::instance().replaceScene(next, 0.8f);
}

void StartLayer::moreFun(fw::Ref*) {
    playButtonSound();
    if (!AAABridge::offersHostPages()) return;
    // A second press closes the page. This also holds while it is still sliding away, since
    // m_moreGames is cleared only on removal; the slide is then asked for again.
    if (m_moreGames) {
        slideMoreGamesAway();  // the click above is the press's one sound
        return;
    }
    LayerMoreGames* page = LayerMoreGames::create(LayerMoreGames::kFromStartScreen);
    if (!page) return;
    m_moreGames = page;
    page->slideIn(this, kMorePageHidden, kMorePageDepth, {m_moreMenu});  // More closes it again
}

// The way out for the Back key, which has not clicked yet. moreFun calls slideMoreGamesAway
// directly because it has.
void StartLayer::closeShowMoreGames() {
    if (!m_moreGames) return;
    slideMoreGamesAway();
    playButtonSound();
}

void StartLayer::slideMoreGamesAway() {
    if (!m_moreGames) return;
    // The page removes nothing itself: removeShowMoreGames runs through this callback, and until
    // then the pointer stays set.
    m_moreGames->slideAway(kMorePageHidden, fw::CallFuncN::create(this, &StartLayer::removeShowMoreGames));
    setKeypadEnabled(true);
}

void StartLayer::removeShowMoreGames(fw::Node*) {
    // The null test makes a repeated callback harmless, as the first one has already removed the
    // page.
    if (!m_moreGames) return;
    m_moreGames->removeFromParentAndCleanup(true);
    m_moreGames = nullptr;
    AAABridge::showBanner();
}

// ----- the settings

void StartLayer::settingsFun(fw::Ref*) {
    playButtonSound();
    // One panel at a time. The pointer is cleared by the closing function below, which also
    // redraws the toggles because the panel may have changed the music or effects volume.
    if (m_settings) return;
    SettingsLayer* panel = SettingsLayer::create([] { fw::Audio::playBackgroundMusic(kTitleMusic, true); },
                                                 [this] {
                                                     m_settings = nullptr;
                                                     showToggles();
                                                 });
    if (!panel) return;
    m_settings = panel;
    addChild(panel, SettingsLayer::kDepth, SettingsLayer::kTag);
}

void StartLayer::closeSettings() {
    // closeFun clicks, removes the panel and calls the function that sets m_settings to null, so
    // the pointer must not be used after this call.
    if (m_settings) m_settings->closeFun(nullptr);
}

// ----- the exit page and the Back key

void StartLayer::onBackKey() {
    // One press closes one thing: settings first, then More, then the exit page. Each of these
    // closes with its own click, so the click further down belongs to the case where nothing was
    // open.
    if (m_settings) {
        closeSettings();
        return;
    }
    if (m_moreGames) {
        closeShowMoreGames();
        return;
    }
    if (m_exitGame) {
        closeExitGame();
        return;
    }
    playButtonSound();
    // A page cannot close itself: where the application cannot quit there is nothing to confirm.
    if (!AAABridge::canQuit()) return;
    if (AAABridge::offersHostPages()) AAABridge::showOfferWall();
    LayerExitGame* page = LayerExitGame::create();
    if (!page) return;
    m_exitGame = page;
    // Placed above the screen before it is added, then brought down to (0, 0) in half a second.
    page->setPosition(kExitPageHidden);
    addChild(page, kExitPageDepth);
    page->runAction(fw::EaseSineIn::create(fw::MoveTo::create(0.5f, fw::Vec2(0, 0))));
}

// Also while the page slides away: the slide starts again from where the page is, and only the last
// slide's removal runs.
void StartLayer::closeExitGame() {
    if (!m_exitGame) return;
    playButtonSound();
    // This also ends an opening slide that is still running, which would otherwise go on pulling
    // the page towards (0, 0) against the closing one.
    m_exitGame->stopAllActions();
    m_exitGame->runAction(fw::Sequence::create(fw::EaseSineIn::create(fw::MoveTo::create(0.5f, kExitPageHidden)),
                                               fw::CallFuncN::create(this, &StartLayer::removeExitGame)));
    AAABridge::showBanner();
    AAABridge::resetBannerPosition(2);
}

void StartLayer::removeExitGame(fw::Node*) {
    if (!m_exitGame) return;
    m_exitGame->removeFromParentAndCleanup(true);
    // From here the Back key opens a new exit page instead of closing this one.
    m_exitGame = nullptr;
}

void StartLayer::setKeypad(bool enabled) { setKeypadEnabled(enabled); }
