// The settings panel: opened from the start screen's gear and from the pause panel; the volumes move in
// steps of 10 %, reach the sound device, are stored and read back at the next launch, and agree with the
// old on/off switches; fullscreen where the platform has a window; calm effects.
#include "flows/FlowSupport.h"
#include "fw/Platform.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/GameSettings.h"
#include "screens/ControlLayer.h"
#include "screens/LevelCompleteLayer.h"
#include "screens/SettingsLayer.h"
#include "screens/StartLayer.h"
#include "widgets/DescentWarning.h"

namespace {

using flowtest::FlowTest;
using flowtest::panelPoint;

// Where the panel's buttons are (the panel shows at its size over the start screen).
const fw::Vec2 kGear(412, 213), kMusicDown(96, 556), kMusicUp(384, 556), kEffectsDown(96, 466), kEffectsUp(384, 466),
    kFirstSwitch(370, 390), kSecondSwitch(370, 318), kDone(240, 222);

class Settings : public FlowTest {
protected:
    SettingsLayer* openFromStart() {
        launch();
        press(kGear);
        StartLayer* s = screenAs<StartLayer>();
        return s ? s->m_settings : nullptr;
    }
    void press(const fw::Vec2& p) { tapNow(p.x, p.y); }
    void press(const fw::Vec2& p, int times) {
        for (int i = 0; i < times; ++i) press(p);
    }
    // The last volume the device was told, or -1.
    float lastVolume(const std::string& op) {
        float v = -1;
        for (const auto& r : audio().records())
            if (r.op == op) v = r.volume;
        return v;
    }
    static AFEUserDefaultManager* switches() { return AFEUserDefaultManager::sharedAFEUserDefaultManager(); }
    // Launches again over the same store, as the next run of the game would.
    void relaunch() {
        director().reset();
        m_app.reset();  // lets go of the sound device, as the end of a run does
        AFEUserDefaultManager::resetForTests();
        fw::platform().audio = m_session->audio;
        audio().clear();
        launch();
    }
    static void fullscreenKey() {
        fw::InputEvent e;
        e.type = fw::InputEvent::Type::Fullscreen;
        fw::eventQueue().push(e);
        frames(1);
    }
    int playedMusic(const std::string& file) {
        int n = 0;
        for (const auto& r : audio().records()) n += r.op == "playMusic" && r.file == file;
        return n;
    }
};

// From 100 % down in steps to 30 %: each step reaches the device and the store, the music stays on; down
// to 0 switches the music off (the old switch's key) and pauses it, keeping the last level (10 %) for
// when the old switch turns it on again; one step up switches it on at 10 % and starts the title music.
TEST_F(Settings, MusicVolumeStepsAgreeWithTheOldSwitch) {
    SettingsLayer* panel = openFromStart();
    ASSERT_TRUE(panel);
    tapNow(240, 415);  // Play, under the panel's shade: nothing
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_EQ(screen(), "StartLayer");
    EXPECT_EQ(gamesettings::musicVolume(), 100);
    press(kMusicDown, 7);
    EXPECT_EQ(gamesettings::musicVolume(), 30);
    EXPECT_FLOAT_EQ(lastVolume("musicVolume"), 0.3f);
    EXPECT_EQ(store().getInt(gamesettings::kMusicVolumeKey, 0), 30);
    EXPECT_TRUE(switches()->m_musicOn);
    EXPECT_EQ(panel->m_musicBar->imageName(), "setbar3.png");

    audio().clear();
    press(kMusicDown, 3);
    EXPECT_EQ(gamesettings::musicVolume(), 0);
    EXPECT_FALSE(switches()->m_musicOn);
    EXPECT_FALSE(store().getBool("fwqewe", true));
    EXPECT_EQ(store().getInt(gamesettings::kMusicVolumeKey, 0), 10);
    EXPECT_EQ(audioCount("pauseMusic"), 1);
    EXPECT_EQ(panel->m_musicBar->imageName(), "setbar0.png");
    press(kMusicDown);  // already off: nothing more
    EXPECT_EQ(audioCount("pauseMusic"), 1);

    audio().clear();
    press(kMusicUp);
    EXPECT_EQ(gamesettings::musicVolume(), 10);
    EXPECT_TRUE(store().getBool("fwqewe", false));
    EXPECT_EQ(playedMusic("sound/welcomebgsnd.mp3"), 1);
    EXPECT_EQ(audioCount("playMusic"), 1);
    press(kMusicUp, 12);
    EXPECT_EQ(gamesettings::musicVolume(), 100);  // held at full
}

// Effects at 0 are the old switch off: the store says so, the start screen's toggle shows it, and no
// button clicks; the click of a step is heard at the level just set.
TEST_F(Settings, EffectsAtZeroAreTheOldSwitchOff) {
    SettingsLayer* panel = openFromStart();
    ASSERT_TRUE(panel);
    press(kEffectsDown, 10);
    EXPECT_FALSE(switches()->m_soundOn);
    EXPECT_FALSE(store().getBool("fdawef", true));
    const int silent = clicks();
    press(kEffectsDown);
    press(kFirstSwitch);
    EXPECT_EQ(clicks(), silent);
    press(kEffectsUp);
    EXPECT_EQ(clicks(), silent + 1);
    EXPECT_FLOAT_EQ(lastVolume("effectsVolume"), 0.1f);
    press(kEffectsUp, 3);
    press(kEffectsDown, 5);
    press(kDone);
    StartLayer* start = screenAs<StartLayer>();
    EXPECT_FALSE(start->m_settings);
    EXPECT_TRUE(start->m_soundOffMenu->isVisible());
    EXPECT_FALSE(start->m_soundOnMenu->isVisible());

    // The old toggle switches effects on again at the last level they had.
    tapNow(69, 336);
    EXPECT_EQ(gamesettings::effectsVolume(), 10);
}

// What was set is read back at the next launch: the device hears the stored volumes before the first
// sound, the sliders show them. A fresh store leaves the device at full and asks nothing of it.
TEST_F(Settings, StoredVolumesAreAppliedAtTheNextLaunch) {
    launch();
    EXPECT_EQ(audioCount("musicVolume") + audioCount("effectsVolume"), 0);
    press(kGear);
    press(kMusicDown, 7);
    press(kEffectsDown, 5);
    relaunch();
    ASSERT_GE(audio().records().size(), 2u);
    EXPECT_EQ(audio().records()[0].op, "musicVolume");
    EXPECT_FLOAT_EQ(audio().records()[0].volume, 0.3f);
    EXPECT_EQ(audio().records()[1].op, "effectsVolume");
    EXPECT_FLOAT_EQ(audio().records()[1].volume, 0.5f);
    press(kGear);
    SettingsLayer* panel = screenAs<StartLayer>()->m_settings;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->m_musicBar->imageName(), "setbar3.png");
    EXPECT_EQ(panel->m_effectsBar->imageName(), "setbar5.png");
}

