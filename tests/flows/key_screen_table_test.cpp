// Every screen reachable and leavable by the keys alone, and by the pad alone: each row starts from a
// fresh launch (levels 1 to 12 open), presses its keys one after another (each settles, and a scene
// change finishes, before the next) and names the screen reached. The end of a level (won or lost) is
// reached by playing, so those rows start on the overlay. A row runs under a phone host unless it names
// the desktop (no More, a plain quit confirmation) or the browser (no quitting at all).
#include "flows/FlowSupport.h"
#include "fw/HostBridge.h"

namespace {

using flowtest::FlowTest;

struct Row {
    const char* name;
    const char* keys;            // words: return space escape tab up down left right shift+tab; pad:NAME
    const char* screen;          // the screen reached ("ended": the game closed)
    int level = 0;               // and the level of a play scene (0: any)
    const char* start = "";      // "won" / "lost": the row starts on that overlay of level 7
    const char* host = "phone";  // "desktop", "browser": what the platform's host offers
};

bool holds(const fw::Node* node, const std::string& type) {
    if (node->typeName() == type) return true;
    for (const fw::Node* child : node->getChildren())
        if (holds(child, type)) return true;
    return false;
}

fw::HostOffers offersOf(const std::string& host) {
    fw::HostOffers offers;
    offers.phonePages = host == "phone";
    offers.quit = host != "browser";
    return offers;
}

class KeyScreenTable : public FlowTest, public ::testing::WithParamInterface<Row> {
protected:
    // The overlay on top when there is one, else the screen.
    static std::string reached() {
        if (director().isEnded()) return "ended";
        const fw::Node* scene = director().getRunningScene();
        if (!scene) return "";
        for (const char* overlay : {"SettingsLayer", "LayerMoreGames", "LayerExitGame", "PauseLayer",
                                    "LevelCompleteLayer", "LevelFailedLayer"})
            if (holds(scene, overlay)) return overlay;
        return screen();
    }
};

TEST_P(KeyScreenTable, KeysLeadToTheScreen) {
    const Row& row = GetParam();
    storeInt("maxlevelpop", 12);
    bridge().setOffers(offersOf(row.host));
    launch();
    frames(10);
    if (std::string(row.start) != "") {
        GameScene* s = GameScene::create(7);
        show(s);
        frames(30);
        std::string(row.start) == "won" ? s->levelCompleteFun() : s->levelFailedFun();
        frames(180);
    }
    pressWords(row.keys);
    EXPECT_EQ(reached(), row.screen) << row.keys;
    if (row.level) {
        GameScene* g = screenAs<GameScene>();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->levelNumber, row.level);
    }
    if (std::string(row.screen) == "GameScene") {
        EXPECT_FALSE(director().isPaused());
    }
}

