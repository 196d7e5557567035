// The headless platform and its recording devices, and the shape of the automation state dump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "fw/automation/Automation.h"
#include "fw/automation/Recording.h"
#include "fw/fw.h"
#include "fw/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each test starts with an emptied director, event queue and log and a fresh headless session, and
// ends by putting back a default platform and a printing log sink. The director, store, sprite
// frame cache and log are shared by the whole process, so anything left behind would show up in
// the next test.
class HeadlessDevices : public ::testing::Test {
protected:
    void SetUp() override {
        fw::Director::instance().reset();
        fw::eventQueue().clear();
        fw::clearLog();
        fw::setLogSink(nullptr);
        // The process id keeps two test programs running at once out of each other's folder. The
        // name can come round again, which is why the folder is emptied next; removing a folder
        // that does not exist is not an error.
        m_dir = fs::temp_directory_path() / ("qv_headless_test_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fw::headless::HeadlessOptions opts;
        opts.dataDir = (m_dir / "data" / "nested").string();  // created when missing
        // A fixed start makes wall time predictable: after 60 frames the clock must read 1234568.
        opts.clockStart = 1234567.0;
        m_session = fw::headless::setupHeadlessPlatform(opts);
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // tests can use m_session without checking it.
        ASSERT_NE(m_session, nullptr);
    }
    void TearDown() override {
        // The order matters. The scene, the cached frames and the objects waiting in the pool go
        // first, while the session and its devices still exist; the store is emptied next, and
        // only then is the session dropped.
        fw::Director::instance().reset();
        fw::SpriteFrameCache::instance().removeAll();
        fw::AutoreleasePool::instance().drain();
        fw::Store::instance().clear();
        m_session.reset();
        fw::setPlatform(fw::Platform());
        // SetUp took the log sink away with nullptr. The sink is shared by the process, so one
        // that prints to stderr is put in for whatever runs next.
        fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        fs::remove_all(m_dir);
    }
    // Each main loop turn moves the virtual clock by one sixtieth of a second without waiting, so
    // 30 frames are half a second of game time.
    static void runFrames(int n) {
        for (int i = 0; i < n; ++i) fw::Director::instance().mainLoop();
    }

    // Root of what the fixture's tests write to disk, deleted both before and after each test.
    fs::path m_dir;
    // Sole owner of the session. The tests read the recordings through it, and TearDown resets it
    // before the folder is removed.
    std::unique_ptr<fw::headless::HeadlessSession> m_session;
};

}  // namespace

TEST_F(HeadlessDevices, PlatformIsInstalledWithTheVirtualClockAndTheStoreFile) {
    EXPECT_EQ(fw::platform().name, "headless");
    EXPECT_TRUE(fs::is_directory(m_dir / "data" / "nested"));
    ASSERT_NE(fw::platform().clock, nullptr);
    EXPECT_DOUBLE_EQ(fw::platform().clock->wallSeconds(), 1234567.0);
    runFrames(60);
    // 60 frames at 1/60 s make 1.0. EXPECT_DOUBLE_EQ allows a few units in the last place, so
    // steps added up one by one still pass.
    EXPECT_DOUBLE_EQ(fw::platform().clock->monotonicSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(fw::platform().clock->wallSeconds(), 1234568.0);

    fw::Store::instance().setInt("best", 7);
    // The file is looked for only after an explicit flush, so the check does not depend on when
    // the store would write by itself.
    ASSERT_TRUE(fw::Store::instance().flush());
    EXPECT_TRUE(fs::exists(m_dir / "data" / "nested" / "quorvantile.store"));
    // Compared by address: the global lookups must give the very devices the session holds, not
    // equal copies.
    EXPECT_EQ(fw::automation::recordingAudio(), m_session->audio.get());
    EXPECT_EQ(fw::automation::recordingHostBridge(), m_session->bridge.get());
    EXPECT_EQ(fw::automation::recordingRenderer(), m_session->renderer.get());
}

TEST_F(HeadlessDevices, TemporaryDataFolderIsFreshAndRemovedAtTheEnd) {
    // With dataDir left unset, each setup makes a temporary folder of its own. Two sessions are
    // kept alive together to show that their folders differ.
    fw::headless::HeadlessOptions opts;
    auto a = fw::headless::setupHeadlessPlatform(opts);
    ASSERT_NE(a, nullptr);
    auto b = fw::headless::setupHeadlessPlatform(opts);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->temporaryDataDir);
    EXPECT_NE(a->dataDir, b->dataDir);
    // A copy of the path, because the session that holds the original is destroyed two lines
    // further down.
    std::string kept = a->dataDir;
    EXPECT_TRUE(fs::is_directory(kept));
    a.reset();
    EXPECT_FALSE(fs::exists(kept));
    b.reset();
    fw::headless::HeadlessOptions bad;
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the setup below meets it.
    std::ofstream(m_dir / "a-file") << "x";
    bad.dataDir = (m_dir / "a-file").string();
    // Emptied so that the count below covers the failed setup alone: one line, naming the path
    // that could not be used as a folder.
    fw::clearLog();
    EXPECT_EQ(fw::headless::setupHeadlessPlatform(bad), nullptr);
    ASSERT_EQ(fw::logLines().size(), 1u);
    EXPECT_NE(fw::logLines()[0].find("a-file"), std::string::npos);
}