// A damaged store's volumes read as full; the steps are held to 0..100.
TEST_F(Settings, DamagedVolumesReadAsFull) {
    for (int stored : {-20, 0, 5, 35, 101, 1000}) EXPECT_EQ(gamesettings::heldVolume(stored), 100) << stored;
    for (int stored : {10, 30, 100}) EXPECT_EQ(gamesettings::heldVolume(stored), stored);
    storeInt(gamesettings::kMusicVolumeKey, 45);
    launch();
    EXPECT_EQ(gamesettings::musicVolume(), 100);
    EXPECT_EQ(audioCount("musicVolume"), 0);
}

// Fullscreen is offered only where the platform has a window switch; it is switched, stored, and switched
// on again at the first frame of the next launch.
TEST_F(Settings, FullscreenWhereThePlatformHasAWindow) {
    SettingsLayer* panel = openFromStart();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->m_fullscreenItem);
    press(kDone);

    auto full = std::make_shared<bool>(false);
    auto switched = std::make_shared<int>(0);
    fw::platform().isFullscreen = [full] { return *full; };
    fw::platform().setFullscreen = [full, switched](bool on) {
        *full = on;
        ++*switched;
    };
    press(kGear);
    panel = screenAs<StartLayer>()->m_settings;
    ASSERT_TRUE(panel && panel->m_fullscreenItem);
    press(kFirstSwitch);
    EXPECT_TRUE(*full);
    EXPECT_TRUE(store().getBool(gamesettings::kFullscreenKey, false));
    *full = false;  // the next run opens its window as it always does
    relaunch();
    frames(1);
    EXPECT_TRUE(*full);
    EXPECT_EQ(*switched, 2);
    fw::platform().isFullscreen = nullptr;
    fw::platform().setFullscreen = nullptr;
}

