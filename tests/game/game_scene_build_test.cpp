// Building the play scene: background and music by theme, the field from the level table, the fixed
// children, the timers and the banner; levels without a layout; the touch guard; the automation block.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fw/DumpSections.h"
#include "fw/Menu.h"
#include "game/PlaySupport.h"
#include "rules/Levels.h"
#include "rules/Themes.h"
#include "screens/GameDump.h"
#include "widgets/AFENumber.h"
#include "widgets/FirePop.h"

namespace {

using gametest::PlayTest;
using GameSceneBuild = PlayTest;

// Counts the non-zero cells of the level table, 0 being an empty cell. This is the expected size
// of m_liveBubbles after a build in which no bubble fails.
int tableBubbles(int level) {
    int n = 0;
    for (int r = 0; r < levels::levelRowCount(level); ++r)
        for (int c = 0; c < 9; ++c) n += levels::levelCell(level, r, c) != 0;
    return n;
}

// Looks at direct children only, by exact image name, so a picture nested inside a child is not
// found.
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
    // The first, a middle and the last level of every theme, with the theme table's pictures and music.
    std::vector<Case> cases;
    // Theme numbers start at 1, so the loop runs up to and including count().
    for (int t = 1; t <= themes::count(); ++t) {
        const themes::Theme* theme = themes::theme(t);
        for (int level : {theme->first, (theme->first + theme->last) / 2, theme->last})
            cases.push_back({level, theme->background, theme->music});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // The log is emptied before the build so that its front record is the build's own first
        // audio call and not one from the previous level.
        audio().clear();
        GameScene* s = play(c.level);
        ASSERT_TRUE(s);
        EXPECT_TRUE(hasChildShowing(s, c.background));
        // Ends the test here if nothing was logged, since front() on an empty list is undefined.
        ASSERT_FALSE(audio().records().empty());
        EXPECT_EQ(audio().records().front().op, "playMusic");
        EXPECT_EQ(audio().records().front().file, c.music);
        EXPECT_TRUE(audio().records().front().loop);
        EXPECT_EQ(int(s->m_liveBubbles.size()), tableBubbles(c.level));
        EXPECT_EQ(s->m_rowCount, levels::levelRowCount(c.level));
        EXPECT_EQ(s->m_colCount, 9);
        for (int col = 0; col < 9; ++col) {
            // An empty cell is a null pointer and is read as 0 to match the table. Only row 0 is
            // compared cell by cell; the other rows are covered by the bubble count above.
            const Bubble* b = s->m_board[0][col];
            EXPECT_EQ(b ? int(b->getBubbleColor()) : 0, levels::levelCell(c.level, 0, col));
        }
        EXPECT_TRUE(logHas("this->levelNumber: " + std::to_string(c.level)));
        // Drops this level's scene before the next one is built; s must not be used after this.
        director().reset();
    }
}

TEST_F(GameSceneBuild, LevelOneInDetail) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_liveBubbles.size(), 62u);
    EXPECT_EQ(boardRows(s, 9).front(), "222222222");
    // boardRows(s, 9) covers rows 0 to 8, so back() is row 8. Its last filled column is 6, which
    // is where the newest bubble is expected below.
    EXPECT_EQ(boardRows(s, 9).back(), "..25552..");
    // The list starts in row-major order, each bubble at its cell's centre.
    const Bubble* first = s->m_liveBubbles.front();
    EXPECT_EQ(first->getRowIndex(), 0);
    EXPECT_EQ(first->getColumnIndex(), 0);
    // Columns lie 46 apart from x = 69, so column 4 of an even row is at 69 + 4 * 46 = 253, the x
    // other tests use for that cell.
    EXPECT_EQ(first->getPosition(), fw::Vec2(69, 731));
    const Bubble* last = s->m_liveBubbles.back();
    EXPECT_EQ(last->getRowIndex(), 8);
    EXPECT_EQ(last->getColumnIndex(), 6);
    // The default of -1 tells a missing key from a stored 0: the build has to write the offset
    // itself.
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_EQ(s->m_fireLineY, 100);
    // The count is 1 before any shot, so the first shot makes it 2.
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
    // Both swap menus carry the same tag, so they are counted; a lookup by tag would return just
    // one of them.
    const int swapMenus = gametest::childrenTagged(s, GameScene::kSwapTag);
    EXPECT_EQ(swapMenus, 2);
    EXPECT_TRUE(s->isScheduled(&GameScene::updateBubble));
    EXPECT_TRUE(s->isScheduled(&GameScene::appearLine));
    EXPECT_TRUE(s->isScheduled(&GameScene::isFail));
    EXPECT_EQ(effectCount("sound/shoot.mp3"), 1);  // the ready bubble's arrival
    // Any matching record will do, wherever it stands in the log. The check for empty args keeps
    // args[0] valid for calls that pass nothing.
    bool resetTo5 = false;
    for (const auto& r : bridge().records())
        if (r.call == "CPP_resetBannerPosition" && !r.args.empty() && r.args[0].i == 5) resetTo5 = true;
    EXPECT_TRUE(resetTo5);
}

TEST_F(GameSceneBuild, ChildrenPlacesDepthsAndTags) {
    GameScene* s = play(25);
    ASSERT_TRUE(s);
    struct Expected {
        const char* image;
        fw::Vec2 at;
        int z, tag;
    };
    // "scorebg2.png" is 66 high here, so the bar's centre line lies at 800 - 33.
    const Expected sprites[] = {{"spritebg1.png", {0, 0}, 0, -1},
                                {"gameplayk.png", {240, 400}, 4, -1},
                                {"scorebg2.png", {200, 767}, 4, -1},
                                {"lv.png", {60, 767}, 4, -1},
                                {"zaw.png", {240, 1003}, 2, GameScene::kCeilingTag}};
    for (const Expected& e : sprites) {
        // The loop does not stop at a match, so if two children showed the same image the later
        // one would be checked.
        const fw::Node* found = nullptr;
        for (const fw::Node* c : s->getChildren())
            if (c->imageName() == e.image) found = c;
        ASSERT_TRUE(found) << e.image;
        EXPECT_EQ(found->getPosition(), e.at) << e.image;
        EXPECT_EQ(found->getZOrder(), e.z) << e.image;
        EXPECT_EQ(found->getTag(), e.tag) << e.image;
    }
    EXPECT_EQ(s->getChildByTag(GameScene::kCeilingTag)->imageName(), "zaw.png");
    // The two swap buttons: invisible bubble_0 items, each alone in a menu at depth and tag 118.
    std::vector<fw::Vec2> swapAt;
    for (const fw::Node* c : s->getChildren()) {
        if (c->getTag() != GameScene::kSwapTag) continue;
        swapAt.push_back(c->getPosition());
        EXPECT_EQ(c->getZOrder(), GameScene::kSwapDepth);
        // The count has to be asserted before element 0 is read, and the cast below gives null for
        // a child that is not a menu item.
        ASSERT_EQ(c->getChildrenCount(), 1u);
        const auto* item = dynamic_cast<const fw::MenuItem*>(c->getChildren()[0]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->getOpacity(), 0);
        EXPECT_EQ(item->getNormalImage()->imageName(), "bubble_0.png");
        EXPECT_EQ(item->getSelectedImage()->imageName(), "bubble_0.png");
    }
    // The comparison is ordered: the button over the waiting bubble's place comes first among the
    // children, then the one over the ready bubble's place.
    EXPECT_EQ(swapAt, (std::vector<fw::Vec2>{{376, 129}, {240, 115}}));
    // Cannon, control bar, numbers, the two bubbles.
    EXPECT_EQ(s->cannon()->getZOrder(), 1);
    const fw::Node* picture = s->cannon()->getChildByTag(1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->imageName(), "cannon.png");
    EXPECT_EQ(picture->getZOrder(), 1);
    EXPECT_EQ(s->getChildByTag(GameScene::kControlTag)->getZOrder(), GameScene::kControlDepth);
    for (const AFENumber4* label : {s->m_scoreLabel, s->m_levelLabel}) {
        EXPECT_EQ(label->getZOrder(), 180);
        EXPECT_EQ(label->getTag(), 180);
        EXPECT_EQ(label->getScale(), 0.6f);
    }
    EXPECT_EQ(s->m_scoreLabel->getPosition(), fw::Vec2(242, 767));
    EXPECT_EQ(s->m_levelLabel->getPosition(), fw::Vec2(82, 767));
    for (const Bubble* b : {s->m_curReady, s->m_curWait}) {
        EXPECT_EQ(b->getZOrder(), GameScene::kBubbleDepth);
        EXPECT_EQ(b->getTag(), GameScene::kBubbleTag);
    }
    // The level number counts up from 1 by tens: 11, 21, 31, then 25.
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        shown.push_back(s->m_levelLabel->getDisplayedNumber());
    }
    // The fourth step would reach 41, so it stops at 25 instead; the fifth frame shows that the
    // number then stays put.
    EXPECT_EQ(shown, (std::vector<int>{11, 21, 31, 25, 25}));
    EXPECT_EQ(s->m_scoreLabel->getDisplayedNumber(), 0);
    // The banner: shown, then moved to position 5, last of the build.
    std::vector<std::string> calls;
    for (const auto& r : bridge().records()) calls.push_back(r.call);
    // size() is unsigned, so with fewer than two calls the size() - 2 below would wrap round to a
    // huge index.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "CPP_showBanner");
    EXPECT_EQ(calls.back(), "CPP_resetBannerPosition");
}

