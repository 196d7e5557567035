// The level-complete and level-failed overlays over a play scene: what they store and when, the star
// animation, leaving early, the last level, and the failed overlay's more-games page.
#include <map>

#include "flows/FlowSupport.h"
#include "rules/StarRules.h"
#include "rules/Themes.h"
#include "screens/LayerMoreGames.h"
#include "screens/LevelCompleteLayer.h"
#include "screens/LevelFailedLayer.h"
#include "widgets/AFENumber.h"

namespace {

using flowtest::FlowTest;

class Results : public FlowTest {
protected:
    // Plays level `level` and wins it with the shot counter S and the score; returns the overlay.
    LevelCompleteLayer* win(int level, int shotCount, int score) {
        launch();
        GameScene* s = GameScene::create(level);
        show(s);
        s->m_shotCount = shotCount;
        s->m_score = score;
        s->levelCompleteFun();
        m_enterFrame = director().frameCount();
        return dynamic_cast<LevelCompleteLayer*>(s->getChildByTag(GameScene::kOverlayTag));
    }
    LevelFailedLayer* lose(int level) {
        launch();
        GameScene* s = GameScene::create(level);
        show(s);
        s->levelFailedFun();
        fw::Node* holder = s->getChildByTag(GameScene::kOverlayTag);
        seconds(2);  // slid into place
        return holder ? dynamic_cast<LevelFailedLayer*>(holder->getChildren().front()) : nullptr;
    }
    static std::map<std::string, int> progressKeys() {
        std::map<std::string, int> out;
        for (const auto& [key, value] : store().values())
            if (key != "highcol") out[key] = value.type == fw::Store::Value::Type::Int ? value.i : int(value.b);
        return out;
    }
    uint64_t m_enterFrame = 0;
};

// The overlay awards the stars for the shot counter the moment it enters the stage.
TEST_F(Results, StarsByShotCounterAtTheBandEdges) {
    struct Case {
        int level, shotCount, stars;
    };
    const Case cases[] = {{1, 16, 3},  {1, 17, 2},  {1, 24, 2},  {1, 25, 1},  {26, 20, 3}, {26, 21, 2},
                          {26, 31, 2}, {26, 32, 1}, {51, 25, 3}, {51, 35, 2}, {51, 36, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " S " << c.shotCount);
        TearDown();
        SetUp();
        storeInt("maxlevelpop", c.level);
        LevelCompleteLayer* o = win(c.level, c.shotCount, 100);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->m_xinxinnumber, c.stars);
        EXPECT_EQ(store().getInt("xinxinnumber" + std::to_string(c.level)), c.stars);
    }
}

