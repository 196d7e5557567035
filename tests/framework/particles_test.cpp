// Particle systems: the description reader, emission and lifetime, both emitter modes, determinism,
// drawing, and removal when finished.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "framework/FwTestSupport.h"
#include "framework/fixtures/TestFiles.h"
#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Particles.h"
#include "fw/Texture.h"

namespace {

// Tests how particle descriptions are parsed, cached and turned into moving quads. Most tests
// create a system from a file or a hand-made config, step it by calling update directly with a
// fixed sixtieth of a second, and then count the living particles or read the quads from a
// DrawList. The fixed step makes births, deaths and positions computable by hand. The texture
// cache and the resource root are global, so the fixtures set the root before each test and empty
// the cache afterwards. One test runs on the real scheduler to show the effect of pausing.
constexpr float kDt = 1.f / 60.f;

// Builds the smallest description that is accepted, with room for up to 5 particles and a picture,
// and puts the given keys behind those two. An empty argument gives the plain minimum.
std::string describe(const std::string& keys) {
    return "<plist><dict><key>maxParticles</key><integer>5</integer>"
           "<key>textureFileName</key><string>spark.png</string>" +
           keys + "</dict></plist>";
}

// The value is passed as text, so forms such as "1e30" reach the parser exactly as written.
std::string key(const char* name, const char* value) {
    return std::string("<key>") + name + "</key><real>" + value + "</real>";
}

// A system with a single particle that lives longer than the gravity test runs, so the one quad
// drawn can be followed step by step. A duration of -1 means emission without end.
fw::ParticleConfig oneAtATime() {
    fw::ParticleConfig c;
    c.maxParticles = 1;
    c.duration = -1;
    c.life = 10;
    // A rate of 1000 makes about 16 particles due in the first sixtieth of a second, and the
    // maximum of 1 cuts that to one.
    c.emissionRate = 1000;  // the first step emits the one particle
    c.startSize = 4;
    return c;
}

// Steps the system without director or scheduler, so a node that is not on the stage moves too.
void run(fw::ParticleSystem* p, int frames) {
    for (int i = 0; i < frames; ++i) p->update(kDt);
}

// Emptying the texture cache also makes the descriptions already read be read afresh, so nothing
// cached under one resource root reaches the next test.
class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override { fw::setResourceRoot(fwtest::kFixtures); }
    void TearDown() override { fw::TextureCache::instance().removeAll(); }
};

}  // namespace

TEST_F(ParticlesTest, ReadsTheDescription) {
    fw::ParticleSystem* p = fw::ParticleSystem::create("par/spark.plist");
    ASSERT_NE(p, nullptr);
    const fw::ParticleConfig& c = p->config();
    EXPECT_EQ(c.maxParticles, 10);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_EQ(c.emitterType, 0);
    EXPECT_FLOAT_EQ(c.emissionRate, 20);
    EXPECT_FLOAT_EQ(c.angle, 90);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(c.endColor.a, 0);
    // -1 is no real size but the mark for ending at the size the particle started with.
    EXPECT_FLOAT_EQ(c.endSize, -1);
    EXPECT_FLOAT_EQ(c.gravity.y, -100);
    EXPECT_EQ(c.blendSrc, fw::kBlendSrcAlpha);
    EXPECT_EQ(c.blendDst, fw::kBlendOne);
    EXPECT_EQ(c.textureFile, "spark.png");
    EXPECT_EQ(p->imageName(), "par/spark.plist");

    // Without "emissionRate" the rate fills the system once per lifetime.
    fw::ParticleConfig d;
    std::string error;
    ASSERT_TRUE(fw::ParticleSystem::parseConfig(describe(key("particleLifespan", "0.5")), d, error)) << error;
    // The rate follows from 5 particles over a life of 0.5 s, which is 10 a second.
    EXPECT_FLOAT_EQ(d.emissionRate, 10);
    EXPECT_FLOAT_EQ(d.duration, -1);  // for ever unless said otherwise
}