// The fullscreen key (F11) switches the window through the settings: the stored choice follows it, and so
// does a panel that is open. Without a window of its own nothing is switched and nothing stored.
TEST_F(Settings, TheFullscreenKeyAndTheStoredSettingAgree) {
    launch();
    fullscreenKey();
    EXPECT_FALSE(store().has(gamesettings::kFullscreenKey));

    auto full = std::make_shared<bool>(false);
    fw::platform().isFullscreen = [full] { return *full; };
    fw::platform().setFullscreen = [full](bool on) { *full = on; };
    fullscreenKey();
    EXPECT_TRUE(*full);
    EXPECT_TRUE(store().getBool(gamesettings::kFullscreenKey, false));
    press(kGear);
    SettingsLayer* panel = screenAs<StartLayer>()->m_settings;
    ASSERT_TRUE(panel && panel->m_fullscreenItem);
    EXPECT_EQ(panel->m_fullscreenItem->getChildren().front()->imageName(), "setswitchon.png");
    fullscreenKey();
    EXPECT_FALSE(*full);
    EXPECT_FALSE(store().getBool(gamesettings::kFullscreenKey, true));
    EXPECT_EQ(panel->m_fullscreenItem->getChildren().front()->imageName(), "setswitchoff.png")
        << "the open panel shows what the key did";
    press(kFirstSwitch);  // and the panel's own switch after the key
    EXPECT_TRUE(*full);
    EXPECT_TRUE(store().getBool(gamesettings::kFullscreenKey, false));
    fw::platform().isFullscreen = nullptr;
    fw::platform().setFullscreen = nullptr;
}

// Calm effects, off by default: the win panel's first star starts at 3 times its size instead of 50, and
// the ceiling copy of the drop warning stands still while the HURRY banner shows.
TEST_F(Settings, CalmEffectsCalmTheStarsAndTheCeiling) {
    EXPECT_FALSE(gamesettings::calmEffects());
    EXPECT_FLOAT_EQ(gamesettings::winStarStartScale(), 50.f);
    SettingsLayer* panel = openFromStart();
    ASSERT_TRUE(panel);
    press(kFirstSwitch);  // without a window the first switch is calm effects
    EXPECT_TRUE(store().getBool(gamesettings::kCalmEffectsKey, false));
    EXPECT_EQ(panel->m_calmItem->getChildren().front()->imageName(), "setswitchon.png");
    EXPECT_FLOAT_EQ(gamesettings::winStarStartScale(), 3.f);

    GameScene* s = GameScene::create(1);
    show(s);
    const fw::Node* ceiling = s->getChildByTag(GameScene::kCeilingTag);
    ASSERT_TRUE(ceiling);
    while (!s->descentWarning()->isVisible()) frames(1);
    const fw::Node* copy = s->descentWarning()->getChildren().front();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_EQ(copy->getPosition(), ceiling->getPosition()) << "frame " << i;
    }
    s->m_shotCount = 10;
    s->levelCompleteFun();
    // The first star, in the first frame it shows.
    const fw::Node* star = nullptr;
    for (int i = 0; i < 300 && !star; ++i) {
        frames(1);
        for (const fw::Node* c : s->getChildByTag(GameScene::kOverlayTag)->getChildren())
            if (c->imageName() == "bigstar.png") star = c;
    }
    ASSERT_TRUE(star);
    EXPECT_FLOAT_EQ(star->getScaleX(), 3.f);
}

