// The more-games page: its list entries, drags that open nothing, the offset clamp, and the close
// button's delayed slide-in; and the how-to-play screen.
#include "flows/FlowSupport.h"
#include "fw/Menu.h"
#include "screens/HelpLayer.h"
#include "screens/LayerMoreGames.h"
#include "screens/StartLayer.h"
#include "widgets/AFEScrollView.h"

namespace {

using flowtest::FlowTest;

class MoreGames : public FlowTest {
protected:
    LayerMoreGames* openFromStart() {
        launch();
        tapNow(414, 333);
        seconds(1);
        StartLayer* s = screenAs<StartLayer>();
        return s ? s->m_moreGames : nullptr;
    }
    // Where entry k shows on the screen at the page's resting offset.
    static fw::Vec2 entryOnScreen(const LayerMoreGames* page, int k) {
        const float y = float(1440 - 120 * (k + 1));
        return page->scrollView()->getContainer()->convertToWorldSpace(fw::Vec2(360, y));
    }
    static const fw::Node* closeMenu(const LayerMoreGames* page) {
        for (const fw::Node* c : page->getChildren())
            if (c->getZOrder() == 201) return c;
        return nullptr;
    }
};

TEST_F(MoreGames, PromotedPackagesAreTenAndDistinct) {
    for (int k = 1; k <= kPromotedCount; ++k) {
        ASSERT_TRUE(promotedPackage(k));
        EXPECT_EQ(std::string(promotedPackage(k)).rfind("com.pellomirca.", 0), 0u);
        for (int j = 1; j < k; ++j) EXPECT_STRNE(promotedPackage(j), promotedPackage(k));
    }
    EXPECT_FALSE(promotedPackage(0));
    EXPECT_FALSE(promotedPackage(11));
}

TEST_F(MoreGames, TappingAnEntryHandsItsPackageToTheHost) {
    LayerMoreGames* page = openFromStart();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->scrollView()->getContentOffset(), fw::Vec2(0, LayerMoreGames::kTopOffset));
    for (int k : {1, 3, 6}) {
        SCOPED_TRACE(k);
        bridge().clear();
        const fw::Vec2 p = entryOnScreen(page, k);
        tapNow(p.x, p.y);
        ASSERT_EQ(bridgeCount("CPP_showMoreGames"), 1);
        EXPECT_EQ(bridge().records().back().args.at(0).s, promotedPackage(k));
        seconds(1);
    }
}

// A drag of more than 25 points from an entry scrolls and opens nothing; the list never leaves the
// offsets -100 to 0.
TEST_F(MoreGames, DragsScrollWithinTheRangeAndOpenNothing) {
    LayerMoreGames* page = openFromStart();
    ASSERT_TRUE(page);
    const fw::Vec2 p = entryOnScreen(page, 3);
    bridge().clear();
    down(p.x, p.y);
    frames(1);
    float lowest = 0, highest = -1000;
    for (int k = 1; k <= 12; ++k) {  // 240 points upwards, far past the bottom of the list
        move(p.x, p.y + 20.f * k);
        frames(1);
        const float y = page->scrollView()->getContentOffset().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    up(p.x, p.y + 240);
    for (int k = 0; k < 60; ++k) {
        frames(1);
        const float y = page->scrollView()->getContentOffset().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_EQ(bridgeCount("CPP_showMoreGames"), 0);
    EXPECT_GE(lowest, LayerMoreGames::kTopOffset);
    EXPECT_LE(highest, LayerMoreGames::kBottomOffset);
    EXPECT_EQ(page->scrollView()->getContentOffset().y, LayerMoreGames::kBottomOffset);

    // And downwards, past the top.
    down(p.x, 400);
    frames(1);
    move(p.x, 100);
    frames(1);
    EXPECT_EQ(page->scrollView()->getContentOffset().y, LayerMoreGames::kTopOffset);
    up(p.x, 100);
    frames(1);
    EXPECT_EQ(bridgeCount("CPP_showMoreGames"), 0);
}

// The close button waits half a second beyond the right edge, then slides in within another half.
TEST_F(MoreGames, TheCloseButtonSlidesInAfterHalfASecond) {
    launch();
    LayerMoreGames* page = LayerMoreGames::create(LayerMoreGames::kFromStartScreen);
    ASSERT_TRUE(page);
    screenAs<StartLayer>()->addChild(page, 100000);
    const fw::Node* close = closeMenu(page);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->getPosition(), fw::Vec2(760, 1040));
    frames(30);
    EXPECT_EQ(close->getPosition(), fw::Vec2(760, 1040));
    frames(1);
    EXPECT_LT(close->getPosition().x, 760.f);
    frames(29);
    EXPECT_EQ(close->getPosition(), fw::Vec2(680, 1040));
}

TEST_F(MoreGames, ACloseWithoutItsOpenerOnlyClicks) {
    launch();
    LayerMoreGames* page = LayerMoreGames::create(7);
    ASSERT_TRUE(page);
    screenAs<StartLayer>()->addChild(page, 100000);
    audio().clear();
    page->closeFun(nullptr);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(page->getParent());
}

TEST_F(MoreGames, HowToPlayScreen) {
    launch();
    bridge().clear();
    show(HelpLayer::scene());
    HelpLayer* h = screenAs<HelpLayer>();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->isKeypadEnabled());
    ASSERT_EQ(bridge().records().size(), 2u);
    EXPECT_EQ(bridge().records()[0].call, "CPP_showBanner");
    EXPECT_EQ(bridge().records()[1].call, "CPP_resetBannerPosition");
    // Without its picture the screen cannot be built.
    fw::SpriteFrameCache::instance().removeAll();
    EXPECT_FALSE(HelpLayer::create());
}

}  // namespace
