/*
 * Builds the panel's controls over a shade and ties them to the stored game settings. init lays
 * out the rows with starting pictures, then refresh chooses the real frames from gamesettings. The
 * volume and switch handlers change the setting and call refresh, so the pictures follow the
 * stored values and the panel keeps no copy of them. A volume's buttons and its slider reach the
 * same handlers. Two functions given to create lead back to the opener: one runs when the music
 * volume rises from 0, the other after the panel has left its parent.
 */
#include "screens/SettingsLayer.h"

#include <cstdio>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fw/Audio.h"
#include "fw/Director.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/GameSettings.h"
#include "widgets/AFEMenu.h"
#include "widgets/StepSlider.h"

namespace {

constexpr float kPanelY = 430.f, kTitleY = 651.f;
constexpr float kLabelX = 68.f;
constexpr float kMinusX = 96.f, kBarX = 244.f, kPlusX = 384.f, kSwitchX = 370.f;
constexpr float kMusicY = 556.f, kEffectsY = 466.f, kFirstSwitchY = 390.f, kSwitchRowHeight = 72.f;
constexpr float kLabelAbove = 36.f;  // a volume's label sits over its slider
constexpr float kDoneY = 222.f;
// The panel's own picture (beside the shade over the screen that opens it).
const char* const kPanel = "settingsbg.png";

// The frame number is the count of volume steps: with steps of 10, 70 % gives setbar7.png and 0
// gives setbar0.png.
std::string barFrame(int percent) {
    char name[32];
    std::snprintf(name, sizeof name, "setbar%d.png", percent / gamesettings::kVolumeStep);
    return name;
}

const char* switchFrame(bool on) { return on ? "setswitchon.png" : "setswitchoff.png"; }

// Both images show the same state, so a press does not flash the opposite one. Both sprites are
// fetched before either is set: if one is missing, the item keeps the matching pair it had.
void showSwitch(fw::MenuItem* item, bool on) {
    if (!item) return;
    fw::Sprite* normal = ui::frame(switchFrame(on));
    fw::Sprite* selected = ui::frame(switchFrame(on));
    if (!normal || !selected) return;
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
}

fw::Sprite* addLabel(fw::Node* parent, const char* frame, float x, float y) {
    fw::Sprite* label = ui::frame(frame);
    if (!label) return nullptr;
    // Anchored at the middle of its left edge, so labels of different widths start at the same x.
    label->setAnchorPoint(fw::Vec2(0.f, 0.5f));
    return ui::addPicture(parent, label, fw::Vec2(x, y), 3);
}

}  // namespace

