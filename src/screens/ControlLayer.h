// The in-game control bar with the pause button, and the pause panel it opens.
//
// States of the pause (the bar keeps them in its children and the director):
//   running  no panel, director running
//   opening  blocker (tag 200) and panel (tag 201) present, the panel springs from 1.5 to 0.9 in 0.2 s
//   paused   director paused, sound effects stopped, music paused when the music flag is on
//   closing  director running again, the panel's removal waits for the next action step
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/Menu.h"
#include "fw/Sprite.h"

class SettingsLayer;

class ControlLayer : public fw::Layer {
public:
    static constexpr int kBlockerTag = 200, kBlockerDepth = 200;
    static constexpr int kPanelTag = 201, kPanelDepth = 201;
    static constexpr float kPanelScale = 0.9f;  // the panel springs to this size about the screen's centre
    // The drop meter: the time to the next advance of the field, in the bar's top right corner.
    static constexpr int kMeterTag = 210, kMeterDepth = 1;
    static constexpr float kMeterX = 438.f, kMeterY = 779.f;

    static ControlLayer* create(int level);
    bool init() override;

    void menuPauseCallback(fw::Ref* sender);
    // The Back key during play (the play scene has already played the click for the key).
    void backPauseCallback();
    // Closes the panel and resumes the game (Continue and Home).
    void resumegameFun();
    void pauseFun(fw::Node* node);
    void resumeGames(fw::Node* node);
    void removeFun(fw::Node* node);

    // True while a pause panel is up somewhere in the running scene.
    static bool isPausePanelShown();
    // Stops the play field's own timers and actions (the flight, the advance, the checks) so nothing
    // moves on under a scene change that leaves the paused level.
    void freezePlayField();
    // Fills the drop meter (0 to 1; below 0 hides it: the advance has stopped).
    void showTimeToDrop(float fill);
    float shownDropFill() const { return m_dropFill; }

    fw::MenuItem* m_pauseItem = nullptr;  // child of the pause button's menu
    int m_levelNumber = 1;

protected:
    ControlLayer() = default;
    void openPause(bool click);
    void restorePauseButton();
    void addDropMeter();
    fw::Node* m_meter = nullptr;        // child: the track, holding the fill
    fw::Sprite* m_meterFill = nullptr;  // child of the track
    float m_dropFill = -1.f;
};

class PauseLayer : public fw::Layer {
public:
    static PauseLayer* create(int level);
    bool init() override;
    // The pictures it opens with (sprite frames or image files): what the screen before it decodes ahead.
    static std::vector<std::string> pictures();

    void resumeFunc(fw::Ref* sender);
    void restartFunc(fw::Ref* sender);
    void menuFunc(fw::Ref* sender);
    // Opens the settings over the panel.
    void settingsFunc(fw::Ref* sender);
    // Closes them (without a click: the Back key that does it has clicked); false when they are not up.
    bool closeSettings();
    void saveHighCol(int value);

    int m_levelNumber = 1;
    SettingsLayer* m_settings = nullptr;  // child while shown

protected:
    PauseLayer() = default;
    ControlLayer* controlBar() const;
};