TEST_F(ParticlesTest, RefusesBadDescriptions) {
    // Each row breaks one rule of the format. Absurd numbers such as 99999999 particles or a speed
    // of 1e30 are refused outright, unlike the merely excessive ones that a later test expects to
    // be held to a limit. In the "too many" row the 10 characters replaced are "<integer>5", and
    // the closing tag stays.
    const std::pair<const char*, std::string> cases[] = {
        {"not a plist", "garbage"},
        {"not a dict", "<plist><array/></plist>"},
        {"no maxParticles", "<plist><dict><key>textureFileName</key><string>a.png</string></dict></plist>"},
        {"embedded picture",
         "<plist><dict><key>maxParticles</key><integer>5</integer>"
         "<key>textureImageData</key><string>H4sIAAAA</string></dict></plist>"},
        {"no picture", "<plist><dict><key>maxParticles</key><integer>5</integer></dict></plist>"},
        {"too many", describe("").replace(describe("").find("<integer>5"), 10, "<integer>99999999")},
        {"huge number", describe(key("speed", "1e30"))},
        {"not a number", describe("<key>angle</key><string>north</string>")},
        {"bad mode", describe(key("emitterType", "2"))},
        {"bad blend", describe("<key>blendFuncSource</key><integer>12345</integer>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        fw::ParticleConfig out;
        std::string error;
        EXPECT_FALSE(fw::ParticleSystem::parseConfig(c.second, out, error));
        // A refusal must also say why; the wording is left open here.
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ParticlesTest, CreateLogsOneLineNamingTheFile) {
    fwtest::TempDir dir;
    // "gone!" has as many letters as "spark", so the description stays well formed and names a
    // picture that is not in the folder.
    fwtest::writeFile(dir.file("par/nopic.plist"), describe("").replace(describe("").find("spark"), 5, "gone!"));
    fwtest::writeFile(dir.file("par/broken.plist"), "<plist><dict>");
    fw::setResourceRoot(dir.path());
    // Three ways to fail: no description file, a good description without its picture, and a
    // description that breaks off.
    for (const char* name : {"par/missing.plist", "par/nopic.plist", "par/broken.plist"}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so the count below covers this file only.
        fwtest::LogCapture log;
        EXPECT_EQ(fw::ParticleSystem::create(name), nullptr);
        EXPECT_EQ(fw::ParticleSystem::create(name), nullptr);  // not tried (nor logged) again
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
    }
}

TEST_F(ParticlesTest, ADescriptionIsReadOnceWhileItsTextureStaysLoaded) {
    fwtest::TempDir dir;
    // A single white pixel is enough, since only the loading of the picture matters here.
    fwtest::writeBytes(dir.file("par/spark.png"), fwtest::encodePng(1, 1, {255, 255, 255, 255}));
    fwtest::writeFile(dir.file("par/a.plist"), describe(""));
    fw::setResourceRoot(dir.path());
    ASSERT_NE(fw::ParticleSystem::create("par/a.plist"), nullptr);

    // Changed on disk: the description already read still serves...
    fwtest::writeFile(dir.file("par/a.plist"), "<plist><dict>");
    // The file on disk is now broken, so getting a system with 5 particles proves that the earlier
    // reading was used.
    fw::ParticleSystem* again = fw::ParticleSystem::create("par/a.plist");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->config().maxParticles, 5);
    run(again, 30);  // 5 a second: a few emitted
    fw::DrawList list;
    again->visit(list, fw::Affine::identity(), 1.f);
    ASSERT_FALSE(list.commands().empty());
    // The description says just "spark.png", and the texture is found under "par/": the picture is
    // looked up beside the description.
    EXPECT_EQ(list.commands()[0].texture, fw::TextureCache::instance().get("par/spark.png"));

    // ...until the texture cache is emptied: then the file is read afresh (and found broken).
    fw::TextureCache::instance().removeAll();
    fwtest::LogCapture log;
    // Failing here, with one log line, shows that the broken file was really opened this time.
    EXPECT_EQ(fw::ParticleSystem::create("par/a.plist"), nullptr);
    EXPECT_EQ(log.count(), 1u);
}

// The runs add up: 3, 30, 63 and 93 frames, or 0.05, 0.5, 1.05 and 1.55 s after the start.
TEST_F(ParticlesTest, EmitsForItsDurationThenDiesOut) {
    fw::ParticleSystem* p = fw::ParticleSystem::create("par/spark.plist");  // 20/s for 0.5 s, life 1 s
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->particleCount(), 0u);
    run(p, 3);  // 0.05 s: one particle (the emission interval is 0.05 s)
    EXPECT_EQ(p->particleCount(), 1u);
    run(p, 27);  // 0.5 s
    // Active refers to emission only: all ten particles are alive at this moment although the
    // system has stopped being active.
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->particleCount(), 10u);  // 20/s x 0.5 s, also the maximum
    run(p, 33);                          // 1.05 s: the first one (born at 0.05 s) died
    EXPECT_EQ(p->particleCount(), 9u);
    run(p, 30);  // 1.55 s: all died, nothing new
    EXPECT_EQ(p->particleCount(), 0u);

    // A system that has run out can be started again, and emits its first particle after the same
    // three frames.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    run(p, 3);
    EXPECT_EQ(p->particleCount(), 1u);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    run(p, 3);
    EXPECT_EQ(p->particleCount(), 1u);  // stopping ends emission, the living stay
}

