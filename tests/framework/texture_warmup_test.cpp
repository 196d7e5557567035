// Decoding ahead: the pictures a screen names are decoded one at a time in the frames' idle slots (on a
// helper thread), handed to the renderer once drawn, and let go again when nobody wants or draws them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/fixtures/TestFiles.h"
#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Sprite.h"
#include "fw/Texture.h"

namespace {

std::vector<uint8_t> pixelsOf(uint8_t value, int w, int h) { return std::vector<uint8_t>(size_t(w * h * 4), value); }

class TextureWarmupTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.png", "b.png", "c.png"})
            fwtest::writeBytes(m_dir.file(name), fwtest::encodePng(4, 3, pixelsOf(uint8_t(name[0]), 4, 3)));
        fw::setResourceRoot(m_dir.path());
        m_cache.setDecodeOnUse(true);
    }
    void TearDown() override {
        m_cache.removeAll();
        m_cache.setDecodeOnUse(false);
    }
    fw::Texture* load(const std::string& name) {
        std::string error;
        fw::Texture* t = m_cache.loadImage(name, error);
        EXPECT_NE(t, nullptr) << error;
        return t;
    }
    // Idle slots until nothing is being decoded (the helper is given time of its own between them).
    int idleUntilDone(const fw::DrawList& drawn = fw::DrawList()) {
        int slots = 0;
        do {
            m_cache.warmStep(drawn);
            ++slots;
            if (m_cache.warmingNow()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (m_cache.warmingNow() && slots < 5000);
        return slots;
    }
    static fw::DrawList drawing(const fw::Texture* t) {
        fw::DrawList list;
        fw::DrawCommand c;
        c.texture = t;
        list.add(c);
        return list;
    }
    fwtest::TempDir m_dir;
    fw::TextureCache& m_cache = fw::TextureCache::instance();
};

}  // namespace

TEST_F(TextureWarmupTest, TheWantedPicturesAreDecodedOneAtATimeAndOnlyThey) {
    fw::Texture* a = load("a.png");
    fw::Texture* b = load("b.png");
    fw::Texture* c = load("c.png");
    m_cache.warmUp({a, b, a});  // named twice: decoded once
    m_cache.warmStep(fw::DrawList());
    EXPECT_TRUE(m_cache.warmingNow());
    EXPECT_FALSE(b->hasPixels()) << "one picture at a time, in the order named";
    while (m_cache.warmedAhead() < 2u && idleUntilDone() < 5000) m_cache.warmStep(fw::DrawList());
    EXPECT_TRUE(a->hasPixels());
    EXPECT_TRUE(b->hasPixels());
    EXPECT_FALSE(c->hasPixels()) << "not wanted, not decoded";
    EXPECT_EQ(m_cache.warmedAhead(), 2u);
    EXPECT_EQ(a->pixels(), pixelsOf('a', 4, 3));
    EXPECT_EQ(b->pixels(), pixelsOf('b', 4, 3));
    EXPECT_EQ(m_cache.pixelsDecoded(), 24u);
    for (int i = 0; i < 5; ++i) m_cache.warmStep(fw::DrawList());
    EXPECT_FALSE(m_cache.warmingNow()) << "nothing left to decode";
}

TEST_F(TextureWarmupTest, APictureDrawnBeforeItsDecodingFinishedKeepsTheRenderersCopy) {
    fw::Texture* a = load("a.png");
    m_cache.warmUp({a});
    m_cache.warmStep(fw::DrawList());
    ASSERT_TRUE(m_cache.warmingNow());
    const uint8_t* drawnCopy = a->pixels().data();  // the tap came first: decoded on the spot
    m_cache.finishWarming();
    EXPECT_EQ(a->pixels().data(), drawnCopy);
    EXPECT_EQ(a->pixels(), pixelsOf('a', 4, 3));
    EXPECT_EQ(m_cache.warmedAhead(), 0u);
}