SettingsLayer* SettingsLayer::create(std::function<void()> musicSwitchedOn, std::function<void()> closed) {
    SettingsLayer* layer = new (std::nothrow) SettingsLayer();
    if (!layer) return nullptr;
    // Both functions are in place before init runs. The layer goes to autorelease only once init
    // has succeeded; until then it is deleted here directly.
    layer->m_musicSwitchedOn = std::move(musicSwitchedOn);
    layer->m_closed = std::move(closed);
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::vector<std::string> SettingsLayer::pictures() { return {ui::kShadePicture, kPanel}; }

bool SettingsLayer::init() {
    if (!fw::Layer::init()) return false;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const fw::Vec2 origin = director.getVisibleOrigin();

    fw::MenuItem* shade = ui::shadeItem();
    if (!shade) return false;
    shade->setOpacity(190);
    // The shade and Done are required, and init fails without them: the shade keeps touches from
    // the screen below and Done closes the panel. A missing volume or switch row is tolerated.
    if (!ui::addMenu(this, shade, fw::Vec2(visible.width / 2, visible.height / 2 + origin.y), 0)) return false;
    ui::addPicture(this, ui::frame(kPanel), fw::Vec2(240, kPanelY), 1);
    ui::addPicture(this, ui::frame("settings.png"), fw::Vec2(240, kTitleY), 2);

    fw::MenuItem* music =
        addVolumeRow("setmusic.png", kMusicY, m_musicBar, &SettingsLayer::musicDown, &SettingsLayer::musicUp);
    if (music) music->setDefaultFocus(true);  // the keys start on the music volume
    addVolumeRow("seteffects.png", kEffectsY, m_effectsBar, &SettingsLayer::effectsDown, &SettingsLayer::effectsUp);
    // The switches fill the rows from the top. With the fullscreen row, calm effects sits at 390 -
    // 72 = 318; without it, calm effects moves up to 390 and m_fullscreenItem stays null.
    float y = kFirstSwitchY;
    if (gamesettings::hasFullscreen()) {
        m_fullscreenItem = addSwitchRow("setfullscreen.png", nullptr, y, &SettingsLayer::fullscreenFun);
        y -= kSwitchRowHeight;
    }
    m_calmItem = addSwitchRow("setcalm.png", "setcalmnote.png", y, &SettingsLayer::calmFun);

    m_doneItem = ui::frameItem("setdone1.png", "setdone2.png", this, &SettingsLayer::closeFun);
    if (!ui::addMenu(this, m_doneItem, fw::Vec2(240, kDoneY), 4)) return false;
    // The rows were made with a full bar and switches that are off, so this call has to come after
    // them.
    refresh();
    return true;
}

fw::MenuItem* SettingsLayer::addVolumeRow(const char* label, float y, fw::Sprite*& bar,
                                          void (SettingsLayer::*down)(fw::Ref*), void (SettingsLayer::*up)(fw::Ref*)) {
    addLabel(this, label, kLabelX, y + kLabelAbove);
    // The bar itself holds the key focus for the row (Left and Right are minus and plus); the two buttons
    // are for a finger.
    for (auto [handler, x, normal, pressed] : {std::tuple(down, kMinusX, "setminus1.png", "setminus2.png"),
                                               std::tuple(up, kPlusX, "setplus1.png", "setplus2.png")}) {
        fw::MenuItem* button = ui::frameItem(normal, pressed, this, handler);
        if (button) button->setKeyFocusable(false);
        ui::addMenu(this, button, fw::Vec2(x, y), 4);
    }
    // bar refers to the caller's member, so refresh can later change the frame of the very sprite
    // the slider shows.
    bar = ui::frame(barFrame(gamesettings::kFullVolume));
    // Only the sign of the step counts: below 0 calls down, otherwise up. One call moves the
    // volume by one step, whatever the size of the number.
    StepSlider* slider = StepSlider::create(bar, [this, down, up](int step) { (this->*(step < 0 ? down : up))(this); });
    // If the slider was not added, the member goes back to null and refresh skips it.
    if (!ui::addMenu(this, slider, fw::Vec2(kBarX, y), 3)) bar = nullptr;
    return slider;
}

fw::MenuItem* SettingsLayer::addSwitchRow(const char* label, const char* note, float y,
                                          void (SettingsLayer::*handler)(fw::Ref*)) {
    // With a note, the label moves up 9 and the note sits 17 below the row's centre: a row at 318
    // has them at 327 and 301, while the switch stays at 318.
    addLabel(this, label, kLabelX, note ? y + 9.f : y);
    if (note) addLabel(this, note, kLabelX, y - 17.f);
    fw::MenuItem* item = ui::frameItem(switchFrame(false), switchFrame(false), this, handler);
    // Null unless the menu was added, which makes showSwitch leave this row alone.
    return ui::addMenu(this, item, fw::Vec2(kSwitchX, y), 4) ? item : nullptr;
}

void SettingsLayer::refresh() {
    if (m_musicBar) m_musicBar->setSpriteFrame(barFrame(gamesettings::musicVolume()));
    if (m_effectsBar) m_effectsBar->setSpriteFrame(barFrame(gamesettings::effectsVolume()));
    showSwitch(m_fullscreenItem, gamesettings::fullscreen());
    showSwitch(m_calmItem, gamesettings::calmEffects());
}

namespace {
// Searches depth first, testing a node before its children, and returns the first panel met. A
// null node, such as when no scene is running, gives null.
SettingsLayer* findPanel(fw::Node* node) {
    if (!node) return nullptr;
    if (auto* panel = dynamic_cast<SettingsLayer*>(node)) return panel;
    for (fw::Node* child : node->getChildren())
        if (SettingsLayer* panel = findPanel(child)) return panel;
    return nullptr;
}
}  // namespace

void SettingsLayer::refreshShown() {
    if (SettingsLayer* panel = findPanel(fw::Director::instance().getRunningScene())) panel->refresh();
}

void SettingsLayer::changeMusic(int steps) {
    playButtonSound();
    const int before = gamesettings::musicVolume();
    gamesettings::setMusicVolume(before + steps * gamesettings::kVolumeStep);
    // The volume is read back because the setter decides what is stored. The music starts or
    // pauses only on crossing 0: 0 to 10 calls the opener's function, 10 to 0 pauses, and 50 to 60
    // does neither.
    const int after = gamesettings::musicVolume();
    if (before == 0 && after > 0 && m_musicSwitchedOn) m_musicSwitchedOn();
    if (before > 0 && after == 0) fw::Audio::pauseBackgroundMusic();
    refresh();
}

// The click comes after the change, so it is heard at the new level (and not at all at 0).
void SettingsLayer::changeEffects(int steps) {
    gamesettings::setEffectsVolume(gamesettings::effectsVolume() + steps * gamesettings::kVolumeStep);
    playButtonSound();
    refresh();
}

void SettingsLayer::musicDown(fw::Ref*) { changeMusic(-1); }
void SettingsLayer::musicUp(fw::Ref*) { changeMusic(1); }
void SettingsLayer::effectsDown(fw::Ref*) { changeEffects(-1); }
void SettingsLayer::effectsUp(fw::Ref*) { changeEffects(1); }

void SettingsLayer::fullscreenFun(fw::Ref*) {
    playButtonSound();
    // The new value comes from the stored setting, not from the picture, so a change made
    // elsewhere is not undone by a stale switch.
    gamesettings::setFullscreen(!gamesettings::fullscreen());
    refresh();
}

void SettingsLayer::calmFun(fw::Ref*) {
    playButtonSound();
    gamesettings::setCalmEffects(!gamesettings::calmEffects());
    refresh();
}

void SettingsLayer::closeFun(fw::Ref*) {
    playButtonSound();
    close();
}

void SettingsLayer::close() {
    // Removal from the parent can drop the last reference to the panel. This one keeps it alive
    // until the function ends.
    fw::RefPtr<SettingsLayer> keep(this);
    // Taken out of the member first and called last, so the opener hears of it when the panel is
    // already off the screen and can forget its pointer.
    std::function<void()> closed = std::move(m_closed);
    removeFromParentAndCleanup(true);
    if (closed) closed();
}