TEST_F(GameSceneBuild, SilentWithBothSwitchesOff) {
    // The switches are saved before the scene is built, because the build already acts on them:
    // with music off it logs stopMusic where it would otherwise log playMusic.
    AFEUserDefaultManager::sharedAFEUserDefaultManager()->saveSoundSetting(false, false);
    audio().clear();
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    ASSERT_EQ(audio().records().size(), 1u);
    EXPECT_EQ(audio().records()[0].op, "stopMusic");
    // A swap, a shot that bursts three and drops one, an advance, a loss and the Back key: not a sound.
    std::vector<std::string> rows(13, "........5");  // a column down to row 12 (y = 253)
    rows[0] = "...11...5";
    rows[1] = "....2...5";
    setField(s, rows);
    // The ready bubble is a 2 and the waiting one a 1, so the shot can complete the group of 1s
    // only if the tap at (376, 129) really swaps them.
    setReady(s, 2);
    setWait(s, 1);
    frames(1);
    tap(376, 129);
    // Waits longer than the touch guard's 30 frames; otherwise the firing tap would be refused.
    frames(40);
    tap(240, 600);
    frames(60);
    // 30 for the burst of three and 35 for the single 2 that falls, which also proves that the
    // swap and the shot took place in silence.
    EXPECT_EQ(s->m_score, 30 + 35);
    while (!s->m_gameOver && director().frameCount() < 1200) frames(1);
    // The loop above gives up at frame 1200, so a loss that never comes fails here instead of
    // hanging the test.
    EXPECT_TRUE(s->m_gameOver);
    backKey();
    frames(1);
    EXPECT_EQ(audio().records().size(), 1u);
}

TEST_F(GameSceneBuild, ABubbleThatCannotBeMadeEndsItsRowOnly) {
    // Kind 3 is the one without a picture: no 3 appears in the rows below. A failed bubble leaves
    // the rest of its row empty, yet later rows are still filled, as row 2 and row 3 show. Empty
    // table cells do not end a row.
    fw::SpriteFrameCache::instance().removeAll();
    gametest::addPlayFrames(3);
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    EXPECT_EQ(boardRows(s, 9),
              (std::vector<std::string>{"222222222", "55556666.", ".........", "22.66.11.", "2........", "22.66.11.",
                                        ".55......", ".144441..", "..25552.."}));
    // By rows: 9 + 8 + 0 + 6 + 1 + 6 + 2 + 6 + 5 = 43 of the level's 62 bubbles.
    EXPECT_EQ(s->m_liveBubbles.size(), 43u);
}