// At 60 a second and a life of 0.5 s the steady number is 30, which is also the maximum. One fewer
// is allowed for a moment when a particle has died and the next is not yet born.
TEST_F(ParticlesTest, ForeverKeepsItsPopulation) {
    fw::ParticleConfig c;
    c.maxParticles = 30;
    c.duration = -1;
    c.life = 0.5f;
    c.emissionRate = 60;
    fw::ParticleSystem* p = fw::ParticleSystem::createWithConfig(c, nullptr, "forever");
    ASSERT_NE(p, nullptr);
    run(p, 60 * 60);  // a minute
    EXPECT_TRUE(p->isActive());
    EXPECT_GE(p->particleCount(), 29u);
    EXPECT_LE(p->particleCount(), 30u);
}

TEST_F(ParticlesTest, GravityMode) {
    // No variance is set, so the path can be worked out exactly. Angle 0 points to the right.
    fw::ParticleConfig c = oneAtATime();
    c.angle = 0;
    c.speed = 60;
    c.gravity = fw::Vec2(0, -120);
    fw::ParticleSystem* p = fw::ParticleSystem::createWithConfig(c, nullptr, "g");
    run(p, 60);
    ASSERT_EQ(p->particleCount(), 1u);
    fw::DrawList list;
    p->visit(list, fw::Affine::identity(), 1.f);
    ASSERT_EQ(list.size(), 1u);
    const fw::DrawCommand& q = list.commands()[0];
    // The midpoint of two opposite corners is the particle's position, whatever its size.
    float cx = (q.corners[0].x + q.corners[2].x) / 2, cy = (q.corners[0].y + q.corners[2].y) / 2;
    // Born in the first step and moved in every one of the 60: 60 pt/s to the right, and falling at
    // 120 pt/s^2 with the speed updated before the position (y = -120 dt^2 (1 + ... + 60) = -61).
    EXPECT_NEAR(cx, 60.f, 0.01f);
    // The steps sum to 1 + ... + 60 = 1830, and 1830 * 120 / 3600 = 61.
    EXPECT_NEAR(cy, -61.f, 0.01f);
    EXPECT_NEAR(q.corners[2].x - q.corners[0].x, 4.f, 1e-4);  // size 4, end size = start size
}

