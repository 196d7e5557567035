// Theme selection: locks and the one enterable page for each max level, drags and swipes, the tap
// rectangle's edges, and the ends of the page row.
#include "flows/FlowSupport.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Themes.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelSelectLayer.h"
#include "widgets/CCSubjectItem.h"

namespace {

using flowtest::FlowTest;

class ThemeSelect : public FlowTest {
protected:
    LayerThemeSelect* open(int maxLevel, int page) {
        if (maxLevel) storeInt("maxlevelpop", maxLevel);
        launch();
        show(LayerThemeSelect::scene(page));
        return screenAs<LayerThemeSelect>();
    }
    static bool hasLock(const LayerThemeSelect* t, int theme) {
        const fw::Node* item = t->m_pageContainer->getChildByTag(theme);
        if (!item) return false;
        for (const fw::Node* c : item->getChildren())
            if (c->getZOrder() == CCSubjectItem::kLockDepth) return true;
        return false;
    }
    // A tap at a point, and whether it left for the level select (of which theme).
    int tapAndEnteredTheme(float x, float y) {
        tapNow(x, y);
        finishTransition();
        LevelSelectLayer* l = screenAs<LevelSelectLayer>();
        return l ? l->m_biglevelnumber : 0;
    }
    void drag(float fromX, float toX, float y = 400) {
        down(fromX, y);
        frames(1);
        move(toX, y);
        frames(1);
        up(toX, y);
        frames(1);
    }
};

TEST_F(ThemeSelect, FreshStoreOpensOnPageOneWithTheOtherThemesLocked) {
    LayerThemeSelect* t = open(0, AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_curTheme);
    ASSERT_TRUE(t);
    EXPECT_EQ(store().getInt("maxlevelpop"), 1);
    EXPECT_EQ(t->m_curPage, 1);
    EXPECT_FALSE(hasLock(t, 1));
    EXPECT_TRUE(hasLock(t, 2));
    EXPECT_TRUE(hasLock(t, 3));
    EXPECT_EQ(t->m_whitePoint->getPosition(), LayerThemeSelect::dotPosition(1));
    EXPECT_EQ(tapAndEnteredTheme(240, 400), 1);
}

// For each max level: which pictures carry locks, and which pages a tap enters (each page shown on its
// own visit): every theme the player has reached, finished ones included.
TEST_F(ThemeSelect, LocksAndTheEnterablePageFollowTheMaxLevel) {
    struct Case {
        int maxLevel;
        bool locks[3];
        int enters;  // a tap enters pages 1 to this one
    };
    const Case cases[] = {
        {25, {false, true, true}, 1},
        {26, {false, true, true}, 2},
        {30, {false, true, true}, 2},
        {49, {false, true, true}, 2},
        {50, {false, false, true}, 2},
        {51, {false, false, true}, 3},
        // the third theme's last level lifts its lock; then past the last level of all
        {themes::theme(3)->last - 1, {false, false, true}, 3},
        {themes::theme(3)->last, {false, false, false}, 3},
        {themes::lastLevel() + 1, {false, false, false}, 3},
    };
    for (const Case& c : cases) {
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(testing::Message() << "max level " << c.maxLevel << ", page " << page);
            TearDown();
            SetUp();
            LayerThemeSelect* t = open(c.maxLevel, page);
            ASSERT_TRUE(t);
            for (int theme = 1; theme <= 3; ++theme) EXPECT_EQ(hasLock(t, theme), c.locks[theme - 1]) << theme;
            audio().clear();
            const int entered = tapAndEnteredTheme(240, 400);
            EXPECT_EQ(entered, page <= c.enters ? page : 0);
            EXPECT_EQ(clicks(), 1);  // heard whether or not the page opens
            if (entered) {
                EXPECT_EQ(AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_curTheme, page);
            }
        }
    }
}