// From the pause panel: the settings open over it, the Back key closes them and leaves the game paused,
// and Back again continues the game. Music switched on there starts the level's music, held paused.
TEST_F(Settings, FromThePausePanelBackClosesTheSettingsFirst) {
    storeInt("fwqewe", 0);
    launch();
    GameScene* s = GameScene::create(3);
    show(s);
    frames(40);
    backNow();
    seconds(0.5);
    ASSERT_TRUE(director().isPaused());
    auto* pause = dynamic_cast<PauseLayer*>(s->m_controlLayer->getChildByTag(ControlLayer::kPanelTag));
    ASSERT_TRUE(pause);
    const fw::Vec2 button = panelPoint(240, 231);
    tapNow(button.x, button.y);
    ASSERT_TRUE(pause->m_settings);
    audio().clear();
    press(kMusicUp);
    EXPECT_EQ(audioCount("playMusic"), 1);
    EXPECT_EQ(playedMusic("sound/bg_game_1.mp3"), 1);
    EXPECT_EQ(audioCount("pauseMusic"), 1);
    const int clicksBefore = clicks();
    backNow();
    EXPECT_EQ(clicks(), clicksBefore + 1);  // the Back key's one click
    EXPECT_FALSE(pause->m_settings);
    EXPECT_TRUE(director().isPaused());
    EXPECT_TRUE(s->m_controlLayer->getChildByTag(ControlLayer::kPanelTag));
    backNow();
    frames(2);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(audioCount("resumeMusic"), 1);
}

// The settings changed by the keys alone and by the pad alone, from the start screen and from the pause
// panel: a volume's bar takes Left and Right, Down goes on to the next row, Return flips a switch, Back
// closes the panel; what was set is stored and read back at the next launch.
struct ByKeys {
    const char* name;
    const char* words;  // as the flow tests press them (FlowTest::pressWords)
    int music, effects;
    bool calm;
};

class SettingsByKeys : public Settings, public ::testing::WithParamInterface<ByKeys> {};

TEST_P(SettingsByKeys, AreStoredAndReadBack) {
    const ByKeys& c = GetParam();
    launch();
    frames(10);
    pressWords(c.words);
    EXPECT_FALSE(screenAs<StartLayer>() && screenAs<StartLayer>()->m_settings) << "the panel is closed";
    EXPECT_EQ(gamesettings::musicVolume(), c.music);
    EXPECT_EQ(gamesettings::effectsVolume(), c.effects);
    EXPECT_EQ(gamesettings::calmEffects(), c.calm);
    EXPECT_EQ(store().getInt(gamesettings::kMusicVolumeKey, gamesettings::kFullVolume), c.music);
    EXPECT_EQ(store().getInt(gamesettings::kEffectsVolumeKey, gamesettings::kFullVolume), c.effects);
    relaunch();
    EXPECT_EQ(gamesettings::musicVolume(), c.music);
    EXPECT_EQ(gamesettings::effectsVolume(), c.effects);
    EXPECT_EQ(gamesettings::calmEffects(), c.calm);
}

const ByKeys kByKeys[] = {
    {"Keys", "shift+tab return left left left down left down return escape", 70, 90, true},
    {"Pad", "pad:x pad:x pad:x pad:x pad:x pad:a pad:left pad:left pad:left pad:down pad:left pad:down pad:a pad:b", 70,
     90, true},
    {"RightHeldAtFull", "shift+tab return right right down left left right escape", 100, 90, false},
    {"FromThePausePanel", "return return return escape down return left down left left escape escape", 90, 80, false},
    {"PadFromThePausePanel", "pad:a pad:a pad:a pad:start pad:down pad:a pad:down pad:down pad:a pad:b pad:b", 100, 100,
     true},
};

INSTANTIATE_TEST_SUITE_P(Settings, SettingsByKeys, ::testing::ValuesIn(kByKeys),
                         [](const ::testing::TestParamInfo<ByKeys>& p) { return std::string(p.param.name); });

}  // namespace