TEST_F(ParticlesTest, RadiusMode) {
    // In this mode the radius shrinks evenly from 100 to 0 over a life of 1 s while the particle
    // turns at 90 degrees a second.
    fw::ParticleConfig c = oneAtATime();
    c.emitterType = 1;
    c.life = 1;
    c.maxRadius = 100;
    c.minRadius = 0;
    c.rotatePerSecond = 90;
    fw::ParticleSystem* p = fw::ParticleSystem::createWithConfig(c, nullptr, "r");
    auto centre = [&]() {
        fw::DrawList list;
        p->visit(list, fw::Affine::identity(), 1.f);
        // at() throws if nothing was drawn, so a particle that died too early fails the test
        // instead of reading past the list.
        const fw::DrawCommand& q = list.commands().at(0);
        return fw::Vec2((q.corners[0].x + q.corners[2].x) / 2, (q.corners[0].y + q.corners[2].y) / 2);
    };
    run(p, 30);  // half the life (the birth step moves too): radius 50, turned by 45 degrees
    fw::Vec2 m = centre();
    EXPECT_NEAR(m.length(), 50.f, 0.01f);
    // The particle stands on the side opposite to its angle, so both coordinates are negated
    // before the angle is taken.
    EXPECT_NEAR(std::atan2(-m.y, -m.x) * 180.f / 3.14159265f, 45.f, 0.01f);
    // 59 of 60 steps are done, which leaves a sixtieth of the radius. One more step would end the
    // particle, and there would be nothing left to draw.
    run(p, 29);  // one step before the end: radius 100/60
    EXPECT_NEAR(centre().length(), 100.f / 60.f, 0.01f);
}

TEST_F(ParticlesTest, OwnRandomNumbersAndDeterminism) {
    auto trace = [](uint64_t seed) {
        fw::ParticleSystem* p = fw::ParticleSystem::create("par/spark.plist");
        // The seed is set before the first update, so all random values of the run come from it.
        p->setSeed(seed);
        run(p, 20);
        fw::DrawList list;
        p->visit(list, fw::Affine::identity(), 1.f);
        return list;
    };
    std::srand(1234);
    int first = std::rand();
    std::srand(1234);
    // The C generator was seeded again just before. If the system drew from it, the next rand()
    // would no longer give the first number of that sequence.
    fw::DrawList a = trace(7);
    EXPECT_EQ(std::rand(), first);  // the C library's sequence is untouched
    EXPECT_EQ(a, trace(7));
    // A different seed has to change the picture, otherwise the equality above would also hold for
    // a system that ignores its seed.
    EXPECT_NE(a, trace(8));
}

TEST_F(ParticlesTest, DrawsOneQuadAParticle) {
    fw::ParticleSystem* p = fw::ParticleSystem::create("par/spark.plist");
    p->setPosition(100, 50);
    p->setOpacity(128);
    // 12 frames are 0.2 s, well within the life of 1 s, so every particle emitted so far is still
    // alive.
    run(p, 12);
    fw::DrawList list;
    p->visit(list, fw::Affine::identity(), 1.f);
    ASSERT_EQ(list.size(), p->particleCount());
    for (const fw::DrawCommand& q : list.commands()) {
        EXPECT_EQ(q.texture, fw::TextureCache::instance().get("par/spark.png"));
        EXPECT_EQ(q.blendSrc, fw::kBlendSrcAlpha);
        EXPECT_EQ(q.blendDst, fw::kBlendOne);
        EXPECT_EQ(q.color.r, 255);
        EXPECT_LE(q.color.a, 128);  // fading from alpha 1 to 0, times the node's opacity
        // The oldest particle has lost less than a fifth of its alpha, so about 102 of 128 remain
        // at least; 80 leaves some margin.
        EXPECT_GT(q.color.a, 80);
        // The distance allowed is 4 + 60 * 0.2 = 16 points from the emitter's x.
        EXPECT_NEAR((q.corners[0].x + q.corners[2].x) / 2, 100.f, 4.f + 60.f * 0.2f);  // around the emitter
        // Corners 3 and 1 hold opposite ends of the texture, so each quad shows the whole picture
        // and the order of the corners is fixed.
        EXPECT_EQ(q.uvs[3], fw::Vec2(0, 0));
        EXPECT_EQ(q.uvs[1], fw::Vec2(1, 1));
    }
}