TEST_F(HeadlessDevices, AudioAndBridgeCallsAreRecordedWithTheirFrame) {
    // Called before any frame has run, so it is recorded with frame 0; what follows runFrames(3)
    // carries frame 3.
    fw::Audio::playBackgroundMusic("music/theme.ogg", true);
    runFrames(3);
    fw::Audio::playEffect("sound/pop.wav");
    fw::Audio::pauseBackgroundMusic();
    fw::Audio::resumeBackgroundMusic();
    fw::Audio::stopAllEffects();
    fw::Audio::stopBackgroundMusic();
    // The JSON form holds only the method name and the argument values. The class name and the
    // signature stay in the record itself, which is why they are checked through records() at the
    // end.
    EXPECT_TRUE(fw::callHostStaticVoid("org/x/Host", "CPP_resetBannerPosition", "(I)V", {fw::HostArg::ofInt(2)}));
    EXPECT_TRUE(fw::callHostStaticVoid("org/x/Host", "CPP_openUrl", "(Ljava/lang/String;I)V",
                                       {fw::HostArg::ofString("market://x"), fw::HostArg::ofInt(-1)}));

    // Both sides are parsed before comparing, so spacing and the order of keys in an object do not
    // matter, while the order of the calls in the array does.
    json audio = json::parse(m_session->audio->toJson());
    json expectedAudio = json::parse(R"([
        {"frame": 0, "op": "playMusic", "file": "music/theme.ogg", "loop": true},
        {"frame": 3, "op": "playEffect", "file": "sound/pop.wav"},
        {"frame": 3, "op": "pauseMusic"},
        {"frame": 3, "op": "resumeMusic"},
        {"frame": 3, "op": "stopAllEffects"},
        {"frame": 3, "op": "stopMusic"}])");
    EXPECT_EQ(audio, expectedAudio);

    json bridge = json::parse(m_session->bridge->toJson());
    json expectedBridge = json::parse(R"([
        {"frame": 3, "call": "CPP_resetBannerPosition", "args": [2]},
        {"frame": 3, "call": "CPP_openUrl", "args": ["market://x", -1]}])");
    EXPECT_EQ(bridge, expectedBridge);
    // An ASSERT, since the lines after it index element 1 and must not run on a shorter list.
    ASSERT_EQ(m_session->bridge->records().size(), 2u);
    EXPECT_EQ(m_session->bridge->records()[1].className, "org/x/Host");
    EXPECT_EQ(m_session->bridge->records()[1].signature, "(Ljava/lang/String;I)V");
}

