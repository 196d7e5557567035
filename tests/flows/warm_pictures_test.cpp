// The pictures each screen names for the screen before it to decode ahead are pictures that screen
// really shows once it is up (a renamed or dropped picture would leave the tap waiting for a decode).
#include <functional>
#include <set>

#include "flows/FlowSupport.h"
#include "screens/ControlLayer.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelCompleteLayer.h"
#include "screens/LevelFailedLayer.h"
#include "screens/LevelSelectLayer.h"
#include "screens/SettingsLayer.h"

namespace {

using flowtest::FlowTest;

// Collects the image name of each node in a scene's tree into a set and checks it against the
// lists that the screens give. The table test launches the game once, then takes its rows in
// order: a row reaches its screen by taps or by building a scene, lets some frames pass where
// needed, and each listed name is looked up in the set. Pictures on screen that no list names are
// accepted. A final check compares the play scene's own overlay list with the three overlays'
// lists.
void shownUnder(const fw::Node* n, std::set<std::string>& out) {
    if (!n->imageName().empty()) out.insert(n->imageName());
    for (const fw::Node* c : n->getChildren()) shownUnder(c, out);
}

class WarmPictures : public FlowTest {
protected:
    // Visibility is not looked at, so a picture on a hidden node counts as shown.
    static std::set<std::string> shownNow() {
        std::set<std::string> names;
        shownUnder(director().getRunningScene(), names);
        return names;
    }
};

TEST_F(WarmPictures, EveryScreenNamesPicturesItShows) {
    struct Row {
        const char* screen;
        std::function<void()> reach;
        std::vector<std::string> named;
    };
    // The named lists are computed here, before the launch below; only reach waits for the loop.
    // The first row must stay first, because it taps the start screen that the launch leaves.
    const Row rows[] = {
        {"settings over the start screen (the first screen, launched below)",
         [] {
             frames(30);
             tap(412, 213);  // the gear
             frames(10);
         },
         SettingsLayer::pictures()},
        {"theme selection", [] { show(LayerThemeSelect::scene(1)); }, LayerThemeSelect::pictures()},
        {"level list", [] { show(LevelSelectLayer::scene(2)); }, LevelSelectLayer::pictures()},
        {"play scene of theme 1", [] { show(GameScene::create(3)); }, GameScene::pictures(3)},
        {"play scene of theme 2", [] { show(GameScene::create(40)); }, GameScene::pictures(40)},
        {"play scene of theme 3", [] { show(GameScene::create(75)); }, GameScene::pictures(75)},
        {"pause page",
         [] {
             show(GameScene::create(5));
             frames(40);
             tap(385, 676);  // the pause button
             frames(30);
         },
         PauseLayer::pictures()},
        {"level complete",
         [] {
             GameScene* s = GameScene::create(7);
             show(s);
             s->levelCompleteFun();
             frames(180);
         },
         LevelCompleteLayer::pictures()},
        {"level failed",
         [] {
             GameScene* s = GameScene::create(12);
             show(s);
             s->levelFailedFun();
             frames(120);
         },
         LevelFailedLayer::pictures()},
    };
    // 75 is the highest level a row opens.
    storeInt("maxlevelpop", 75);
    launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        row.reach();
        const std::set<std::string> shown = shownNow();
        EXPECT_FALSE(row.named.empty());
        for (const std::string& name : row.named) EXPECT_EQ(shown.count(name), 1u) << name;
    }
    // The play scene names the overlays of its level for itself.
    std::vector<std::string> overlays = PauseLayer::pictures();
    // The comparison is of vectors, so order counts: pause, then complete, then failed.
    for (const auto& more : {LevelCompleteLayer::pictures(), LevelFailedLayer::pictures()})
        overlays.insert(overlays.end(), more.begin(), more.end());
    EXPECT_EQ(GameScene::overlayPictures(), overlays);
}

}  // namespace