TEST_F(ParticlesTest, RemovesItselfWhenFinished) {
    fw::Node* parent = fw::Node::create();
    // The parent has no parent of its own, so the test holds a reference to it until the release
    // at the end.
    parent->retain();
    fw::ParticleSystem* p = fw::ParticleSystem::create("par/spark.plist");
    p->setAutoRemoveOnFinish(true);
    parent->addChild(p);
    // After 1 s emission has been over for half a second, but the first particle was born at 0.05
    // s and lives until 1.05 s.
    run(p, 60);
    EXPECT_EQ(parent->getChildrenCount(), 1u);  // still has living particles
    // The system leaves its parent after about 1.5 s, in the middle of this loop, and the loop
    // goes on calling update on it. It must therefore stay alive until the loop is done.
    run(p, 60);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->release();
}

namespace {

class ParticlesOnStageTest : public fwtest::FwTest {
protected:
    // The resource root is set after the base set-up, so the fixtures folder is what counts during
    // the test.
    void SetUp() override {
        FwTest::SetUp();
        fw::setResourceRoot(fwtest::kFixtures);
    }
    // The base tears the stage down first, and only then are the textures dropped.
    void TearDown() override {
        FwTest::TearDown();
        fw::TextureCache::instance().removeAll();
    }
};

}  // namespace

TEST_F(ParticlesOnStageTest, RunsOnTheSchedulerAndStandsStillWhilePaused) {
    fw::Scene* scene = runEmptyScene();
    runFrames(1);
    fw::ParticleSystem* p = fw::ParticleSystem::create("par/spark.plist");
    ASSERT_NE(p, nullptr);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    // Three frames on the scheduler give one particle, just as three direct updates do.
    runFrames(3);
    EXPECT_EQ(p->particleCount(), 1u);
    fw::DrawList before;
    p->visit(before, fw::Affine::identity(), 1.f);

    director().pause();
    // Frames still pass while the director is paused, but the particles may not move, age or be
    // born, so the two draw lists are equal.
    runFrames(30);
    fw::DrawList during;
    p->visit(during, fw::Affine::identity(), 1.f);
    EXPECT_EQ(during, before);
    director().resume();

    // 0.5 s of emission and 1 s of life, then the system leaves the scene and is freed.
    size_t nodes = fw::Node::liveNodeCount();
    // With the 3 frames before the pause this makes 103, about 1.7 s, which is more than the 1.5 s
    // the effect needs. p is freed by then and is not used again.
    runFrames(100);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(fw::Node::liveNodeCount(), nodes - 1);
}