// As it enters, with the stars: the best score (only when higher) and the unlock (only upwards), on disk.
TEST_F(Results, TheWinIsStoredWholeAtOnceKeepingTheBestAndOnlyUnlockingUpwards) {
    struct Case {
        const char* name;
        int level, maxBefore, storedScore, storedStars, shotCount, score;
        int scoreAfter, starsAfter, maxAfter;
    };
    const Case cases[] = {
        {"first win", 12, 12, 0, 0, 10, 500, 500, 3, 13},
        {"replay, fewer stars and a lower score", 5, 12, 900, 3, 40, 300, 900, 3, 12},
        {"replay, a higher score", 5, 12, 900, 1, 40, 901, 901, 1, 12},
        {"the last level", 75, 75, 0, 0, 20, 10, 10, 3, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string n = std::to_string(c.level);
        storeInt("maxlevelpop", c.maxBefore);
        storeInt("levelscore" + n, c.storedScore);
        storeInt("xinxinnumber" + n, c.storedStars);
        ASSERT_TRUE(win(c.level, c.shotCount, c.score));
        EXPECT_FALSE(store().hasPendingWrites());
        store().load();  // what the file holds
        EXPECT_EQ(store().getInt("levelscore" + n), c.scoreAfter);
        EXPECT_EQ(store().getInt("xinxinnumber" + n), c.starsAfter);
        EXPECT_EQ(store().getInt("maxlevelpop"), c.maxAfter);
        EXPECT_EQ(store().getInt("highcol", -1), 0);
        frames(150);  // the star animation stores nothing more
        EXPECT_FALSE(store().hasPendingWrites());
        EXPECT_EQ(store().getInt("levelscore" + n), c.scoreAfter);
    }
}

// Leaving before the stars fly in loses nothing of the win.
TEST_F(Results, LeavingBeforeTheStarAnimation) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "Back key" : "home button");
        TearDown();
        SetUp();
        storeInt("maxlevelpop", 3);
        LevelCompleteLayer* o = win(3, 10, 777);
        ASSERT_TRUE(o);
        seconds(2);  // still backing out past its place, the save step ahead
        audio().clear();
        if (byBackKey)
            backKey();
        else
            tap(144, 283 + o->getPositionY());
        frames(1);
        EXPECT_EQ(clicks(), 1);  // the Back key is heard once, though the play scene hears it too
        finishTransition();
        frames(200);
        EXPECT_EQ(screen(), "StartLayer");
        EXPECT_EQ(store().getInt("xinxinnumber3"), 3);
        EXPECT_EQ(store().getInt("levelscore3"), 777);
        EXPECT_EQ(store().getInt("maxlevelpop"), 4);
    }
}

// Beside the stars the overlay says why: the shots fired, and the most shots that would have earned
// three and two stars, read off the star table; every place a star may land has its empty slot.
TEST_F(Results, ShotsAndStarThresholdsMatchTheStarTable) {
    struct Case {
        int level, shotCount;
    };
    const Case cases[] = {{1, 16}, {14, 60}, {26, 21}, {50, 9}, {51, 36}, {75, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " S " << c.shotCount);
        TearDown();
        SetUp();
        storeInt("maxlevelpop", c.level);
        LevelCompleteLayer* o = win(c.level, c.shotCount, 100);
        ASSERT_TRUE(o);
        auto shown = [&](int tag) {
            const auto* n = dynamic_cast<const AFENumber3*>(o->getChildByTag(tag));
            return n ? n->getCurrentNumber() : -1;
        };
        EXPECT_EQ(shown(LevelCompleteLayer::kShotsTag), c.shotCount - 1);
        // The numbers are the edges of the table: one more shot loses the star.
        const int three = shown(LevelCompleteLayer::kNeedThreeTag), two = shown(LevelCompleteLayer::kNeedTwoTag);
        EXPECT_EQ(stars::starsForShots(c.level, three + 1), 3);
        EXPECT_EQ(stars::starsForShots(c.level, three + 2), 2);
        EXPECT_EQ(stars::starsForShots(c.level, two + 1), 2);
        EXPECT_EQ(stars::starsForShots(c.level, two + 2), 1);
        int slots = 0;
        for (const fw::Node* n : o->getChildren()) slots += n->getTag() == LevelCompleteLayer::kSlotTag;
        EXPECT_EQ(slots, 3);
    }
}

// Stars land 0.3, 1.1 and 1.9 s after the save step, each followed by its sound; the score counts up.
TEST_F(Results, TheStarAnimation) {
    storeInt("maxlevelpop", 2);
    LevelCompleteLayer* o = win(2, 5, 600);
    ASSERT_TRUE(o);
    seconds(6);
    const uint64_t save = m_enterFrame + 150;
    std::vector<uint64_t> starFrames;
    for (const auto& r : audio().records())
        if (r.op == "playEffect" && r.file.find("sound/star_") == 0) starFrames.push_back(r.frame);
    ASSERT_EQ(starFrames.size(), 3u);
    const int expected[3] = {18, 66, 114};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(double(starFrames[i] - save), expected[i], 1.0) << i;
    int stars = 0;
    for (fw::Node* c : o->getChildren())
        if (c->getTag() == LevelCompleteLayer::kStarTag) {
            ++stars;
            EXPECT_EQ(c->getScale(), 1.0f);
            EXPECT_EQ(c->getOpacity(), 255);
        }
    EXPECT_EQ(stars, 3);
    EXPECT_EQ(o->m_scoreNumber->getDisplayedNumber(), 600);
}