// The pictures decoded ahead stay while they are wanted, go to the renderer once drawn (its own ageing
// lets them go), and are let go after kWarmKeepFrames when neither.
TEST_F(TextureWarmupTest, PicturesNobodyWantsOrDrawsAreLetGoAgain) {
    fw::Texture* a = load("a.png");
    fw::Texture* b = load("b.png");
    fw::Texture* c = load("c.png");
    m_cache.warmUp({a, b, c});
    for (int i = 0; i < 3; ++i) {
        m_cache.warmStep(fw::DrawList());
        idleUntilDone();
    }
    ASSERT_EQ(m_cache.warmedAhead(), 3u);
    m_cache.warmStep(drawing(b));  // the next screen shows b
    EXPECT_EQ(m_cache.warmedAhead(), 2u);
    m_cache.warmUp({c});  // and names c for the one after it
    for (int i = 0; i <= fw::TextureCache::kWarmKeepFrames; ++i) m_cache.warmStep(fw::DrawList());
    EXPECT_FALSE(a->hasPixels()) << "neither wanted nor drawn: let go";
    EXPECT_TRUE(b->hasPixels()) << "the renderer's now";
    EXPECT_TRUE(c->hasPixels()) << "still wanted";
    EXPECT_EQ(m_cache.warmedAhead(), 1u);
    EXPECT_EQ(a->pixels(), pixelsOf('a', 4, 3)) << "and decoded again should it be drawn";
}

TEST_F(TextureWarmupTest, ADamagedPictureIsLeftToItsFirstUseAndAnUnknownNameIsLogged) {
    auto png = fwtest::encodePng(4, 3, pixelsOf(7, 4, 3));
    size_t idat = 8;
    while (std::string(png.begin() + long(idat) + 4, png.begin() + long(idat) + 8) != "IDAT")
        idat += 12 + (size_t(png[idat + 2]) << 8 | png[idat + 3]);
    const size_t length = size_t(png[idat + 2]) << 8 | png[idat + 3];
    for (size_t k = 2; k < length; ++k) png[idat + 8 + k] = 0xFF;  // damaged inside its compressed data
    fwtest::writeBytes(m_dir.file("cut.png"), png);
    fw::Texture* cut = load("cut.png");
    fw::Texture* a = load("a.png");
    fwtest::LogCapture log;
    fw::warmPictures({"cut.png", "no-such-frame.png", "a.png"});
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("no-such-frame.png"), std::string::npos);
    m_cache.warmStep(fw::DrawList());
    idleUntilDone();
    EXPECT_FALSE(cut->hasPixels());
    EXPECT_EQ(log.count(), 1u) << "the failure is told where the picture is drawn, once";
    m_cache.warmStep(fw::DrawList());
    idleUntilDone();
    EXPECT_TRUE(a->hasPixels()) << "the damaged one does not hold up the others";
    EXPECT_TRUE(cut->pixels().empty());
    EXPECT_EQ(log.count(), 2u) << log.joined();
}

TEST_F(TextureWarmupTest, EmptyingTheCacheWhileAPictureIsDecodedWaitsForIt) {
    m_cache.warmUp({load("a.png"), load("b.png")});
    m_cache.warmStep(fw::DrawList());
    EXPECT_TRUE(m_cache.warmingNow());
    m_cache.removeAll();
    EXPECT_FALSE(m_cache.warmingNow());
    EXPECT_EQ(m_cache.warmedAhead(), 0u);
    m_cache.warmStep(fw::DrawList());  // nothing wanted any more
    EXPECT_FALSE(m_cache.warmingNow());
}

// The next screen often names a sheet the screen showing draws already: the renderer holds its picture
// (and let its pixels go), so it is not decoded a second time ahead.
TEST_F(TextureWarmupTest, APictureTheFrameDrawsIsNotDecodedAhead) {
    fw::Texture* a = load("a.png");
    m_cache.warmUp({a});
    for (int i = 0; i < 5; ++i) idleUntilDone(drawing(a));
    EXPECT_FALSE(a->hasPixels());
    EXPECT_EQ(m_cache.warmedAhead(), 0u);
    idleUntilDone();  // no longer drawn: decoded ahead again
    idleUntilDone();
    EXPECT_EQ(m_cache.warmedAhead(), 1u);
}
