// The digit-picture numbers: showing a value at once, counting towards one on the director's scheduler.
#include <gtest/gtest.h>

#include "fw/Layer.h"
#include "game/GameTestSupport.h"
#include "rules/TextureKeys.h"
#include "widgets/AFENumber.h"

namespace {

// Reads a number back from the pictures on its sprites rather than from its stored value, so a
// node that holds the right value but draws the wrong digits fails.
class NumberWidget : public gametest::GameTest {
protected:
    // The digits a node shows, read from its digit sprites' pictures.
    static std::string shown(const AFENumber* n, const std::string& prefix) {
        std::string s;
        for (const AFENumberSingle* d : n->digits()) {
            const std::string image = d->getImage()->imageName();
            EXPECT_EQ(image.compare(0, prefix.size(), prefix), 0) << image;
            // The digit is the one character right after the family's prefix: "gv" followed by 4
            // reads as 4.
            s += image.substr(prefix.size(), 1);
        }
        return s;
    }
    // A node on the stage of a running scene.
    template <class T>
    T* onStage(int value) {
        fw::Scene* scene = fw::Scene::create();
        // The scene runs before the node joins it, so the node is on stage at once and its count
        // is ticked by the frames that follow.
        director().runWithScene(scene);
        T* n = T::create(value, 30);
        scene->addChild(n);
        return n;
    }
};

TEST_F(NumberWidget, DigitsOfAValue) {
    // Zero is one digit, not none; a negative value has no digits at all.
    EXPECT_EQ(AFENumber::getIntArray(0), std::vector<int>{0});
    EXPECT_EQ(AFENumber::getIntArray(1204), (std::vector<int>{1, 2, 0, 4}));
    EXPECT_TRUE(AFENumber::getIntArray(-5).empty());
}

TEST_F(NumberWidget, LayoutAndImmediateValues) {
    AFENumber4* n = AFENumber4::create(1234, 30);
    ASSERT_TRUE(n);
    EXPECT_EQ(shown(n, "gameovernum"), "1234");
    for (size_t i = 0; i < n->digits().size(); ++i) {
        // The second argument of create is the step between digits: 30 puts them at x = 0, 30, 60
        // and 90.
        EXPECT_EQ(n->digits()[i]->getPosition(), fw::Vec2(30.f * i, 0));
        EXPECT_EQ(n->digits()[i]->getAnchorPoint(), fw::Vec2(0, 0));
    }
    // Shorter: the first two sprites are reused, the last two removed.
    AFENumberSingle* first = n->digits()[0];
    n->setNumber(56);
    EXPECT_EQ(shown(n, "gameovernum"), "56");
    EXPECT_EQ(n->digits()[0], first);
    EXPECT_EQ(n->getChildrenCount(), 2u);
    EXPECT_EQ(n->m_digitCount, 2);
    n->setNumber(0);
    EXPECT_EQ(shown(n, "gameovernum"), "0");
    n->setNumber(-5);
    // A negative value clears the node, so the 907 that follows has to build its sprites from
    // none.
    EXPECT_EQ(n->getChildrenCount(), 0u);
    n->setNumber(907);
    EXPECT_EQ(shown(n, "gameovernum"), "907");
    EXPECT_EQ(n->digits()[2]->getPosition(), fw::Vec2(60, 0));
}

TEST_F(NumberWidget, FamiliesDifferInPicturesAndKeys) {
    AFENumber3* three = AFENumber3::create(42, 25);
    EXPECT_EQ(shown(three, "gv"), "42");
    // Creating a node puts its family's texture key in place, and the next family replaces it, so
    // each key is checked before another node is created.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fw::getTextureKeyPart(i), kNumberTextureKey[i]);
    AFENumber5* five = AFENumber5::create(7, 24);
    EXPECT_EQ(shown(five, "sl"), "7");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fw::getTextureKeyPart(i), kStartScreenTextureKey[i]);
    // A digit outside 0-9 leaves the old one.
    five->digits()[0]->setNumber(12);
    EXPECT_EQ(five->digits()[0]->getNumber(), 7);
}

TEST_F(NumberWidget, CountingUpByFifteen) {
    AFENumber3* n = onStage<AFENumber3>(0);
    n->setNumberWithAnimation(100);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        frames(1);
        seen.push_back(n->getDisplayedNumber());
        // The target is reported from the first frame on, while the displayed number is still on
        // its way.
        EXPECT_EQ(n->getCurrentNumber(), 100);
    }
    // Steps of 15 pass the target on the seventh frame, at 105; the eighth sets it to exactly 100
    // and the ninth shows that it stays there.
    EXPECT_EQ(seen, (std::vector<int>{15, 30, 45, 60, 75, 90, 105, 100, 100}));
    EXPECT_EQ(shown(n, "gv"), "100");
    EXPECT_FALSE(n->isCounting());
}

TEST_F(NumberWidget, CountingUpByTenAndDown) {
    AFENumber4* n = onStage<AFENumber4>(500);
    n->setNumberWithAnimation(200);
    frames(1);
    // Counting down is not stepped: the first tick goes straight from 500 to 200.
    EXPECT_EQ(n->getDisplayedNumber(), 200);
    EXPECT_EQ(shown(n, "gameovernum"), "200");
    EXPECT_FALSE(n->isCounting());
    n->setNumberWithAnimation(225);
    frames(3);
    // Up from 200 by tens: 210, 220, 230, which is past 225, and the fourth tick brings it back to
    // the target.
    EXPECT_EQ(n->getDisplayedNumber(), 230);
    frames(1);
    EXPECT_EQ(n->getDisplayedNumber(), 225);
    EXPECT_FALSE(n->isCounting());
    // Already there: nothing changes and the count stops on the first tick.
    n->setNumberWithAnimation(225);
    frames(1);
    EXPECT_EQ(n->getDisplayedNumber(), 225);
    EXPECT_FALSE(n->isCounting());
}

TEST_F(NumberWidget, CountStandsStillWhileTheDirectorIsPaused) {
    AFENumber4* n = onStage<AFENumber4>(0);
    n->setNumberWithAnimation(50);
    frames(2);
    EXPECT_EQ(n->getDisplayedNumber(), 20);
    director().pause();
    // Ten ticks would have been enough to reach 50, so a display still at 20 means that none came
    // through.
    frames(10);
    EXPECT_EQ(n->getDisplayedNumber(), 20);
    director().resume();
    frames(3);
    EXPECT_EQ(n->getDisplayedNumber(), 50);
}

TEST_F(NumberWidget, RemovedWhileCountingStopsItsTimer) {
    AFENumber4* n = onStage<AFENumber4>(0);
    // At ten a frame the count to 1000 needs about a hundred frames, so it is still running when
    // the node is removed.
    n->setNumberWithAnimation(1000);
    frames(1);
    // The scene held the node, so `n` must not be used from here on; getting through the next
    // frames is the whole check.
    n->removeFromParent();
    frames(3);  // must not touch the released node
    SUCCEED();
}

}  // namespace
