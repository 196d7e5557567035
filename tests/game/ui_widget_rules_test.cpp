// Pure rules of the screens: the star table and its band margins, the tap rule of AFEMenu, the level
// select's locks and score offsets, and theme selection's dots and enterable pages.
#include <gtest/gtest.h>

#include "rules/StarRules.h"
#include "rules/Themes.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelSelectLayer.h"
#include "widgets/AFEMenu.h"

namespace {

TEST(StarRules, ThresholdsByBand) {
    const int bandOne[25] = {15, 19, 26, 10, 17, 19, 27, 24, 23, 30, 20, 35, 27,
                             47, 34, 34, 21, 23, 20, 18, 20, 20, 20, 20, 20};
    for (int level = 1; level <= 25; ++level) EXPECT_EQ(stars::thresholdOfLevel(level), bandOne[level - 1]);
    for (int level = 26; level <= 50; ++level) EXPECT_EQ(stars::thresholdOfLevel(level), 20);
    for (int level = 51; level <= 75; ++level) EXPECT_EQ(stars::thresholdOfLevel(level), 25);
    for (int level : {0, -1, themes::lastLevel() + 1, themes::lastLevel() + 25}) {
        EXPECT_EQ(stars::thresholdOfLevel(level), 0);
        EXPECT_EQ(stars::bandOfLevel(level), 0);
        EXPECT_EQ(stars::starsForShots(level, 1), 0);
    }
}

// Every band at both edges of both margins, on two levels of each band.
TEST(StarRules, MarginsByBand) {
    struct Case {
        int level, threeUpTo, twoUpTo;  // in shot-counter values
    };
    // The limits are inclusive and follow from the threshold. Level 1 has threshold 15 and limits
    // 16 and 24, level 14 has 47 and limits 48 and 56, so the first band adds 1 and 9. The second
    // adds 0 and 11 to 20, the third 0 and 10 to 25.
    const Case cases[] = {{1, 16, 24}, {14, 48, 56}, {26, 20, 31}, {50, 20, 31}, {51, 25, 35}, {75, 25, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(stars::starsForShots(c.level, 1), 3);
        EXPECT_EQ(stars::starsForShots(c.level, c.threeUpTo), 3);
        EXPECT_EQ(stars::starsForShots(c.level, c.threeUpTo + 1), 2);
        EXPECT_EQ(stars::starsForShots(c.level, c.twoUpTo), 2);
        EXPECT_EQ(stars::starsForShots(c.level, c.twoUpTo + 1), 1);
        // A valid level earns at least one star however many shots it took.
        EXPECT_EQ(stars::starsForShots(c.level, 10000), 1);
    }
}

TEST(AFEMenuRule, TapDistanceIsMeasuredFromStartToLastPoint) {
    EXPECT_DOUBLE_EQ(AFEMenu::tapDistance(fw::Vec2(0, 0), fw::Vec2(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(AFEMenu::tapDistance(fw::Vec2(10, 10), fw::Vec2(10, 35)), 25.0);  // still a tap
    // The slop is inclusive: exactly 25 still counts as a tap, and a hundredth more does not.
    EXPECT_GT(AFEMenu::tapDistance(fw::Vec2(10, 10), fw::Vec2(10, 35.01f)), double(AFEMenu::kTapSlop));
}

TEST(LevelSelectRules, LocksAndLevels) {
    EXPECT_EQ(LevelSelectLayer::levelOf(1, 1), 1);
    // The level is (theme - 1) * 25 + position, here 25 + 5 = 30.
    EXPECT_EQ(LevelSelectLayer::levelOf(2, 5), 30);
    EXPECT_EQ(LevelSelectLayer::levelOf(3, 25), 75);
    EXPECT_FALSE(LevelSelectLayer::isLocked(1, 1, 1));
    EXPECT_TRUE(LevelSelectLayer::isLocked(1, 2, 1));
    EXPECT_FALSE(LevelSelectLayer::isLocked(2, 1, 1));  // a later theme's first level is always open
    EXPECT_FALSE(LevelSelectLayer::isLocked(3, 1, 1));
    // This is level 27, locked while the highest level is 26 and open once it reaches 27.
    EXPECT_TRUE(LevelSelectLayer::isLocked(2, 2, 26));
    EXPECT_FALSE(LevelSelectLayer::isLocked(2, 2, 27));
}

TEST(ThemeSelectRules, DotsAndEnterablePages) {
    // A dot for each world and one for the player's levels after them, 45 points apart on one line; the
    // worlds' dots are centred on x 235.
    const int pages = LayerThemeSelect::myLevelsPage();
    ASSERT_EQ(pages, themes::count() + 1);
    for (int page = 2; page <= pages; ++page)
        EXPECT_EQ(LayerThemeSelect::dotPosition(page), LayerThemeSelect::dotPosition(page - 1) + fw::Vec2(45, 0))
            << page;
    EXPECT_EQ(LayerThemeSelect::dotPosition(1).y, 130);
    EXPECT_FLOAT_EQ(LayerThemeSelect::dotPosition(1).x + LayerThemeSelect::dotPosition(themes::count()).x, 470);
    const int past = themes::lastLevel() + 1;  // the max level once the last level is won
    const struct {
        int page, maxLevel;
        bool enters;
    } cases[] = {{1, 1, true},     {1, 25, true},       {1, 26, true},           {1, past, true}, {2, 25, false},
                 {2, 26, true},    {2, 50, true},       {2, 51, true},           {2, past, true}, {3, 50, false},
                 {3, 51, true},    {3, 75, true},       {3, past, true},         {0, 1, false},   {0, past, false},
                 {pages, 1, true}, {pages, past, true}, {pages + 1, past, false}};
    for (const auto& c : cases)
        EXPECT_EQ(LayerThemeSelect::mayEnter(c.page, c.maxLevel), c.enters) << c.page << " " << c.maxLevel;
}

}  // namespace