const Row kRows[] = {
    // the start screen and its pages
    {"StartPlay", "return", "LayerThemeSelect"},
    {"StartBack", "escape", "LayerExitGame"},
    {"ExitPageCancel", "escape return", "StartLayer"},
    {"ExitPageBack", "escape escape", "StartLayer"},
    {"StartHowTo", "down right return", "HelpLayer"},
    {"HowToBack", "down right return return", "StartLayer"},
    {"HowToBackKey", "down right return escape", "StartLayer"},
    {"StartMore", "tab tab return", "LayerMoreGames"},
    {"MoreClose", "tab tab return return", "StartLayer"},
    {"MoreBackKey", "tab tab return escape", "StartLayer"},
    {"ShiftTabStepsBack", "shift+tab shift+tab shift+tab shift+tab return", "LayerMoreGames"},
    // theme selection
    {"ThemeEnter", "return return", "LevelSelectLayer"},
    {"ThemeBackKey", "return escape", "StartLayer"},
    {"ThemeBackButton", "return down return", "StartLayer"},
    {"ThemeLeftOnTheFirstPage", "return left", "StartLayer"},
    {"ThemeLockedPageStays", "return right return", "LayerThemeSelect"},
    {"ThemeRightThenLeft", "return right left return", "LevelSelectLayer"},
    // the level list: the highest open level first, Up one level, Down past the last open one to Back
    {"LevelHighestOpen", "return return return", "GameScene", 12},
    {"LevelUpOne", "return return up return", "GameScene", 11},
    {"LevelUpFive", "return return up up up up up return", "GameScene", 7},
    {"LevelDownToBack", "return return down return", "LayerThemeSelect"},
    {"LevelBackKey", "return return escape", "LayerThemeSelect"},
    // a level and its pause panel
    {"PlayPause", "return return return escape", "PauseLayer"},
    {"PauseContinue", "return return return escape return", "GameScene", 12},
    {"PauseBackKey", "return return return escape escape", "GameScene", 12},
    {"PauseRestart", "return return return escape left return", "GameScene", 12},
    {"PauseHome", "return return return escape left left return", "StartLayer"},
    // the end of a level
    {"WonContinue", "return", "GameScene", 8, "won"},
    {"WonReplay", "left return", "GameScene", 7, "won"},
    {"WonHome", "left left return", "StartLayer", 0, "won"},
    {"WonBackKey", "escape", "StartLayer", 0, "won"},
    {"LostReplay", "return", "GameScene", 7, "lost"},
    {"LostMore", "left return", "LayerMoreGames", 0, "lost"},
    {"LostMoreClosed", "left return return", "LevelFailedLayer", 0, "lost"},
    {"LostHome", "left left return", "StartLayer", 0, "lost"},
    // the pad alone: D-pad, A presses, B is Back, X steps, Start pauses and then continues
    {"PadStartPlay", "pad:a", "LayerThemeSelect"},
    {"PadStartBack", "pad:b", "LayerExitGame"},
    {"PadExitCancel", "pad:b pad:a", "StartLayer"},
    {"PadHowTo", "pad:down pad:right pad:a", "HelpLayer"},
    {"PadHowToBack", "pad:down pad:right pad:a pad:b", "StartLayer"},
    {"PadMoreAndClose", "pad:x pad:x pad:a pad:a", "StartLayer"},
    {"PadThemeBack", "pad:a pad:b", "StartLayer"},
    {"PadThemeBackButton", "pad:a pad:down pad:a", "StartLayer"},
    {"PadLevel", "pad:a pad:a pad:up pad:a", "GameScene", 11},
    {"PadLevelBack", "pad:a pad:a pad:back", "LayerThemeSelect"},
    {"PadStartPauses", "pad:a pad:a pad:a pad:start", "PauseLayer"},
    {"PadStartContinues", "pad:a pad:a pad:a pad:start pad:start", "GameScene", 12},
    {"PadPauseHome", "pad:a pad:a pad:a pad:start pad:left pad:left pad:a", "StartLayer"},
    {"PadWonContinue", "pad:a", "GameScene", 8, "won"},
    {"PadWonBack", "pad:b", "StartLayer", 0, "won"},
    {"PadLostReplay", "pad:a", "GameScene", 7, "lost"},
    {"PadLostHome", "pad:left pad:left pad:a", "StartLayer", 0, "lost"},
    // the settings panel: from the gear (last in reading order) and from the pause panel; its Done and
    // the Back key close it again
    {"StartSettings", "shift+tab return", "SettingsLayer"},
    {"SettingsBackKey", "shift+tab return escape", "StartLayer"},
    {"SettingsDoneByTab", "shift+tab return shift+tab return", "StartLayer"},
    {"SettingsDoneByArrows", "shift+tab return down down down return", "StartLayer"},
    {"SettingsSliderKeepsLeftRight", "shift+tab return left right left down down down return", "StartLayer"},
    {"PauseSettings", "return return return escape down return", "SettingsLayer"},
    {"PauseSettingsBackKey", "return return return escape down return escape", "PauseLayer"},
    {"PauseSettingsDone", "return return return escape down return shift+tab return", "PauseLayer"},
    {"PauseSettingsDoneContinue", "return return return escape down return shift+tab return up return", "GameScene",
     12},
    {"PadSettings", "pad:x pad:x pad:x pad:x pad:x pad:a", "SettingsLayer"},
    {"PadSettingsBack", "pad:x pad:x pad:x pad:x pad:x pad:a pad:b", "StartLayer"},
    {"PadPauseSettingsBack", "pad:a pad:a pad:a pad:start pad:down pad:a pad:b", "PauseLayer"},
    // no phone host: no More, a plain quit confirmation on the desktop, nothing to leave in the browser
    {"DesktopStartBack", "escape", "LayerExitGame", 0, "", "desktop"},
    {"DesktopQuitCancel", "escape return", "StartLayer", 0, "", "desktop"},
    {"DesktopQuitBackKey", "escape escape", "StartLayer", 0, "", "desktop"},
    {"DesktopQuit", "escape left return", "ended", 0, "", "desktop"},
    {"DesktopPadQuit", "pad:b pad:left pad:a", "ended", 0, "", "desktop"},
    {"DesktopNoMoreOnTheWay", "tab tab tab tab return", "SettingsLayer", 0, "", "desktop"},
    {"DesktopSettingsFullRound", "shift+tab return down down down down return", "StartLayer", 0, "", "desktop"},
    {"DesktopLostHome", "left return", "StartLayer", 0, "lost", "desktop"},
    {"DesktopLostReplay", "return", "GameScene", 7, "lost", "desktop"},
    {"DesktopPadLostHome", "pad:left pad:a", "StartLayer", 0, "lost", "desktop"},
    {"BrowserStartBack", "escape", "StartLayer", 0, "", "browser"},
    {"BrowserPadStartBack", "pad:b pad:a", "LayerThemeSelect", 0, "", "browser"},
    {"BrowserLevel", "return return return", "GameScene", 12, "", "browser"},
};

INSTANTIATE_TEST_SUITE_P(Flows, KeyScreenTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace
