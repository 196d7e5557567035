// The director: the frame loop, replacing scenes at once and through black, requests during a fade,
// pause, the stopped loop, lifecycle events, the reset, and the small services beside it (audio, host
// calls, notifications, dump sections, draw commands).
#include <cmath>
#include <memory>

#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;
using fwtest::ProbeNode;

namespace {

// Most tests here build scenes from ProbeNodes that write their enter, draw, exit and cleanup into
// one shared journal. Comparing that journal with an expected list checks the order of events
// across scenes, which the director's state after a frame could not show.
class DirectorTest : public FwTest {
protected:
    ProbeNode* scene(const std::string& name) { return ProbeNode::create(name, &journal); }
    // The alpha of the fade's black quad in the last frame, or -1 without one.
    static int fadeAlpha() {
        const auto& cmds = director().lastDrawList().commands();
        if (cmds.empty()) return -1;
        const DrawCommand& last = cmds.back();
        // The fade is drawn over the scene, so its quad can only be the last command. It is told
        // from a scene's own drawing by having no texture, reaching the design corner (480, 800)
        // and being dark.
        if (last.texture || last.corners[2] != Vec2(480, 800) || !(last.color.r == 0 && last.color.g == 0)) return -1;
        return last.color.a;
    }
};

// A replacement asked for inside a tick is not carried out there, since the scene whose timer is
// running would be taken apart under it. It happens after the tick and before the drawing, so the
// third frame has a's tick but b's draw: three ticks, two a.draw.
TEST_F(DirectorTest, ImmediateReplacementSwapsAfterTheTickOfTheSameFrame) {
    ProbeNode* a = scene("a");
    RefPtr<ProbeNode> heldB(scene("b"));  // survives the frames before it is shown
    ProbeNode* b = heldB.get();
    director().runWithScene(a);
    EXPECT_EQ(director().getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    a->schedule(&ProbeNode::tick, 0.f);
    // Counted in the test and not read from the node, because the swap destroys a and the pointer
    // is no longer valid after it.
    int aTicks = 0;
    a->onTick = [&] {
        if (++aTicks == 3) director().replaceScene(b);
    };
    // Drops a.enter, which runWithScene has already written, so the expected list starts with the
    // first frame.
    journal.clear();
    runFrames(3);
    EXPECT_EQ(director().getRunningScene(), b);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.draw", "a.draw", "a.exit", "a.cleanup", "b.enter", "b.draw"}));
    EXPECT_FALSE(director().isTransitioning());
    runFrames(2);
    EXPECT_EQ(aTicks, 3);  // its timer ended with it
    // Only b remains. The count would be 2 if something still held the old scene.
    EXPECT_EQ(nodesLeft(), 1u);
}

TEST_F(DirectorTest, FadeDarkensSwapsAtTheHalfAndBrightens) {
    ProbeNode* a = scene("a");
    RefPtr<ProbeNode> heldB(scene("b"));  // survives the frames before it is shown
    ProbeNode* b = heldB.get();
    director().runWithScene(a);
    // One ordinary frame first, so that a's enter and first draw are out of the journal and the
    // fade starts on frame 1 of the loop below.
    runFrames(1);
    journal.clear();
    director().replaceScene(b, 0.8f);  // 48 frames; the swap on the 24th
    EXPECT_TRUE(director().isTransitioning());
    std::vector<int> alphas;
    for (int f = 1; f <= 48; ++f) {
        runFrames(1);
        // Read after the frame has run, so alphas[f - 1] belongs to frame f.
        alphas.push_back(fadeAlpha());
        // On frame 24 the new scene is already the running one, under a fully black quad, so the
        // change itself is not seen.
        EXPECT_EQ(director().getRunningScene(), f < 24 ? a : b) << "frame " << f;
        EXPECT_EQ(director().isTransitioning(), f < 48) << "frame " << f;
    }
    // The first loop compares frames 2 to 24, which must rise, and the second frames 25 to 47,
    // which must fall. It stops short of index 47, where the quad is gone and the helper returns
    // -1.
    for (int f = 1; f < 24; ++f) EXPECT_GT(alphas[size_t(f)], alphas[size_t(f - 1)]) << f;
    for (int f = 24; f < 47; ++f) EXPECT_LT(alphas[size_t(f)], alphas[size_t(f - 1)]) << f;
    EXPECT_EQ(alphas[23], 255);  // fully black at the swap
    EXPECT_EQ(alphas[47], -1);   // the fade has ended: no quad
    // Frame 12 is halfway through the 24 darkening frames: 255 * 12 / 24 = 127.5, so rounding
    // either way is accepted.
    EXPECT_NEAR(alphas[11], 128, 1);
    // Old scene drawn until the swap, then exit and cleanup, then the new one enters.
    std::vector<std::string> expected;
    // One draw per frame with no gap: 23 of a on frames 1 to 23, then 25 of b on frames 24 to 48,
    // 48 in all.
    for (int f = 1; f < 24; ++f) expected.push_back("a.draw");
    for (const char* s : {"a.exit", "a.cleanup", "b.enter"}) expected.push_back(s);
    for (int f = 24; f <= 48; ++f) expected.push_back("b.draw");
    EXPECT_EQ(journal, expected);
}

TEST_F(DirectorTest, InputIsIgnoredDuringAFade) {
    struct Catcher : Layer {
        int touches = 0, backs = 0;
        // The comma counts the touch and then returns true, which claims it.
        bool onTouchBegan(Touch*) override { return ++touches, true; }
        void onBackKey() override { ++backs; }
    };
    Scene* a = Scene::create();
    Catcher* layer = new Catcher();
    // The struct has no create() of its own, so the test does those steps by hand: init, then
    // autorelease, after which the scene keeps the layer alive through addChild.
    layer->init();
    layer->autorelease();
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    a->addChild(layer);
    director().runWithScene(a);
    // The tap and the back key before the fade prove that the layer is registered; otherwise
    // counts that stay at 1 would prove nothing about the fade.
    tap(10, 10);
    back();
    runFrames(1);
    EXPECT_EQ(layer->touches, 1);
    EXPECT_EQ(layer->backs, 1);

    director().replaceScene(a, 0.5f);  // fading to the very same scene: it stays registered
    for (int i = 0; i < 10; ++i) {
        tap(10, 10);
        back();
    }
    // Half a second is 30 frames, so after ten the fade is still darkening while the queued taps
    // and back keys are dealt with.
    runFrames(10);
    EXPECT_EQ(layer->touches, 1);
    EXPECT_EQ(layer->backs, 1);
}

// One touch has two claimers, the watcher and the menu. Releasing it activates the menu item,
// whose callback starts a fade, and the fade cancels open touches. The watcher must hear the end
// of its touch exactly once, as ended or as cancelled, even though both paths run within the same
// release.
TEST_F(DirectorTest, AMenuCallbackThatStartsAFadeCancelsTheOtherClaimersOnce) {
    struct Watcher : Layer {
        std::vector<std::string>* journal = nullptr;
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchEnded(Touch*) override { journal->push_back("watcher.ended"); }
        void onTouchCancelled(Touch*) override { journal->push_back("watcher.cancelled"); }
    };
    Scene* a = Scene::create();
    Watcher* watcher = new Watcher();
    watcher->init();
    watcher->autorelease();
    watcher->journal = &journal;
    watcher->setTouchEnabled(true);
    // Neither the watcher nor the menu swallows, since otherwise the first to claim the touch
    // would keep it from the other and there would be no second claimer to test.
    watcher->setSwallowsTouches(false);
    watcher->setTouchPriority(kMenuTouchPriority);  // asked first (registered after the menu)
    Node* pic = Node::create();
    // The item takes its touch area from this node, and without a size the touch at (0, 0) would
    // have nothing to hit.
    pic->setContentSize(Size(100, 100));
    Menu* menu = Menu::create(MenuItem::create(pic, nullptr, nullptr, [this](Ref*) {
        journal.push_back("activated");
        director().replaceScene(scene("b"), 0.5f);
    }));
    menu->setSwallowsTouches(false);
    a->addChild(menu);
    a->addChild(watcher);
    director().runWithScene(a);
    down(0, 0);
    runFrames(1);
    up(0, 0);
    // More than the 30 frames of the fade, so the swap is done and the old scene with its menu and
    // watcher is gone when the counts are checked.
    runFrames(40);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "activated"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "watcher.ended") +
                  std::count(journal.begin(), journal.end(), "watcher.cancelled"),
              1);
    // The old scene is a plain Scene, so the type name is enough to recognise the new one, which
    // was created inside the callback and has no pointer here.
    EXPECT_EQ(director().getRunningScene()->typeName(), "fwtest::ProbeNode");
    EXPECT_EQ(nodesLeft(), 1u);
}

TEST_F(DirectorTest, RequestsDuringAFadeWaitAndTheLatestWins) {
    ProbeNode* a = scene("a");
    director().runWithScene(a);
    director().replaceScene(scene("b"), 0.2f);  // 12 frames
    runFrames(3);
    director().replaceScene(scene("c"), 0.2f);
    director().replaceScene(scene("d"));  // replaces the pending c
    // 3 + 9 = 12 frames reach exactly the end of the first fade, and not one frame more, so a
    // pending request that waited for the next frame would fail the check below.
    runFrames(9);
    EXPECT_EQ(director().getRunningScene()->typeName(), "fwtest::ProbeNode");
    ASSERT_FALSE(journal.empty());
    // The fade to b ended on frame 12; d was then swapped in at once on that same frame.
    EXPECT_EQ(journal.back(), "d.draw");
    // c was overwritten while waiting and never became the running scene, while b was swapped in
    // halfway through the fade and therefore has to exit properly once.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.enter"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.exit"), 1);
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_EQ(nodesLeft(), 1u);  // b and c are gone
}

TEST_F(DirectorTest, PauseStopsTheTickButNotTheDrawingOrTouches) {
    ProbeNode* a = scene("a");
    director().runWithScene(a);
    a->scheduleUpdate();
    a->schedule(&ProbeNode::tick, 0.f);
    director().pause();
    EXPECT_TRUE(director().isPaused());
    // Five frames give five draws and no tick: pausing holds back the scheduler while the scene is
    // still visited.
    runFrames(5);
    EXPECT_EQ(a->ticks, 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.draw"), 5);
    director().resume();
    runFrames(1);
    // One tick after one frame: the time spent paused is not made up for after resuming.
    EXPECT_EQ(a->ticks, 1);
}

// The loop goes on taking events and counting frames while stopped, and it has to: the Foreground
// event that restarts it arrives through that same loop. A stopped frame skips only the ticks and
// the drawing.
TEST_F(DirectorTest, StoppedLoopStillHandlesLifecycleEventsAndCountsFrames) {
    struct App : Application {
        std::vector<std::string> calls;
        bool applicationDidFinishLaunching() override { return calls.push_back("launch"), true; }
        void applicationDidEnterBackground() override {
            calls.push_back("background");
            Director::instance().stopAnimation();
        }
        void applicationWillEnterForeground() override {
            calls.push_back("foreground");
            Director::instance().startAnimation();
        }
    } app;
    // Constructing an Application is enough to make it the current instance; nothing here
    // registers it.
    EXPECT_EQ(Application::instance(), &app);
    EXPECT_TRUE(app.run());
    ProbeNode* a = scene("a");
    director().runWithScene(a);
    a->schedule(&ProbeNode::tick, 0.f);
    push(InputEvent::Type::Background);
    // The event is handled before the tick of the first frame, so already that frame neither ticks
    // nor draws. The director's count and the clock still both reach 10.
    runFrames(10);
    EXPECT_FALSE(director().isAnimating());
    EXPECT_EQ(a->ticks, 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.draw"), 0);
    EXPECT_EQ(director().frameCount(), 10u);
    EXPECT_EQ(m_clock->frames(), 10u);
    push(InputEvent::Type::Foreground);
    runFrames(1);
    // The restart takes effect in the frame that handles the event, which therefore ticks once.
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));

    push(InputEvent::Type::Quit);
    runFrames(1);
    EXPECT_TRUE(director().isEnded());
}

// The fullscreen key goes to the application; one that does not take it (or none at all) leaves the
// director to switch the platform's window; a platform without a window switch hears nothing.
TEST_F(DirectorTest, TheFullscreenKeyGoesToTheApplicationElseToTheWindow) {
    struct App : Application {
        bool takes = false;
        int asked = 0;
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
        bool applicationToggleFullscreen() override { return ++asked, takes; }
    };
    bool full = false;
    // Both hooks refer to the local variable full, so they must be taken off the platform before
    // the test returns; the last part does that and uses their absence as a case.
    platform().isFullscreen = [&full] { return full; };
    platform().setFullscreen = [&full](bool on) { full = on; };
    director().runWithScene(scene("a"));
    // The window state carries over from case to case, so the order matters. Without an
    // application it goes from off to on, an application that declines lets it go back to off, and
    // one that takes the key leaves it off.
    const struct {
        bool withApp, takes, fullAfter;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        // Lives for one iteration only, so each case starts with its own count and the first one
        // really runs without an application.
        std::unique_ptr<App> app(c.withApp ? new App : nullptr);
        if (app) app->takes = c.takes;
        push(InputEvent::Type::Fullscreen);
        runFrames(1);
        EXPECT_EQ(full, c.fullAfter) << c.withApp << c.takes;
        if (app) {
            EXPECT_EQ(app->asked, 1);
        }
    }
    platform().isFullscreen = nullptr;
    platform().setFullscreen = nullptr;
    push(InputEvent::Type::Fullscreen);
    runFrames(1);  // no window switch: nothing to do, nothing breaks
    EXPECT_FALSE(full);
}

TEST_F(DirectorTest, DrawListGoesToTheRendererEveryAnimatedFrame) {
    struct Counting : Renderer {
        int frames = 0;
        size_t lastSize = 0;
        void drawFrame(const DrawList& list) override {
            ++frames;
            lastSize = list.size();
        }
    };
    // Shared with the platform, so the counters can still be read here whatever the platform does
    // with its own pointer.
    auto renderer = std::make_shared<Counting>();
    platform().renderer = renderer;
    ProbeNode* a = scene("a");
    a->addChild(ProbeNode::create("child"));
    director().runWithScene(a);
    runFrames(3);
    EXPECT_EQ(renderer->frames, 3);
    // The scene and its child add one command each.
    EXPECT_EQ(renderer->lastSize, 2u);
    director().stopAnimation();
    runFrames(3);
    // The frames run, but a stopped loop hands the renderer no list.
    EXPECT_EQ(renderer->frames, 3);
    platform().renderer.reset();
}

// Puts something into each place the director keeps state: a timer, an action, a touch handler, a
// fade with a scene waiting in it, the pause and the end. Each then has to be back at its starting
// value after one reset.
TEST_F(DirectorTest, ResetClearsEverything) {
    ProbeNode* a = scene("a");
    director().runWithScene(a);
    a->schedule(&ProbeNode::tick, 1.f);
    a->runAction(MoveTo::create(1.f, Vec2(1, 1)));
    Layer* l = Layer::create();
    l->setTouchEnabled(true);
    a->addChild(l);
    director().replaceScene(scene("b"), 1.f);
    director().pause();
    director().end();
    runFrames(2);
    director().reset();
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_FALSE(director().isPaused());
    EXPECT_FALSE(director().isEnded());
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(director().frameCount(), 0u);
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
    EXPECT_EQ(director().actionManager().totalCount(), 0u);
    EXPECT_EQ(director().touchDispatcher().handlerCount(), 0u);
    // Counts the scene that was still waiting in the fade too, so the reset must release b as well
    // as a and its layer.
    EXPECT_EQ(nodesLeft(), 0u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.exit"), 1);
}

// The surface is measured from the top and the design from the bottom. At twice the design size,
// (240, 1200) becomes 240 / 2 = 120 and (1600 - 1200) / 2 = 200.
TEST_F(DirectorTest, SurfacePointsBecomeDesignPoints) {
    platform().surfaceSize = Size(960, 1600);
    Vec2 p = director().convertSurfaceToDesign(Vec2(960, 0));
    EXPECT_EQ(p, Vec2(480, 800));
    p = director().convertSurfaceToDesign(Vec2(240, 1200));
    EXPECT_EQ(p, Vec2(120, 200));
    EXPECT_EQ(director().getVisibleSize(), Size(480, 800));
}

// ----- the services beside the director

struct RecordingAudio : AudioDevice {
    // Each call becomes one line with its arguments, so a single comparison checks the calls,
    // their order and the loop flag.
    std::vector<std::string> ops;
    void playMusic(const std::string& f, bool loop) override { ops.push_back("music " + f + (loop ? " loop" : "")); }
    void stopMusic() override { ops.push_back("stopMusic"); }
    void pauseMusic() override { ops.push_back("pauseMusic"); }
    void resumeMusic() override { ops.push_back("resumeMusic"); }
    void playEffect(const std::string& f) override { ops.push_back("effect " + f); }
    void stopAllEffects() override { ops.push_back("stopAllEffects"); }
};

TEST_F(DirectorTest, AudioForwardsToTheDeviceAndIsSilentWithoutOne) {
    Audio::playEffect("sound/buttonsnd.mp3");  // no device: nothing, no crash
    auto device = std::make_shared<RecordingAudio>();
    platform().audio = device;
    Audio::playBackgroundMusic("sound/bg.mp3", true);
    Audio::pauseBackgroundMusic();
    Audio::resumeBackgroundMusic();
    Audio::playEffect("sound/pop.mp3");
    Audio::stopAllEffects();
    Audio::stopBackgroundMusic();
    EXPECT_EQ(device->ops, (std::vector<std::string>{"music sound/bg.mp3 loop", "pauseMusic", "resumeMusic",
                                                     "effect sound/pop.mp3", "stopAllEffects", "stopMusic"}));
    // Takes the device off the platform. The test's own pointer keeps the recorder alive, and its
    // count staying at 6 shows that neither the shutdown nor the later effect reached it.
    Audio::shutdown();
    EXPECT_EQ(platform().audio, nullptr);
    Audio::playEffect("sound/pop.mp3");
    EXPECT_EQ(device->ops.size(), 6u);
}

TEST_F(DirectorTest, HostCallsGoThroughTheBridgeOrAreLoggedNoOps) {
    clearLog();
    // The result tells whether a host took the call. Without one it is false, and the log line
    // names the method so the lost call can be traced.
    EXPECT_FALSE(callHostStaticVoid("com/x/Top", "CPP_showBanner", "()V", {}));
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0], "host call CPP_showBanner ignored: no host");

    struct Bridge : HostBridge {
        std::string got;
        bool callStaticVoid(const std::string& c, const std::string& m, const std::string& s,
                            const std::vector<HostArg>& args) override {
            // at() throws when the argument is absent, so a bridge call that lost its integer
            // fails the test rather than reading past the vector.
            got = c + " " + m + " " + s + " " + std::to_string(args.at(0).i);
            return true;
        }
    };
    auto bridge = std::make_shared<Bridge>();
    platform().hostBridge = bridge;
    EXPECT_TRUE(callHostStaticVoid("com/x/Top", "CPP_resetBannerPosition", "(I)V", {HostArg::ofInt(2)}));
    EXPECT_EQ(bridge->got, "com/x/Top CPP_resetBannerPosition (I)V 2");
    // Still the one line from before: a call that reaches a host is not logged.
    EXPECT_EQ(logLines().size(), 1u);
}

TEST(Notifications, ObserversInOrderAndChangesDuringAPostWaitForTheNext) {
    // The center is one object for the whole process and the callbacks refer to locals of this
    // test, so all of them must be removed before it returns. The integers serve only as owners,
    // told apart by address.
    NotificationCenter& nc = NotificationCenter::instance();
    std::vector<std::string> got;
    int a = 0, b = 0, c = 0;
    nc.addObserver(&a, "ping", [&](Ref*) { got.push_back("a"); });
    nc.addObserver(&a, "ping", [&](Ref*) { got.push_back("a-again"); });  // same owner and name: kept once
    nc.addObserver(&b, "ping", [&](Ref*) {
        got.push_back("b");
        // Added while the post is running, so c is not called until the next one. The second post
        // adds it again, which changes nothing, as the owner and name are already there.
        nc.addObserver(&c, "ping", [&](Ref*) { got.push_back("c"); });
    });
    nc.addObserver(&b, "other", [&](Ref*) { got.push_back("other"); });
    nc.post("ping");
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    got.clear();
    nc.post("ping");
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    nc.removeAllObservers(&a);
    // Takes both of b's names, ping and other, in one call; c is removed by its name instead, and
    // the count of 0 covers both ways.
    nc.removeAllObservers(&b);
    nc.removeObserver(&c, "ping");
    EXPECT_EQ(nc.observerCount(), 0u);
}