TEST_F(GameSceneBuild, NoSceneOutsideTheLevels) {
    for (int level : {themes::lastLevel() + 1, themes::lastLevel() + 25, 0, -3, 100000}) {
        // Emptied for each level, so the single line expected below belongs to this call alone.
        fw::clearLog();
        EXPECT_EQ(GameScene::create(level), nullptr) << level;
        EXPECT_EQ(fw::logLines().size(), 1u) << level;
        EXPECT_TRUE(logHas("level " + std::to_string(level))) << level;
    }
}

TEST_F(GameSceneBuild, MissingBackgroundFailsTheBuild) {
    fw::SpriteFrameCache::instance().removeAll();
    // With just one bubble picture put back, the background has no frame. Unlike a missing bubble
    // picture, which only shortens a row, this makes create return null.
    gametest::addBlankFrame("bubble_1.png", 46, 46);
    EXPECT_EQ(GameScene::create(1), nullptr);
}

TEST_F(GameSceneBuild, TouchGuard) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    frames(1);
    tap(240, 200);  // claimed; in the cannon's strip: no shot, but the advance is held back
    frames(1);
    // State 1 means an advance falling due is held back; it would become 2 once one is owed, and 0
    // is the normal state.
    EXPECT_EQ(s->m_advanceState, 1);
    EXPECT_EQ(s->m_shotCount, 1);
    frames(16);
    tap(240, 600);  // 300 ms after the claimed one: refused
    frames(17);
    EXPECT_FALSE(s->isFlying());
    EXPECT_EQ(s->m_shotCount, 1);
    // This tap starts only 18 frames after the refused one, so a refused touch does not restart
    // the guard's half second.
    tap(240, 600);  // 600 ms after the claimed one: claimed and fired
    frames(1);
    EXPECT_EQ(s->m_shotCount, 2);
    // One sound comes from the build, when the ready bubble arrives, and the second from firing.
    EXPECT_EQ(effectCount("sound/shoot.mp3"), 2);
}

TEST_F(GameSceneBuild, TouchGuardEdgeIsHalfASecond) {
    // Starts 29 frames (483 ms) after the claimed one are refused, 30 frames (500 ms) claimed.
    for (auto [gap, claimed] : {std::pair<int, bool>{29, false}, {30, true}}) {
        GameScene* s = play(1);
        ASSERT_TRUE(s);
        frames(1);
        // Without this, the line for y = 200 left by the first pass would satisfy the check in the
        // second.
        fw::clearLog();
        tap(240, 200);
        // tap() takes one frame itself, between down and up, so gap - 1 more put the two starts
        // exactly gap apart: 1 + 28 = 29, then 1 + 29 = 30.
        frames(gap - 1);
        tap(240, 600);
        frames(1);
        EXPECT_EQ(s->m_shotCount, claimed ? 2 : 1) << gap;
        // Every claimed touch end writes its line, fired or not.
        EXPECT_EQ(logHas("-----pos.y: 600.000000"), claimed) << gap;
        EXPECT_TRUE(logHas("-----pos.y: 200.000000")) << gap;
        director().reset();
    }
}

TEST_F(GameSceneBuild, AutomationBlock) {
    GameScene* s = play(1);
    ASSERT_TRUE(s);
    std::string block;
    fw::forEachDumpSection([&](const std::string& name, const std::string& json) {
        if (name == "game") block = json;
    });
    // Parsing an empty string would throw, so a missing block is reported here first.
    ASSERT_FALSE(block.empty());
    const nlohmann::json j = nlohmann::json::parse(block);
    EXPECT_EQ(j["level"], 1);
    // The dump writes all 20 grid rows, not just the level's nine, so row 9 is present and blank.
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
    // Other sections may still be reported; only the name "game" must not turn up.
    fw::forEachDumpSection([&](const std::string& name, const std::string& json) { EXPECT_NE(name, "game") << json; });
}

}  // namespace
