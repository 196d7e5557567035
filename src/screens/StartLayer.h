// The start screen: loads the sprite sheets every later screen draws from, plays the title music and
// offers Play, How-to, More, Settings and the music and sound-effects toggles. The Back key slides the
// exit page over the screen; More slides the more-games page up over it; the gear opens the settings.
//
// Where the host has no phone pages (the desktop, the browser) there is no More button and the exit page
// is a plain quit confirmation; where the application cannot close itself (the browser) the Back key only
// clicks.
#pragma once

#include "fw/Layer.h"
#include "fw/Menu.h"

class LayerExitGame;
class LayerMoreGames;
class SettingsLayer;

class StartLayer : public fw::Layer {
public:
    // Depths of the pages it slides over itself.
    static constexpr int kExitPageDepth = 10000;
    static constexpr int kMorePageDepth = 100000;
    // The sheet of the start screen's own pictures: the only one its first frame draws from. The browser
    // build packs its picture so that nothing of it is inflated at the start (tools/web_release.py reads
    // this name here).
    static constexpr const char* kOwnSheet = "bubblewelcome.plist";

    static fw::Scene* scene();
    // The title music from its start, or none while the music is off (the start screen, and a screen
    // coming back from a player's level).
    static void playTitleMusic();
    static StartLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void startGameFun(fw::Ref* sender);
    void helpFun(fw::Ref* sender);
    void moreFun(fw::Ref* sender);
    void musicOn(fw::Ref* sender);
    void musicOff(fw::Ref* sender);
    void soundOn(fw::Ref* sender);
    void soundOff(fw::Ref* sender);
    void settingsFun(fw::Ref* sender);
    void playGame();
    // Closes the settings panel (with the click); nothing when it is not up.
    void closeSettings();

    // Slide the pages away (each with the click); nothing when the page is not up. Asked again while a
    // page slides away, they click again and start its slide again from where it is.
    void closeExitGame();
    void closeShowMoreGames();
    // The exit page switches the Back key off while its own more-games page is up.
    void setKeypad(bool enabled);
    void removeExitGame(fw::Node* node);
    void removeShowMoreGames(fw::Node* node);

    void onBackKey() override;

    LayerExitGame* m_exitGame = nullptr;    // child while shown
    fw::Menu* m_musicOnMenu = nullptr;      // child
    fw::Menu* m_musicOffMenu = nullptr;     // child
    fw::Menu* m_soundOnMenu = nullptr;      // child
    fw::Menu* m_soundOffMenu = nullptr;     // child
    LayerMoreGames* m_moreGames = nullptr;  // child while shown
    fw::Menu* m_moreMenu = nullptr;         // child; null where the host has no phone pages
    fw::Menu* m_settingsMenu = nullptr;     // child
    SettingsLayer* m_settings = nullptr;    // child while shown

protected:
    StartLayer() = default;
    void showToggles();
    void slideMoreGamesAway();
};