// The rectangle is tested at the touch's start; the tap itself may end up to 14 points away, outside.
TEST_F(ThemeSelect, TheTapRectangleIncludesItsEdges) {
    const struct {
        float x, y;
        float endDx;  // where the finger lifts, from the start
        bool enters;
    } cases[] = {{79, 400, 0, false},  {80, 400, 0, true},   {360, 400, 0, true},  {361, 400, 0, false},
                 {200, 289, 0, false}, {200, 290, 0, true},  {200, 560, 0, true},  {200, 561, 0, false},
                 {80, 400, -14, true}, {79, 400, 14, false}, {360, 400, 14, true}, {361, 400, -14, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " lifted at dx " << c.endDx);
        TearDown();
        SetUp();
        open(1, 1);
        down(c.x, c.y);
        frames(1);
        up(c.x + c.endDx, c.y);
        frames(1);
        finishTransition();
        EXPECT_EQ(screen(), c.enters ? "LevelSelectLayer" : "LayerThemeSelect");
    }
}

TEST_F(ThemeSelect, ShortDragStaysWhereItWasLeftAndASwipeTurnsOnePage) {
    LayerThemeSelect* t = open(1, 2);
    ASSERT_EQ(t->m_scrollView->getContentOffset(), fw::Vec2(-480, 0));
    drag(300, 282);  // 18 points: no swipe, no tap
    EXPECT_EQ(t->m_curPage, 2);
    EXPECT_EQ(t->m_scrollView->getContentOffset(), fw::Vec2(-498, 0));
    seconds(1);
    EXPECT_EQ(t->m_scrollView->getContentOffset(), fw::Vec2(-498, 0));

    audio().clear();
    drag(300, 279);  // 21 points to the left: the next page
    EXPECT_EQ(t->m_curPage, 3);
    EXPECT_EQ(clicks(), 1);
    seconds(0.5);
    EXPECT_EQ(t->m_scrollView->getContentOffset(), fw::Vec2(-960, 0));
    EXPECT_EQ(t->m_whitePoint->getPosition(), LayerThemeSelect::dotPosition(3));

    drag(10, 450);  // a long swipe to the right still turns one page
    EXPECT_EQ(t->m_curPage, 2);
    seconds(0.5);
    EXPECT_EQ(t->m_scrollView->getContentOffset(), fw::Vec2(-480, 0));
    EXPECT_EQ(t->m_whitePoint->getPosition(), LayerThemeSelect::dotPosition(2));
}

// The last page is the player's levels, after the worlds.
TEST_F(ThemeSelect, SwipingLeftOnTheLastPageScrollsBackToIt) {
    const int last = LayerThemeSelect::myLevelsPage();
    LayerThemeSelect* t = open(1, last);
    audio().clear();
    drag(400, 100);
    EXPECT_EQ(t->m_curPage, last);
    EXPECT_EQ(clicks(), 1);
    seconds(0.5);
    EXPECT_EQ(t->m_scrollView->getContentOffset(), fw::Vec2(-480.f * float(last - 1), 0));
    EXPECT_EQ(screen(), "LayerThemeSelect");
}

TEST_F(ThemeSelect, TheLastPageOpensThePlayersLevelsWhateverTheMaxLevel) {
    LayerThemeSelect* t = open(1, themes::count());  // the last world, then one swipe on
    drag(300, 200);
    EXPECT_EQ(t->m_curPage, LayerThemeSelect::myLevelsPage());
    seconds(0.5);
    EXPECT_EQ(t->m_whitePoint->getPosition(), LayerThemeSelect::dotPosition(LayerThemeSelect::myLevelsPage()));
    tapNow(240, 400);
    finishTransition();
    EXPECT_EQ(screen(), "MyLevelsLayer");
}

TEST_F(ThemeSelect, ACancelledSwipeTurnsThePageToo) {
    LayerThemeSelect* t = open(1, 1);
    down(300, 400);
    frames(1);
    move(250, 400);
    frames(1);
    push(fw::InputEvent::Type::TouchCancel, 250, 400);
    frames(1);
    EXPECT_EQ(t->m_curPage, 2);
}

}  // namespace