// A recorder built around another device keeps its own list and passes the call on, so after two
// calls both lists hold two records.
TEST_F(HeadlessDevices, RecordersForwardToTheDevicesBehindThem) {
    auto inner = std::make_shared<fw::automation::RecordingAudio>();
    fw::automation::RecordingAudio outer(inner);
    outer.playMusic("a.ogg", false);
    outer.stopAllEffects();
    EXPECT_EQ(outer.records().size(), 2u);
    ASSERT_EQ(inner->records().size(), 2u);
    EXPECT_EQ(inner->records()[0].file, "a.ogg");

    // Answers false to every call. The recorder has to hand that answer back to its caller and
    // still record the call, so a record means that a call was made, not that it succeeded.
    struct Refusing : fw::HostBridge {
        bool callStaticVoid(const std::string&, const std::string&, const std::string&,
                            const std::vector<fw::HostArg>&) override {
            return false;
        }
    };
    fw::automation::RecordingHostBridge bridge(std::make_shared<Refusing>());
    EXPECT_FALSE(bridge.callStaticVoid("C", "m", "()V", {}));
    EXPECT_EQ(bridge.records().size(), 1u);
}

// The volumes reach the device held to 0..1, are recorded with their value and forwarded; a device
// without a volume control takes them as no-ops.
TEST_F(HeadlessDevices, VolumesAreHeldRecordedAndForwarded) {
    // 0.3f widened to double is about 0.300000012, which is not equal to the 0.3 expected below.
    // The check passes only if the volume is written in its short decimal form.
    fw::Audio::setBackgroundMusicVolume(0.3f);
    // Out of range on both sides: 1.7 is recorded as 1.0, and -1 on the next line as 0.0.
    fw::Audio::setEffectsVolume(1.7f);
    fw::Audio::setEffectsVolume(-1.f);
    json audio = json::parse(m_session->audio->toJson());
    json expected = json::parse(R"([
        {"frame": 0, "op": "musicVolume", "volume": 0.3},
        {"frame": 0, "op": "effectsVolume", "volume": 1.0},
        {"frame": 0, "op": "effectsVolume", "volume": 0.0}])");
    EXPECT_EQ(audio, expected);

    // Here the recorder is called directly instead of through fw::Audio, to see the value reach
    // the device behind it.
    auto inner = std::make_shared<fw::automation::RecordingAudio>();
    fw::automation::RecordingAudio outer(inner);
    outer.setMusicVolume(0.5f);
    ASSERT_EQ(inner->records().size(), 1u);
    EXPECT_FLOAT_EQ(inner->records()[0].volume, 0.5f);
    // Overrides the playback calls but neither volume call, so it compiles as a complete device
    // only while the volume calls have a default body in AudioDevice.
    struct Silent : fw::AudioDevice {
        void playMusic(const std::string&, bool) override {}
        void stopMusic() override {}
        void pauseMusic() override {}
        void resumeMusic() override {}
        void playEffect(const std::string&) override {}
        void stopAllEffects() override {}
    } silent;
    silent.setMusicVolume(0.2f);  // compiles and does nothing
}

// What a host offers: a phone host everything; a platform without one no phone pages, and quitting only
// where the application can close itself; the recording bridge answers for the bridge behind it, or what
// it was told standing alone.
TEST_F(HeadlessDevices, HostOffersComeFromTheBridge) {
    EXPECT_TRUE(fw::hostOffers().phonePages);
    EXPECT_TRUE(fw::hostOffers().quit);
    // Standing alone, the session's bridge offers both things until told otherwise. The change
    // must show through fw::hostOffers() at once, so the answer cannot be one remembered from the
    // first call.
    m_session->bridge->setOffers(fw::HostOffers{false, false});
    EXPECT_FALSE(fw::hostOffers().phonePages);
    EXPECT_FALSE(fw::hostOffers().quit);

    // With a bridge behind it, the recorder gives that bridge's offers instead of its own default
    // of true for both.
    fw::automation::RecordingHostBridge desktop(std::make_shared<fw::NoHostBridge>("desktop"));
    EXPECT_FALSE(desktop.offers().phonePages);
    EXPECT_TRUE(desktop.offers().quit);
    EXPECT_FALSE(fw::NoHostBridge("browser", false).offers().quit);

    // Holds the bridge while the platform's slot is empty, so it can be put back at the end. With
    // no bridge at all the answer equals the desktop one: no phone pages, but quitting allowed.
    std::shared_ptr<fw::HostBridge> kept = fw::platform().hostBridge;
    fw::platform().hostBridge.reset();
    EXPECT_FALSE(fw::hostOffers().phonePages);
    EXPECT_TRUE(fw::hostOffers().quit);
    fw::platform().hostBridge = kept;
}

TEST_F(HeadlessDevices, RendererKeepsTheLastFrameAndItsTextures) {
    fw::Scene* scene = fw::Scene::create();
    // 2 x 2 pixels of 4 bytes each make the 16 bytes, all 255 for opaque white.
    fw::Texture* tex = fw::Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255), "white");
    fw::Sprite* sprite = fw::Sprite::createWithSpriteFrame(fw::SpriteFrame::createWithTexture(tex, "white"));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    fw::Director::instance().runWithScene(scene);
    runFrames(2);
    EXPECT_EQ(m_session->renderer->framesDrawn(), 2u);
    // Two frames were drawn but there is one command, so each frame replaces the list of the one
    // before instead of adding to it.
    ASSERT_EQ(m_session->renderer->lastDrawList().size(), 1u);
    // A raw pointer that holds no reference. It can be read after the scene is gone only because
    // the renderer keeps the texture alive.
    const fw::Texture* drawn = m_session->renderer->lastDrawList().commands()[0].texture;
    EXPECT_EQ(drawn, tex);
    // The picture goes away with its sprite, but the renderer still holds it for a screenshot.
    sprite->removeFromParent();
    // Resetting the director lets go of the scene, and draining the pool drops the references
    // still pending from the create calls.
    fw::Director::instance().reset();
    fw::AutoreleasePool::instance().drain();
    EXPECT_GE(drawn->referenceCount(), 1);
    EXPECT_EQ(drawn->width(), 2);
    // Counted after the drain, so that clear() is the only thing left to change the number.
    // Exactly one object less means the renderer held the last reference to the texture.
    size_t alive = fw::Ref::liveCount();
    m_session->renderer->clear();
    EXPECT_EQ(fw::Ref::liveCount(), alive - 1);
    EXPECT_EQ(m_session->renderer->lastDrawList().size(), 0u);
}

TEST_F(HeadlessDevices, StateDumpHasEveryBlockWithItsShape) {
    fw::Scene* scene = fw::Scene::create();
    fw::Node* node = fw::Node::create();
    node->setPosition(10.5f, 20);
    node->setScaleX(0.3f);
    node->setScaleY(2);
    node->setRotation(45);
    node->setOpacity(128);
    node->setVisible(false);
    // The 3 is the z order and the 77 the tag, read back below as "z" and "tag".
    scene->addChild(node, 3, 77);
    fw::Texture* tex = fw::Texture::createFromPixels(1, 1, std::vector<uint8_t>(4, 255), "dot");
    fw::SpriteFrame* frame = fw::SpriteFrame::createWithTexture(tex, "dot.png");
    fw::SpriteFrameCache::instance().addSpriteFrame(frame, "dot.png");
    // Created by frame name, so the dump can report "dot.png" as its image; the texture's own name
    // is "dot".
    fw::Sprite* sprite = fw::Sprite::createWithSpriteFrameName("dot.png");
    ASSERT_NE(sprite, nullptr);
    node->addChild(sprite);
    fw::Director::instance().runWithScene(scene);
    fw::Store::instance().setInt("level", 12);
    fw::Store::instance().setBool("music", false);
    fw::log("hello %d", 5);
    // Four outcomes of a registered section: valid JSON is embedded as it is, an empty string
    // leaves the key out, text that does not parse becomes null with a log line, and a standard
    // name is ignored.
    fw::registerDumpSection("extra", [] { return std::string(R"({"a": [1, 2]})"); });
    fw::registerDumpSection("absent", [] { return std::string(); });
    fw::registerDumpSection("broken", [] { return std::string("{not json"); });
    fw::registerDumpSection("frame", [] { return std::string("1"); });  // may not replace a standard block
    runFrames(30);

    json s = json::parse(fw::automation::dumpStateJson());
    // Sections are registered for the whole process. They are removed right after the dump and
    // before the first ASSERT, which could leave the test early and let them leak into later ones.
    fw::unregisterDumpSection("extra");
    fw::unregisterDumpSection("absent");
    fw::unregisterDumpSection("broken");
    fw::unregisterDumpSection("frame");

    EXPECT_EQ(s["frame"], 30);
    EXPECT_DOUBLE_EQ(s["time"].get<double>(), 0.5);
    EXPECT_EQ(s["director"],
              json::parse(R"({"paused": false, "animating": true, "ended": false, "transitioning": false})"));
    const json& root = s["scene"];
    EXPECT_EQ(root["type"], "Scene");
    ASSERT_EQ(root["children"].size(), 1u);
    // A copy that is not const: with nlohmann's json, operator[] on a const object must not be
    // given a missing key, while here a missing key reads as null and simply fails its check.
    json n = root["children"][0];
    EXPECT_EQ(n["type"], "Node");
    EXPECT_EQ(n["tag"], 77);
    EXPECT_EQ(n["z"], 3);
    EXPECT_EQ(n["x"], 10.5);
    EXPECT_EQ(n["y"], 20);
    EXPECT_EQ(n["scaleX"], 0.3);
    EXPECT_EQ(n["scaleY"], 2);
    EXPECT_EQ(n["rotation"], 45);
    EXPECT_EQ(n["opacity"], 128);
    EXPECT_EQ(n["visible"], false);
    // Only the sprite carries "image". A node without children still has "children", as an empty
    // array, so a reader need not test for the key.
    EXPECT_FALSE(n.contains("image"));
    ASSERT_EQ(n["children"].size(), 1u);
    EXPECT_EQ(n["children"][0]["type"], "Sprite");
    EXPECT_EQ(n["children"][0]["image"], "dot.png");
    EXPECT_EQ(n["children"][0]["children"], json::array());

    EXPECT_EQ(s["store"], json::parse(R"({"level": 12, "music": false})"));
    EXPECT_EQ(s["audio"], json::array());
    EXPECT_EQ(s["bridge"], json::array());
    ASSERT_TRUE(s["log"].is_array());
    EXPECT_NE(std::find(s["log"].begin(), s["log"].end(), "hello 5"), s["log"].end());
    EXPECT_EQ(s["extra"], json::parse(R"({"a": [1, 2]})"));
    EXPECT_FALSE(s.contains("absent"));
    EXPECT_TRUE(s["broken"].is_null());
    EXPECT_EQ(s["frame"], 30);
    std::vector<std::string> keys;
    for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
    for (const char* k : {"frame", "time", "director", "scene", "store", "audio", "bridge", "log", "extra", "broken"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    bool namedBroken = false;
    // Either wording is accepted; what matters is that the log tells which section was dropped.
    for (const std::string& line : fw::logLines())
        namedBroken |= line.find("'broken'") != std::string::npos || line.find("broken block") != std::string::npos;
    EXPECT_TRUE(namedBroken);
}

TEST_F(HeadlessDevices, DumpsWithoutASceneAndToFiles) {
    // Before any scene runs, the "scene" key is still there but holds null.
    json s = json::parse(fw::automation::dumpStateJson());
    EXPECT_TRUE(s["scene"].is_null());
    EXPECT_EQ(s["frame"], 0);

    std::string path = (m_dir / "dump.json").string();
    ASSERT_TRUE(fw::automation::writeStateDump(path));
    std::ifstream in(path);
    json back = json::parse(in);
    EXPECT_EQ(back["frame"], 0);
    fw::clearLog();
    // Missing parent folders are not created for a dump. The call returns false and logs a single
    // line with the path, hence the cleared log above.
    EXPECT_FALSE(fw::automation::writeStateDump((m_dir / "no" / "such" / "dir.json").string()));
    ASSERT_EQ(fw::logLines().size(), 1u);
    EXPECT_NE(fw::logLines()[0].find("dir.json"), std::string::npos);
}

TEST_F(HeadlessDevices, ScriptDumpsSeeTheStateBetweenFrames) {
    fw::Director::instance().runWithScene(fw::Scene::create());
    std::string a = (m_dir / "a.json").string(), b = (m_dir / "b.json").string();
    fw::automation::Script script;
    std::string error;
    ASSERT_TRUE(fw::automation::Script::parse(
        "frames 4\ndump " + a + "\nwait 0.1\ndump " + b + "\ndump /no/such/folder/c.json\n", script, error));
    fw::automation::ScriptPlayer player(script);
    // feed() gives the number of frames to run before it wants to be called again, and a negative
    // number at the end. Dumps are written inside feed(), so they see the state between two
    // frames.
    for (int n; (n = player.feed()) >= 0;) runFrames(n);
    // The last dump goes to a folder that does not exist. That marks the player as failed, while
    // the two earlier files are still written.
    EXPECT_FALSE(player.ok());
    EXPECT_EQ(json::parse(std::ifstream(a))["frame"], 4);
    // 4 frames, then 0.1 s at 60 frames a second for 6 more, make 10.
    EXPECT_EQ(json::parse(std::ifstream(b))["frame"], 10);
}

// A store of many keys is dumped whole, in key order, each with its own type (the block is appended in
// one pass: bench/bench_store.cpp shows it growing with the number of keys).
TEST_F(HeadlessDevices, DumpHoldsEveryStoredKeyInOrder) {
    fw::Store& store = fw::Store::instance();
    // Added in number order, which differs from key order: as text, "levelscore10" sorts before
    // "levelscore2".
    for (int i = 0; i < 5000; ++i) store.setInt("levelscore" + std::to_string(i), -i);
    store.setBool("fdawef", false);
    // ordered_json keeps the keys as they stand in the text. Plain json would sort them while
    // parsing and hide a dump written out of order.
    const nlohmann::ordered_json s = nlohmann::ordered_json::parse(fw::automation::dumpStateJson());
    const auto& dumped = s["store"];
    ASSERT_EQ(dumped.size(), store.values().size());
    // Walks the store in step with the dump. The sizes were asserted equal above, so this iterator
    // cannot run past the end.
    auto it = store.values().begin();
    for (const auto& [key, value] : dumped.items()) {
        ASSERT_EQ(key, it->first);
        // The type is looked up per key because a flag has to appear as false and not as 0.
        if (it->second.type == fw::Store::Value::Type::Bool)
            EXPECT_EQ(value, it->second.b) << key;
        else
            EXPECT_EQ(value, it->second.i) << key;
        ++it;
    }
    EXPECT_EQ(dumped["fdawef"], false);
    store.clear();
}

// The seed drawn from the wall clock is its whole seconds modulo 2^32 for every start a run accepts, and
// defined for any value at all (the conversion it replaces was undefined past 2^32 seconds).
TEST(WallClockSeed, WholeSecondsModuloTwoToThe32ForAnyValue) {
    // The fraction is cut off, not rounded: 4294967295.5 gives 4294967295, the largest seed. Past
    // 2^32 the value wraps, so 4294967296 + 5 gives 5. Negative values, NaN and infinity all give
    // 0.
    const struct {
        double seconds;
        uint32_t seed;
    } cases[] = {{0, 0},
                 {1700000000.75, 1700000000u},
                 {4294967295.5, 4294967295u},
                 {4294967296.0 + 5, 5},
                 {253402300799.0, uint32_t(253402300799ull % 4294967296ull)},
                 {1e308, uint32_t(std::fmod(1e308, 4294967296.0))},
                 {-3, 0},
                 {std::nan(""), 0},
                 {HUGE_VAL, 0}};
    for (const auto& c : cases) EXPECT_EQ(fw::seedFromWallSeconds(c.seconds), c.seed) << c.seconds;
}