TEST_F(Results, OneStarPlaysOneStarSound) {
    storeInt("maxlevelpop", 1);
    win(1, 60, 10);
    seconds(6);
    int n = 0;
    for (const auto& r : audio().records()) n += r.op == "playEffect" && r.file.find("sound/star_") == 0;
    EXPECT_EQ(n, 1);
}

// There is no level after the last one: continue leads to the start screen through the same fade.
TEST_F(Results, ContinueAfterTheLastLevelGoesHome) {
    const int last = themes::lastLevel();
    storeInt("maxlevelpop", last);
    win(last, 10, 10);
    seconds(3);
    tap(321, 283);
    frames(1);
    EXPECT_EQ(1 + finishTransition(), 48);
    EXPECT_EQ(screen(), "StartLayer");
    EXPECT_EQ(store().getInt("maxlevelpop"), last + 1);
}

// ----- the failed overlay

TEST_F(Results, FailedOverlayShowsTheLevelAndWritesOnlyHighcol) {
    store().setInt("maxlevelpop", 14);
    store().setInt("levelscore12", 321);
    store().setInt("xinxinnumber12", 2);
    store().setInt("highcol", 46);
    store().flush();
    const auto before = progressKeys();
    LevelFailedLayer* o = lose(12);
    ASSERT_TRUE(o);
    const AFENumber3* level = dynamic_cast<const AFENumber3*>(o->getChildByTag(16));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getDisplayedNumber(), 12);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    tap(232, 303);  // more, and more again
    frames(2);
    tap(232, 303);
    seconds(3);
    EXPECT_EQ(progressKeys(), before);
    tap(321, 303);  // replay
    frames(1);
    finishTransition();
    EXPECT_EQ(screenAs<GameScene>()->levelNumber, 12);
    EXPECT_EQ(progressKeys(), before);
}

// More, More: the page goes up and out again, and is removed half a second after the second press,
// when the banner moves to position 5.
TEST_F(Results, FailedMoreButtonTwice) {
    LevelFailedLayer* o = lose(4);
    ASSERT_TRUE(o);
    bridge().clear();
    audio().clear();
    tap(232, 303);
    frames(1);
    ASSERT_TRUE(o->m_moreGames);
    EXPECT_EQ(o->m_moreGames->m_openedFrom, LayerMoreGames::kFromLevelFailed);
    ASSERT_EQ(bridgeCount("CPP_resetBannerPosition"), 1);
    EXPECT_EQ(bridge().records().back().args.at(0).i, 2);
    tap(232, 303);
    frames(1);
    EXPECT_EQ(clicks(), 2);
    frames(28);
    EXPECT_TRUE(o->m_moreGames);
    frames(2);
    EXPECT_FALSE(o->m_moreGames);
    ASSERT_EQ(bridgeCount("CPP_resetBannerPosition"), 2);
    EXPECT_EQ(bridge().records().back().args.at(0).i, 5);
}

// Over a lost level the page's close button and the Back key close it, each heard once.
TEST_F(Results, FailedMorePageClosesByItsButtonAndByBack) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "Back key" : "close button");
        TearDown();
        SetUp();
        LevelFailedLayer* o = lose(4);
        tap(232, 303);
        frames(1);
        seconds(1.5);  // up, and its close button slid in
        audio().clear();
        if (byBackKey) {
            backKey();
        } else {
            // The close button at (680, 1040) of the page's design.
            tap(680 * LayerMoreGames::kScaleX, 1040 * LayerMoreGames::kScaleY);
        }
        frames(1);
        EXPECT_EQ(clicks(), 1);
        seconds(0.6);
        EXPECT_FALSE(o->m_moreGames);
    }
}

}  // namespace
