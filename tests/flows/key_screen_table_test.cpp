// Every screen reachable and leavable by the keys alone, and by the pad alone: each row starts from a
// fresh launch (levels 1 to 12 open), presses its keys one after another (each settles, and a scene
// change finishes, before the next) and names the screen reached. The end of a level (won or lost) is
// reached by playing, so those rows start on the overlay.
#include <sstream>

#include "flows/FlowSupport.h"

namespace {

using flowtest::FlowTest;
using Type = fw::InputEvent::Type;

struct Row {
    const char* name;
    const char* keys;        // words: return space escape tab up down left right shift+tab; pad:NAME
    const char* screen;      // the screen reached
    int level = 0;           // and the level of a play scene (0: any)
    const char* start = "";  // "won" / "lost": the row starts on that overlay of level 7
};

bool holds(const fw::Node* node, const std::string& type) {
    if (node->typeName() == type) return true;
    for (const fw::Node* child : node->getChildren())
        if (holds(child, type)) return true;
    return false;
}

class KeyScreenTable : public FlowTest, public ::testing::WithParamInterface<Row> {
protected:
    // The overlay on top when there is one, else the screen.
    static std::string reached() {
        const fw::Node* scene = director().getRunningScene();
        if (!scene) return "";
        for (const char* overlay :
             {"LayerMoreGames", "LayerExitGame", "PauseLayer", "LevelCompleteLayer", "LevelFailedLayer"})
            if (holds(scene, overlay)) return overlay;
        return screen();
    }
    static void press(const std::string& word) {
        fw::InputEvent e;
        const bool pad = word.rfind("pad:", 0) == 0;
        if (pad) {
            ASSERT_TRUE(fw::padButtonFromName(word.substr(4), e.button)) << word;
        } else if (word == "shift+tab") {
            e.key = fw::Key::Shift;
            e.type = Type::KeyDown;
            fw::eventQueue().push(e);
            e.key = fw::Key::Tab;
        } else {
            ASSERT_TRUE(fw::keyFromName(word, e.key)) << word;
        }
        e.type = pad ? Type::ButtonDown : Type::KeyDown;
        fw::eventQueue().push(e);
        frames(1);
        e.type = pad ? Type::ButtonUp : Type::KeyUp;
        fw::eventQueue().push(e);
        if (word == "shift+tab") {
            e.key = fw::Key::Shift;
            fw::eventQueue().push(e);
        }
        frames(1);
        finishTransition();
        frames(45);  // a page slides, a panel springs
    }
};

TEST_P(KeyScreenTable, KeysLeadToTheScreen) {
    const Row& row = GetParam();
    storeInt("maxlevelpop", 12);
    launch();
    frames(10);
    if (std::string(row.start) != "") {
        GameScene* s = GameScene::create(7);
        show(s);
        frames(30);
        std::string(row.start) == "won" ? s->levelCompleteFun() : s->levelFailedFun();
        frames(180);
    }
    std::istringstream words(row.keys);
    for (std::string w; words >> w;) press(w);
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
};

INSTANTIATE_TEST_SUITE_P(Flows, KeyScreenTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace
