// The settings panel: music and effects volumes in steps of 10 % (0 is off, as the old switches were),
// the window's fullscreen where there is a window, and calm effects. The start screen's gear button and
// the pause panel's Settings button open it over themselves; it shows at once (the pause panel's director
// is paused, so it cannot slide) and Done or the opener's Back key closes it.
//
// Each row is ordinary one-item menus (minus, plus, a switch), so the keys move among them as among any
// other buttons; a volume's bar holds the key focus as a slider (Left / Right step it), and the keys
// start on the music volume. A full-screen shade under them takes the touches meant for the screen below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/Menu.h"
#include "fw/Sprite.h"

class SettingsLayer : public fw::Layer {
public:
    static constexpr int kDepth = 300000;  // over every page of the screen that opens it
    static constexpr int kTag = 3030;

    // `musicSwitchedOn` starts the opener's music when the music volume rises from 0 (the title music on
    // the start screen, the level's music under the pause panel); `closed` tells the opener that the panel
    // is gone.
    static SettingsLayer* create(std::function<void()> musicSwitchedOn, std::function<void()> closed);
    // The pictures it opens with (sprite frames or image files): what the screen before it decodes ahead.
    static std::vector<std::string> pictures();
    bool init() override;

    void musicDown(fw::Ref* sender);
    void musicUp(fw::Ref* sender);
    void effectsDown(fw::Ref* sender);
    void effectsUp(fw::Ref* sender);
    void fullscreenFun(fw::Ref* sender);
    void calmFun(fw::Ref* sender);
    // Done, and the opener's Back key: the click, then the panel goes.
    void closeFun(fw::Ref* sender);
    // The same, without the click (for a Back key that has clicked already).
    void close();

    // The pictures for the settings as they stand.
    void refresh();
    // The same for a panel open on the running scene (a setting changed from outside it: F11).
    static void refreshShown();

    fw::Sprite* m_musicBar = nullptr;          // child
    fw::Sprite* m_effectsBar = nullptr;        // child
    fw::MenuItem* m_fullscreenItem = nullptr;  // null without a window of its own
    fw::MenuItem* m_calmItem = nullptr;
    fw::MenuItem* m_doneItem = nullptr;

protected:
    SettingsLayer() = default;
    void changeMusic(int steps);
    void changeEffects(int steps);
    // Minus, the bar (a slider for the keys, returned) and plus.
    fw::MenuItem* addVolumeRow(const char* label, float y, fw::Sprite*& bar, void (SettingsLayer::*down)(fw::Ref*),
                               void (SettingsLayer::*up)(fw::Ref*));
    fw::MenuItem* addSwitchRow(const char* label, const char* note, float y, void (SettingsLayer::*handler)(fw::Ref*));

    std::function<void()> m_musicSwitchedOn;
    std::function<void()> m_closed;
};
