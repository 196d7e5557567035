// Level select: locks, numbers, best scores and stars on the buttons, the initial scroll, taps that
// start a level and drags that do not, and the "highcol" resets.
#include "flows/FlowSupport.h"
#include "fw/Menu.h"
#include "rules/Themes.h"
#include "screens/LevelSelectLayer.h"
#include "widgets/AFENumber.h"
#include "widgets/AFEScrollView.h"

namespace {

using flowtest::FlowTest;

class LevelSelect : public FlowTest {
protected:
    LevelSelectLayer* open(int maxLevel, int theme) {
        if (maxLevel) storeInt("maxlevelpop", maxLevel);
        launch();
        show(LevelSelectLayer::scene(theme));
        return screenAs<LevelSelectLayer>();
    }
    static LevelMenu* button(const LevelSelectLayer* l, int i) {
        for (fw::Node* c : l->scrollView()->getContainer()->getChildren())
            if (LevelMenu* b = dynamic_cast<LevelMenu*>(c); b && b->m_levelIndex == i) return b;
        return nullptr;
    }
    // Whether a tap-catching menu lies over the button at position i.
    static bool tappable(const LevelSelectLayer* l, int i) {
        const LevelMenu* b = button(l, i);
        for (fw::Node* c : l->scrollView()->getContainer()->getChildren())
            if (dynamic_cast<fw::Menu*>(c) && c->getPosition() == b->getPosition()) return true;
        return false;
    }
    static float screenY(const LevelSelectLayer* l, int i) { return button(l, i)->convertToWorldSpace(fw::Vec2()).y; }
    static const fw::Node* scoreOf(const LevelMenu* b) {
        for (const fw::Node* c : b->getChildren())
            if (dynamic_cast<const AFENumber3*>(c)) return c;
        return nullptr;
    }
    static int starsOf(const LevelMenu* b) {
        int n = 0;
        for (int tag : LevelMenu::kStarTags) n += b->getChildByTag(tag) != nullptr;
        return n;
    }
};

TEST_F(LevelSelect, FreshStoreOpensLevelOneOnly) {
    store().setInt("highcol", 92);
    LevelSelectLayer* l = open(0, 1);
    ASSERT_TRUE(l);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_EQ(store().getInt("maxlevelpop"), 1);
    EXPECT_TRUE(tappable(l, 1));
    ASSERT_TRUE(scoreOf(button(l, 1)));
    EXPECT_EQ(static_cast<const AFENumber3*>(scoreOf(button(l, 1)))->getDisplayedNumber(), 0);
    EXPECT_EQ(starsOf(button(l, 1)), 0);
    for (int i = 2; i <= 25; ++i) {
        EXPECT_FALSE(tappable(l, i)) << i;
        EXPECT_FALSE(scoreOf(button(l, i))) << i;
        EXPECT_FALSE(button(l, i)->getChildByTag(LevelMenu::kNumberTag)) << i;
    }
    EXPECT_FLOAT_EQ(screenY(l, 1), 525);
    EXPECT_EQ(bridge().records().back().call, "CPP_resetBannerPosition");
    EXPECT_EQ(bridge().records().back().args.at(0).i, 2);
}

// Which buttons open, by max level and theme; the first button of themes 2 and 3 is always open.
TEST_F(LevelSelect, LocksByMaxLevelAndTheme) {
    struct Case {
        int maxLevel, theme, lastOpen;  // buttons 1 to lastOpen are open, the rest locked
    };
    const Case cases[] = {{1, 1, 1}, {12, 1, 12}, {30, 1, 25}, {30, 2, 5}, {10, 2, 1}, {30, 3, 1}, {76, 3, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maxLevel << " theme " << c.theme);
        TearDown();
        SetUp();
        LevelSelectLayer* l = open(c.maxLevel, c.theme);
        ASSERT_TRUE(l);
        for (int i = 1; i <= 25; ++i) EXPECT_EQ(tappable(l, i), i <= c.lastOpen) << i;
    }
}

// The button of the highest level sits at 525 when its theme holds it, also past the list's end.
TEST_F(LevelSelect, ScrollsToTheHighestLevel) {
    for (int m : {1, 5, 21, 22, 25, 30, 50}) {
        SCOPED_TRACE(m);
        TearDown();
        SetUp();
        const int theme = m <= 25 ? 1 : 2;
        LevelSelectLayer* l = open(m, theme);
        EXPECT_FLOAT_EQ(screenY(l, m - 25 * (theme - 1)), 525);
    }
    TearDown();
    SetUp();
    LevelSelectLayer* l = open(30, 1);  // theme 1 does not hold level 30: the bottom of the list
    EXPECT_EQ(l->scrollView()->getContentOffset(), fw::Vec2(0, 0));
}

TEST_F(LevelSelect, TappingTheFifthButtonOfThemeTwoStartsLevelThirty) {
    open(30, 2);
    audio().clear();
    tapNow(240, 525);
    EXPECT_EQ(screen(), "GameScene");
    EXPECT_EQ(screenAs<GameScene>()->levelNumber, 30);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(LevelSelect, ScoresSitByTheirSizeAndStarsShowBesideALock) {
    store().setInt("levelscore1", 1234);
    store().setInt("levelscore2", 12345);
    store().setInt("xinxinnumber2", 3);
    store().setInt("xinxinnumber7", 2);  // locked, with stars stored
    LevelSelectLayer* l = open(2, 1);
    ASSERT_TRUE(scoreOf(button(l, 1)));
    EXPECT_EQ(scoreOf(button(l, 1))->getPosition(), fw::Vec2(-42, -25));
    EXPECT_EQ(scoreOf(button(l, 2))->getPosition(), fw::Vec2(-45, -25));
    EXPECT_EQ(starsOf(button(l, 2)), 3);
    EXPECT_EQ(starsOf(button(l, 7)), 2);
    EXPECT_FALSE(scoreOf(button(l, 7)));
    EXPECT_FALSE(tappable(l, 7));

    const struct {
        int score;
        float x;
    } offsets[] = {{0, -25},   {9, -25},    {10, -30},   {99, -30},    {100, -35},
                   {999, -35}, {1000, -42}, {9999, -42}, {10000, -45}, {123456, -45}};
    for (const auto& o : offsets) EXPECT_EQ(LevelMenu::scoreOffsetX(o.score), o.x) << o.score;
}

TEST_F(LevelSelect, ADragOverAButtonScrollsWithoutStartingTheLevel) {
    LevelSelectLayer* l = open(1, 1);
    const fw::Vec2 before = l->scrollView()->getContentOffset();
    down(240, 525);
    frames(1);
    for (int k = 1; k <= 4; ++k) {
        move(240, 525 + 8.f * k);  // 32 points in all
        frames(1);
    }
    up(240, 557);
    frames(1);
    EXPECT_EQ(screen(), "LevelSelectLayer");
    EXPECT_NE(l->scrollView()->getContentOffset(), before);

    // A finger that wanders less than 25 points is a tap.
    seconds(2);
    const float y = screenY(l, 1);
    down(240, y);
    frames(1);
    move(240, y + 10);
    frames(1);
    move(240, y);
    frames(1);
    up(240, y);
    frames(1);
    EXPECT_EQ(screen(), "GameScene");
}

// Lifted after a drag, the list glides on from four times the last move (and says so in the log).
TEST_F(LevelSelect, TheGlideStartsFromFourTimesTheLastMove) {
    LevelSelectLayer* l = open(1, 1);
    down(240, 300);
    frames(1);
    for (int k = 1; k <= 5; ++k) {
        move(240, 300 + 8.f * k);
        frames(1);
    }
    up(240, 340);
    const float released = l->scrollView()->getContentOffset().y;
    float glided = 0;
    for (int n = 0; n < 3 && glided == 0; ++n) {
        frames(1);
        glided = l->scrollView()->getContentOffset().y - released;
    }
    EXPECT_FLOAT_EQ(glided, 32);
    EXPECT_TRUE(logHas("scroll distance x: 0.000000 y: 32.000000"));
}

TEST_F(LevelSelect, ResetsHighcolOnBuildAndOnEnteringTheStage) {
    launch();
    store().setInt("highcol", 46);
    fw::Scene* s = LevelSelectLayer::scene(1);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    store().setInt("highcol", 46);
    show(s);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
}

}  // namespace

// A damaged or hand-edited store: every value is held to its range where it is read, so the list is
// never empty, levels never unlock past the last one, and no sum overflows.
TEST_F(LevelSelect, OutOfRangeStoredValuesAreHeldToTheirRanges) {
    struct Case {
        int maxLevel;
        int openLevels;  // of theme 1
        int theme;
    } cases[] = {{-5, 1, 1},
                 {-2147483647 - 1, 1, 1},
                 {2147483647, 25, themes::count()},
                 {themes::lastLevel() + 2, 25, themes::count()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLevel);
        TearDown();
        SetUp();
        store().setInt("levelscore1", -2147483647 - 1);
        store().setInt("xinxinnumber1", 2147483647);
        store().setInt("highcol", -2147483647 - 1);
        LevelSelectLayer* l = open(c.maxLevel, 1);
        ASSERT_TRUE(l);
        int unlocked = 0;
        for (int i = 1; i <= 25; ++i) unlocked += tappable(l, i);
        EXPECT_EQ(unlocked, c.openLevels);
        EXPECT_EQ(AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxTheme(), c.theme);
        ASSERT_TRUE(scoreOf(button(l, 1)));
        EXPECT_EQ(static_cast<const AFENumber3*>(scoreOf(button(l, 1)))->getDisplayedNumber(), 0);
        EXPECT_EQ(starsOf(button(l, 1)), 3);
    }
}