// Values a description may carry but no effect can use are held to what one can, and named: every
// particle dies within kLongestLife and an effect with a duration stops emitting and ends.
TEST_F(ParticlesTest, ValuesBeyondWhatAnEffectCanUseAreHeldAndEveryEffectEnds) {
    // Each row carries one excessive value and the key that the report must name. Negative
    // variances are included because their size counts and not their sign. Every row also ends up
    // with a finite duration, so each effect has to come to an end.
    const struct {
        const char* name;
        std::string keys;
        const char* clamped;
    } cases[] = {
        {"endless particles", key("particleLifespan", "1e6") + key("duration", "1"), "particleLifespan"},
        {"endless variance",
         key("particleLifespan", "2") + key("particleLifespanVariance", "-9e6") + key("duration", "1"),
         "particleLifespanVariance"},
        {"endless emission", key("duration", "9e6"), "duration"},
        {"a flood", key("emissionRate", "9e6") + key("duration", "1"), "emissionRate"},
        {"a crowd", "<key>maxParticles</key><integer>9000</integer>" + key("duration", "1"), "maxParticles"},
        {"giants", key("startParticleSize", "1e6") + key("duration", "1"), "startParticleSize"},
        {"giant variance",
         key("finishParticleSize", "10") + key("finishParticleSizeVariance", "-1e6") + key("duration", "1"),
         "finishParticleSizeVariance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = describe(c.keys);
        // The minimal description already holds a maxParticles of 5. Its 43 characters are cut out
        // so that the 9000 of this row is the only one.
        if (std::string(c.name) == "a crowd") text.erase(text.find("<key>maxParticles</key><integer>5</integer>"), 43);
        fw::ParticleConfig config;
        std::string error, clamped;
        // The description is accepted, and the names of the held values come back through the
        // fourth argument and not as an error.
        ASSERT_TRUE(fw::ParticleSystem::parseConfig(text, config, error, &clamped)) << error;
        EXPECT_NE(clamped.find(c.clamped), std::string::npos) << clamped;
        // Value and variance are limited together: even the longest life that chance can give
        // stays within the limit.
        EXPECT_LE(config.life + std::fabs(config.lifeVar), fw::ParticleSystem::kLongestLife);
        EXPECT_LE(std::fabs(config.startSize) + std::fabs(config.startSizeVar), fw::ParticleSystem::kLargestSize);
        // An end size of -1 is the mark for keeping the start size, so there is no size to check.
        if (config.endSize != -1.f) {
            EXPECT_LE(std::fabs(config.endSize) + std::fabs(config.endSizeVar), fw::ParticleSystem::kLargestSize);
        }
        fw::ParticleSystem* p = fw::ParticleSystem::createWithConfig(config, nullptr, c.name);
        ASSERT_NE(p, nullptr);
        p->resetSystem();
        // The last particle can be born at the very end of the longest emission and then live the
        // longest life. By this time any effect has ended.
        const float lastMoment = fw::ParticleSystem::kLongestDuration + fw::ParticleSystem::kLongestLife;
        // Two frames are added to cover the rounding down to whole frames and small errors in the
        // summed time.
        run(p, int(lastMoment * 60.f) + 2);
        EXPECT_FALSE(p->isActive());
        EXPECT_EQ(p->particleCount(), 0u);
    }
    // What the game ships is within every range: nothing of it is held.
    int shipped = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(QV_RESOURCES) + "/par")) {
        if (e.path().extension() != ".plist") continue;
        fw::ParticleConfig config;
        std::string error, clamped;
        ASSERT_TRUE(fw::ParticleSystem::parseConfig(fwtest::readText(e.path().string()), config, error, &clamped));
        EXPECT_EQ(clamped, "") << e.path();
        ++shipped;
    }
    // Without this an empty folder would pass, since the loop would have checked nothing.
    EXPECT_GT(shipped, 0);
}

// One log line names the file and what was held, when the description is read.
TEST_F(ParticlesTest, AHeldValueIsLoggedOnceWithTheFile) {
    fwtest::TempDir dir;
    fwtest::writeFile(dir.file("par/long.plist"), describe(key("particleLifespan", "1e6")));
    // The picture has to exist, or create would fail and log a different line.
    fwtest::writeBytes(dir.file("par/spark.png"), fwtest::encodePng(1, 1, {255, 255, 255, 255}));
    fw::setResourceRoot(dir.path());
    fwtest::LogCapture log;
    ASSERT_NE(fw::ParticleSystem::create("par/long.plist"), nullptr);
    // The second call is served from the description already read, so nothing is held again and no
    // second line is logged.
    ASSERT_NE(fw::ParticleSystem::create("par/long.plist"), nullptr);
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("par/long.plist"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("particleLifespan"), std::string::npos);
}
