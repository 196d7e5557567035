// The scroll view: dragging along its direction, the glide after release, the pull back into range,
// animated offsets, and which touches it takes.
#include <cmath>

#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;

namespace {

// Keeps the container offset of every scroll report in call order, so a test can count reports and
// compare neighbouring ones. The hook runs after the offset is stored, so a hook that moves the
// view again does not alter what was recorded for that call.
struct CountingDelegate : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    std::function<void(ScrollView*)> onScroll;
    void scrollViewDidScroll(ScrollView* v) override {
        offsets.push_back(v->getContentOffset());
        if (onScroll) onScroll(v);
    }
    void scrollViewDidZoom(ScrollView*) override {}
};

// Each test starts with an 800 high view over a 2000 high container, which gives 1200 points of
// vertical travel. Touches are queued with down, move and up, and take effect when runFrames steps
// the scene.
class ScrollViewTest : public FwTest {
protected:
    void SetUp() override {
        FwTest::SetUp();
        scene = runEmptyScene();
        Node* container = Node::create();
        container->setContentSize(Size(480, 2000));
        view = ScrollView::create(Size(480, 800), container);
        view->setDirection(ScrollDirection::Vertical);
        view->setDelegate(&delegate);
        scene->addChild(view);
    }
    Scene* scene = nullptr;
    ScrollView* view = nullptr;
    CountingDelegate delegate;
};

TEST_F(ScrollViewTest, RangeIsFromViewMinusContainerToZero) {
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -1200));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    view->getContainer()->setScale(0.5f);
    // Halved, the container measures 240 x 1000, so the minimum becomes 480 - 240 = 240 and 800 -
    // 1000 = -200. A container narrower than the view therefore has a minimum x above its maximum.
    EXPECT_EQ(view->minContainerOffset(), Vec2(240, -200));
    view->setContentSize(Size(480, 3000));
    EXPECT_EQ(view->getContainer()->getContentSize(), Size(480, 3000));
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAlongTheDirectionOnly) {
    view->setContentOffset(Vec2(0, -600));
    down(100, 100);
    move(130, 150);
    move(90, 170);
    runFrames(1);
    EXPECT_TRUE(view->isDragging());
    // Both moves land in one frame and add up: 50 + 20 on top of -600. The sideways movement is
    // dropped.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -530));
    // Only the last move counts here, 170 - 150, not the sum of the frame.
    EXPECT_EQ(view->getScrollDistance(), Vec2(0, 20));

    // Past the range while dragging: allowed.
    move(90, 1000);
    runFrames(1);
    // The finger rises another 830, from 170 to 1000, so -530 becomes 300, well above the maximum
    // of 0.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 300));

    ScrollView* both = ScrollView::create(Size(100, 100), nullptr);
    EXPECT_EQ(both->getDirection(), ScrollDirection::Both);
}

TEST_F(ScrollViewTest, GlideShrinksByTheDecelerationUntilBelowTheStopDistance) {
    view->setContentOffset(Vec2(0, -1000));
    down(100, 100);
    move(100, 110);
    runFrames(1);
    ASSERT_EQ(view->getContentOffset(), Vec2(0, -990));
    up(100, 110);
    // Expected offsets: each frame adds the distance, then it shrinks by kDeceleration.
    std::vector<float> expected;
    float y = -990, d = 10;
    while (true) {
        y += d;
        d *= ScrollView::kDeceleration;
        expected.push_back(y);
        // The test is on the distance already shrunk, so the last step added was still at least
        // the stop distance.
        if (std::fabs(d) < ScrollView::kStopDistance) break;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        runFrames(1);
        ASSERT_NEAR(view->getContentOffset().y, expected[i], 1e-2) << "frame " << i;
    }
    EXPECT_FALSE(view->isGliding());
    runFrames(10);
    EXPECT_NEAR(view->getContentOffset().y, expected.back(), 1e-2);  // in range: stays
    // Guards against a glide that ends almost at once, which the loop above would accept.
    EXPECT_GT(expected.size(), 40u);
}

