// Building the play scene: background and music by theme, the field from the level table, the fixed
// children, the timers and the banner; levels without a layout; the touch guard; the automation block.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fw/Automation.h"
#include "game/PlaySupport.h"
#include "gameplay/FirePop.h"
#include "gameplay/GameDump.h"
#include "progress/LevelTable.h"

namespace {

using gametest::PlayTest;
using GameSceneBuild = PlayTest;

int tableBubbles(int level) {
    int n = 0;
    for (int r = 0; r < levelRowCount(level); ++r)
        for (int c = 0; c < 9; ++c) n += levelCell(level, r, c) != 0;
    return n;
}

bool hasChildShowing(const fw::Node* parent, const std::string& image) {
    for (const fw::Node* c : parent->getChildren())
        if (c->imageName() == image) return true;
    return false;
}

TEST_F(GameSceneBuild, BackgroundMusicAndFieldByLevel) {
    struct Case {
        int level;
        const char* background;
        const char* music;
    };
    const Case cases[] = {{1, "spritebg1.png", "sound/bg_game_1.mp3"},
                          {25, "spritebg1.png", "sound/bg_game_1.mp3"},
                          {26, "spritebg2.png", "sound/bg_game_2.mp3"},
                          {60, "spritebg3.png", "sound/bg_game_3.mp3"},
                          {75, "spritebg3.png", "sound/bg_game_3.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        audio().clear();
        GameScene* s = play(c.level);
        ASSERT_TRUE(s);
        EXPECT_TRUE(hasChildShowing(s, c.background));
        ASSERT_FALSE(audio().records().empty());
        EXPECT_EQ(audio().records().front().op, "playMusic");
        EXPECT_EQ(audio().records().front().file, c.music);
        EXPECT_TRUE(audio().records().front().loop);
        EXPECT_EQ(int(s->m_liveBubbles.size()), tableBubbles(c.level));
        EXPECT_EQ(s->m_rowCount, levelRowCount(c.level));
        EXPECT_EQ(s->m_colCount, 9);
        for (int col = 0; col < 9; ++col) {
            const Bubble* b = s->m_board[0][col];
            EXPECT_EQ(b ? int(b->getBubbleColor()) : 0, levelCell(c.level, 0, col));
        }
        EXPECT_TRUE(logHas("this->levelNumber: " + std::to_string(c.level)));
        director().reset();
    }
}

TEST_F(GameSceneBuild, LevelOneInDetail) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_liveBubbles.size(), 62u);
    EXPECT_EQ(boardRows(s, 9).front(), "222222222");
    EXPECT_EQ(boardRows(s, 9).back(), "..25552..");
    // The list starts in row-major order, each bubble at its cell's centre.
    const Bubble* first = s->m_liveBubbles.front();
    EXPECT_EQ(first->getRowIndex(), 0);
    EXPECT_EQ(first->getColumnIndex(), 0);
    EXPECT_EQ(first->getPosition(), fw::Vec2(69, 731));
    const Bubble* last = s->m_liveBubbles.back();
    EXPECT_EQ(last->getRowIndex(), 8);
    EXPECT_EQ(last->getColumnIndex(), 6);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_EQ(s->m_fireLineY, 100);
    EXPECT_EQ(s->m_shotCount, 1);
    // Fixed children.
    EXPECT_TRUE(s->getChildByTag(GameScene::kCeilingTag));
    EXPECT_EQ(s->getChildByTag(GameScene::kCeilingTag)->getPosition(), fw::Vec2(240, 1003));
    EXPECT_TRUE(s->getChildByTag(GameScene::kControlTag));
    ASSERT_TRUE(s->cannon());
    EXPECT_EQ(s->cannon()->getPosition(), fw::Vec2(240, 116));
    EXPECT_EQ(s->m_curReady->getPosition(), fw::Vec2(240, 115));
    EXPECT_EQ(s->m_curWait->getPosition(), fw::Vec2(376, 129));
    EXPECT_EQ(s->m_curReady->getTag(), GameScene::kBubbleTag);
    int swapMenus = 0;
    for (const fw::Node* c : s->getChildren()) swapMenus += c->getTag() == GameScene::kSwapTag;
    EXPECT_EQ(swapMenus, 2);
    EXPECT_TRUE(s->isScheduled(&GameScene::updateBubble));
    EXPECT_TRUE(s->isScheduled(&GameScene::appearLine));
    EXPECT_TRUE(s->isScheduled(&GameScene::isFail));
    EXPECT_EQ(effectCount("sound/shoot.mp3"), 1);  // the ready bubble's arrival
    bool resetTo5 = false;
    for (const auto& r : bridge().records())
        if (r.call == "CPP_resetBannerPosition" && !r.args.empty() && r.args[0].i == 5) resetTo5 = true;
    EXPECT_TRUE(resetTo5);
}

TEST_F(GameSceneBuild, NoSceneOutsideTheLevels) {
    for (int level : {76, 0, -3, 100, 1000}) {
        fw::clearLog();
        EXPECT_EQ(GameScene::create(level), nullptr) << level;
        EXPECT_EQ(fw::logLines().size(), 1u) << level;
        EXPECT_TRUE(logHas("level " + std::to_string(level))) << level;
    }
}

TEST_F(GameSceneBuild, MissingBackgroundFailsTheBuild) {
    fw::SpriteFrameCache::instance().removeAll();
    gametest::addBlankFrame("bubble_1.png", 46, 46);
    EXPECT_EQ(GameScene::create(1), nullptr);
}

TEST_F(GameSceneBuild, TouchGuard) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    frames(1);
    tap(240, 200);  // claimed; in the cannon's strip: no shot, but the advance is held back
    frames(1);
    EXPECT_EQ(s->m_advanceState, 1);
    EXPECT_EQ(s->m_shotCount, 1);
    frames(16);
    tap(240, 600);  // 300 ms after the claimed one: refused
    frames(17);
    EXPECT_FALSE(s->isFlying());
    EXPECT_EQ(s->m_shotCount, 1);
    tap(240, 600);  // 600 ms after the claimed one: claimed and fired
    frames(1);
    EXPECT_EQ(s->m_shotCount, 2);
    EXPECT_EQ(effectCount("sound/shoot.mp3"), 2);
}

TEST_F(GameSceneBuild, AutomationBlock) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    std::string block;
    fw::forEachDumpSection([&](const std::string& name, const std::string& json) {
        if (name == "game") block = json;
    });
    ASSERT_FALSE(block.empty());
    const nlohmann::json j = nlohmann::json::parse(block);
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["board"].size(), 20u);
    EXPECT_EQ(j["board"][0], "222222222");
    EXPECT_EQ(j["board"][9], ".........");
    EXPECT_EQ(j["liveBubbles"], 62);
    EXPECT_EQ(j["ready"]["x"], 240);
    EXPECT_EQ(j["wait"]["y"], 129);
    EXPECT_EQ(j["flying"], false);
    for (const char* key : {"score", "combo", "shotCount", "advanceState", "gameOver", "highcol", "rowCount",
                            "direction", "cannonRotation"})
        EXPECT_TRUE(j.contains(key)) << key;
    // Without a play scene the block is absent.
    director().reset();
    fw::forEachDumpSection([&](const std::string& name, const std::string& json) {
        EXPECT_NE(name, "game") << json;
    });
}

}  // namespace
