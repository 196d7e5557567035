// Levels played to their end: one won by a script of touches on a prepared field (a swap, a straight shot that
// bursts the left pair, an aimed shot that bursts the right pair), one lost by waiting for the field.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fw/automation/Automation.h"
#include "game/PlaySupport.h"
#include "rules/Rules.h"

namespace {

using gametest::PlayTest;

class GameplayFlow : public PlayTest {
protected:
    static void runScript(const std::string& text) {
        fw::automation::Script script;
        std::string error;
        ASSERT_TRUE(fw::automation::Script::parse(text, script, error)) << error;
        fw::automation::ScriptPlayer player(script);
        for (int n; (n = player.feed()) >= 0;) frames(n);
    }
    static nlohmann::json gameBlock() {
        const nlohmann::json state = nlohmann::json::parse(fw::automation::dumpStateJson());
        return state.contains("game") ? state["game"] : nlohmann::json();
    }
};

TEST_F(GameplayFlow, WonByTouches) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    setField(s, {"...11..22"});
    setReady(s, 2);
    setWait(s, 1);
    runScript(R"(
        tap 376 129      # swap: the colour-1 bubble into the cannon
        wait 0.6
        tap 240 600      # straight up: joins the left pair, all three burst
        wait 1
        tap 414 731      # the colour-2 bubble beside the right pair
        wait 0.5
    )");
    const nlohmann::json game = gameBlock();
    ASSERT_FALSE(game.is_null());
    EXPECT_EQ(game["gameOver"], true);
    EXPECT_EQ(game["liveBubbles"], 0);
    EXPECT_EQ(game["shotCount"], 3);
    EXPECT_EQ(game["score"], 30 + 45);  // 3 x 10, then 3 x 15 on a combo of 1
    EXPECT_EQ(game["highcol"], 0);
    EXPECT_EQ(game["wait"]["kind"], 0);
    EXPECT_TRUE(s->getChildByTag(GameScene::kOverlayTag));
    EXPECT_EQ(effectCount("sound/completesnd.mp3"), 1);
    EXPECT_EQ(effectCount("sound/bubbleconnectsnd.mp3"), 6);
}

TEST_F(GameplayFlow, LostByWaiting) {
    // Level 1 untouched: the lowest row (y = 412.4) reaches the warning after four advances and crosses
    // the fail line at the fifth (frames counted from the build).
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    const int fourth = 4 * rules::kAdvanceFrames;
    runScript("frames " + std::to_string(fourth - 6) + "\n");
    EXPECT_FALSE(s->getChildByTag(GameScene::kWarningTag));
    runScript("frames 12\n");
    EXPECT_TRUE(s->getChildByTag(GameScene::kWarningTag));
    EXPECT_EQ(gameBlock()["highcol"], 4 * 46);
    EXPECT_EQ(gameBlock()["gameOver"], false);
    runScript("frames " + std::to_string(rules::kAdvanceFrames - 7) + "\n");  // one frame before the fifth advance
    EXPECT_EQ(gameBlock()["gameOver"], false);
    runScript("frames 1\n");
    EXPECT_EQ(gameBlock()["gameOver"], true);
    EXPECT_EQ(gameBlock()["highcol"], 0);
    EXPECT_EQ(effectCount("sound/failsnd.mp3"), 1);
    EXPECT_EQ(effectCount("sound/dagersnd.wav"), 5);
    EXPECT_TRUE(s->getChildByTag(GameScene::kOverlayTag));
    runScript("wait 3\ntap 240 600\nwait 1\n");
    EXPECT_EQ(gameBlock()["shotCount"], 1);  // nothing fires after the loss
    EXPECT_EQ(effectCount("sound/failsnd.mp3"), 1);
}

}  // namespace