TEST_F(ScrollViewTest, GlidePastTheRangeIsPulledBackWithinTheRelocateTime) {
    view->setContentOffset(Vec2(0, -30));
    down(100, 100);
    // The drag ends at -10 with a last distance of 20, more than the 10 left, so the first glide
    // step crosses 0.
    move(100, 120);
    up(100, 120);
    runFrames(1);  // touch handled; first glide frame: -10 + 19 = 9 > 0: past the range
    EXPECT_FALSE(view->isGliding());
    // Seconds become frames at 60 a second. Rounding matters because a float product just under a
    // whole number would otherwise lose a frame.
    const int relocateFrames = int(std::lround(ScrollView::kRelocateDuration * 60));
    runFrames(relocateFrames - 1);
    EXPECT_GT(view->getContentOffset().y, 0.f);
    runFrames(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // Once back at the end the view must rest, so no further report may arrive.
    delegate.offsets.clear();
    runFrames(5);
    EXPECT_TRUE(delegate.offsets.empty());
}

// Let go while past either end, the container does not glide further out: it moves straight back to that
// end within the relocate time.
TEST_F(ScrollViewTest, LetGoPastAnEndIsPulledStraightBack) {
    // The third case starts inside the range and crosses the end during the drag: -1150 - 100 =
    // -1250, then back to -1200.
    const struct { float start, pull, end; } cases[] = {{-1200, -100, -1200}, {0, 100, 0}, {-1150, -100, -1200}};
    const int relocateFrames = int(std::lround(ScrollView::kRelocateDuration * 60));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " pulled " << c.pull);
        view->setContentOffset(Vec2(0, c.start));
        down(100, 400);
        move(100, 400 + c.pull);
        // The pull is handled in a frame of its own, so the offset is start + pull before the
        // release is seen.
        runFrames(1);
        up(100, 400 + c.pull);
        float last = c.start + c.pull;
        for (int f = 0; f < relocateFrames; ++f) {
            runFrames(1);
            const float y = view->getContentOffset().y;
            EXPECT_FALSE(view->isGliding());
            // The distance to the end may stay equal for a frame but must never grow, which rules
            // out both a glide outwards and an overshoot beyond it.
            EXPECT_LE(std::fabs(y - c.end), std::fabs(last - c.end)) << "frame " << f;
            last = y;
        }
        EXPECT_EQ(view->getContentOffset(), Vec2(0, c.end));
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetSlidesAndReportsEveryFrame) {
    delegate.offsets.clear();
    view->setContentOffset(Vec2(0, -500), true);
    const int frames = int(std::lround(ScrollView::kAnimatedScrollDuration * 60));
    runFrames(frames - 1);
    EXPECT_GT(view->getContentOffset().y, -500.f);
    runFrames(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -500));
    // One report per frame, the last one included, and none from the call that starts the slide.
    ASSERT_EQ(delegate.offsets.size(), size_t(frames));
    EXPECT_EQ(delegate.offsets.back(), Vec2(0, -500));
    for (size_t i = 1; i < delegate.offsets.size(); ++i) EXPECT_LT(delegate.offsets[i].y, delegate.offsets[i - 1].y);

    // Never clamped, animated or not.
    view->setContentOffset(Vec2(0, -5000));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -5000));
    view->setContentOffset(Vec2(0, 777), true);
    runFrames(frames);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 777));
}

TEST_F(ScrollViewTest, ADelegateThatClampsEveryStepHoldsTheOffset) {
    // Both comparisons are strict, so if setting the offset reports again, the nested call finds
    // -100 or 0 and does nothing.
    delegate.onScroll = [](ScrollView* v) {
        Vec2 o = v->getContentOffset();
        if (o.y < -100)
            v->setContentOffset(Vec2(0, -100));
        else if (o.y > 0)
            v->setContentOffset(Vec2(0, 0));
    };
    view->setContentOffset(Vec2(0, -100));
    down(100, 100);
    // The finger falls 400 in all, which would reach -500. That is inside the view's own range, so
    // only the delegate can hold it at -100.
    for (int y = 100; y >= -300; y -= 50) move(100, float(y));
    up(100, -300);
    runFrames(60);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
}

TEST_F(ScrollViewTest, TakesTouchesInsideItsRectWithoutSwallowing) {
    // The view now covers y from 100 to 400, which puts 200 inside it and both 50 and 90 below it.
    view->setPosition(0, 100);
    view->setViewSize(Size(480, 300));
    struct Beneath : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override { return ++began, true; }
    };
    Beneath* beneath = new Beneath();
    beneath->init();
    beneath->autorelease();
    beneath->setTouchEnabled(true);
    beneath->setTouchPriority(10);
    scene->addChild(beneath);

    tap(100, 200);  // inside: the view claims it, and the layer still gets it
    EXPECT_EQ(beneath->began, 1);
    down(100, 50);  // below the view
    move(100, 90);
    runFrames(1);
    EXPECT_FALSE(view->isDragging());
    up(100, 90);
    runFrames(1);
    // The layer did get the second touch, so the view stayed still because it refused the touch,
    // not because none arrived.
    EXPECT_EQ(beneath->began, 2);

    view->setVisible(false);
    // The same point the view claimed while visible.
    down(100, 200);
    runFrames(1);
    EXPECT_FALSE(view->isDragging());
    up(100, 200);
    runFrames(1);
}

}  // namespace