TEST(DumpSections, InOrderOfRegistrationSkippingEmptyBlocks) {
    registerDumpSection("zeta", [] { return std::string("{\"z\":1}"); });
    // An empty string means that the section has nothing to report, and it is left out. The empty
    // array of beta is text and stays in.
    registerDumpSection("alpha", [] { return std::string(); });
    registerDumpSection("beta", [] { return std::string("[]"); });
    registerDumpSection("zeta", [] { return std::string("{\"z\":2}"); });  // replaces, keeps its place
    std::vector<std::string> seen;
    forEachDumpSection([&](const std::string& name, const std::string& json) { seen.push_back(name + "=" + json); });
    EXPECT_EQ(seen, (std::vector<std::string>{"zeta={\"z\":2}", "beta=[]"}));
    // The registry outlives the test, so the sections are taken out again; the second walk finding
    // nothing also shows that no others were there.
    for (const char* n : {"zeta", "alpha", "beta"}) unregisterDumpSection(n);
    seen.clear();
    forEachDumpSection([&](const std::string& name, const std::string&) { seen.push_back(name); });
    EXPECT_TRUE(seen.empty());
}

// b is copied from a anew before each change, so just one field differs at a time and a comparison
// that left it out would be caught.
TEST(DrawCommands, CompareEveryField) {
    DrawCommand a;
    a.corners[2] = Vec2(1, 2);
    DrawCommand b = a;
    EXPECT_TRUE(a == b);
    b.uvs[3] = Vec2(0, 1);
    EXPECT_FALSE(a == b);
    b = a;
    b.color.a = 7;
    EXPECT_FALSE(a == b);
    b = a;
    b.blendDst = kBlendOne;
    EXPECT_FALSE(a == b);
    DrawList l1, l2;
    l1.add(a);
    l2.add(a);
    EXPECT_TRUE(l1 == l2);
    // The lists now agree on their first command and differ only in length, which must be enough
    // to make them unequal.
    l2.add(a);
    EXPECT_TRUE(l1 != l2);
}

}  // namespace
