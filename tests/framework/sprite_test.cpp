// Sprite sheets, the frame cache and sprites: geometry and texture coordinates of the drawn quad.
#include <gtest/gtest.h>

#include "framework/fixtures/TestFiles.h"
#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Sprite.h"

namespace {

// The fixture atlas (32 x 16) has the colour (x * 8, y * 16, 128) at pixel (x, y), rows from the top.
fw::Color4B atlasPixel(int x, int y) { return fw::Color4B(uint8_t(x * 8), uint8_t(y * 16), 128, 255); }

// The texel under a texture coordinate, nudged towards the quad's inside so that edges are unambiguous.
fw::Color4B texelAt(const fw::Texture& t, fw::Vec2 uv, fw::Vec2 inward) {  // inward in texels, v down
    float x = uv.x * float(t.width()) + inward.x * 0.5f;
    float y = uv.y * float(t.height()) + inward.y * 0.5f;
    int px = int(x), py = int(y);
    const uint8_t* p = &t.pixels()[size_t(py * t.width() + px) * 4];
    return fw::Color4B(p[0], p[1], p[2], p[3]);
}

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::setResourceRoot(fwtest::kFixtures);
        TearDown();  // whatever earlier tests left in the caches
    }
    void TearDown() override {
        fw::SpriteFrameCache::instance().removeAll();
        fw::TextureCache::instance().removeAll();
    }

    static fw::DrawCommand drawOne(fw::Sprite* s, float parentOpacity = 1.f) {
        fw::DrawList list;
        s->visit(list, fw::Affine::identity(), parentOpacity);
        EXPECT_EQ(list.size(), 1u);
        return list.size() ? list.commands()[0] : fw::DrawCommand();
    }
};

void expectCorners(const fw::DrawCommand& c, float x0, float y0, float x1, float y1) {
    const fw::Vec2 want[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c.corners[i].x, want[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(c.corners[i].y, want[i].y) << "corner " << i;
    }
}

}  // namespace

TEST_F(SpriteTest, ReadsFormatTwoAndThreeSheets) {
    fw::SpriteFrameCache& cache = fw::SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet3.plist"));
    EXPECT_EQ(cache.count(), 6u);  // 3 + 2 + one alias

    struct Case {
        const char* name;
        fw::Rect rect;
        bool rotated;
        fw::Vec2 offset;
        fw::Size original;
    };
    const Case cases[] = {
        {"plain.png", {0, 0, 8, 6}, false, {0, 0}, {8, 6}},
        {"trimmed.png", {8, 0, 6, 4}, false, {1, -1}, {10, 8}},
        {"turned.png", {16, 2, 6, 4}, true, {0, 0}, {6, 4}},
        {"three_plain.png", {0, 0, 8, 6}, false, {0, 0}, {8, 6}},
        {"three_alias.png", {0, 0, 8, 6}, false, {0, 0}, {8, 6}},
        {"three_turned.png", {16, 2, 6, 4}, true, {-1, 2}, {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::SpriteFrame* f = cache.getSpriteFrame(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->rect().origin, c.rect.origin);
        EXPECT_EQ(f->rect().size, c.rect.size);
        EXPECT_EQ(f->rotated(), c.rotated);
        EXPECT_EQ(f->offset(), c.offset);
        EXPECT_EQ(f->originalSize(), c.original);
        ASSERT_NE(f->texture(), nullptr);
        EXPECT_EQ(f->texture()->width(), 32);
    }
    // Both sheets share the one atlas texture.
    EXPECT_EQ(cache.getSpriteFrame("plain.png")->texture(), cache.getSpriteFrame("three_turned.png")->texture());
    EXPECT_EQ(cache.getSpriteFrame("nothing.png"), nullptr);
}

TEST_F(SpriteTest, DamagedSheetsAreRefusedWholeWithOneLine) {
    fwtest::TempDir dir;
    fwtest::writeBytes(dir.file("atlas.png"), fwtest::encodePng(4, 4, std::vector<uint8_t>(64, 255)));
    auto sheet = [](const std::string& frames,
                    const std::string& meta = "<key>textureFileName</key><string>atlas.png</string>") {
        return "<plist><dict><key>frames</key><dict>" + frames + "</dict><key>metadata</key><dict>" + meta +
               "</dict></dict></plist>";
    };
    auto frame = [](const char* name, const char* rect, const char* extra = "") {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect + "</string>" + extra +
               "</dict>";
    };
    const std::string good = frame("ok.png", "{{0,0},{2,2}}");
    const std::pair<const char*, std::string> cases[] = {
        {"malformed.plist", "<plist><dict><key>frames</key>"},
        {"noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"badrect.plist", sheet(good + frame("bad.png", "{{0,0},{2}}"))},
        {"hugerect.plist", sheet(good + frame("bad.png", "{{0,0},{1e12,2}}"))},
        {"negative.plist", sheet(good + frame("bad.png", "{{-1,0},{2,2}}"))},
        {"outside.plist", sheet(good + frame("bad.png", "{{3,3},{2,2}}"))},
        // Turned, the 2x4 picture takes 4 x 2 atlas pixels: past the right edge from x = 1.
        {"turnedoutside.plist", sheet(good + frame("bad.png", "{{1,0},{2,4}}", "<key>rotated</key><true/>"))},
        {"badoffset.plist", sheet(good + frame("bad.png", "{{0,0},{2,2}}", "<key>offset</key><string>x</string>"))},
        {"noatlas.plist", sheet(good, "<key>textureFileName</key><string>gone.png</string>")},
        {"escape.plist", sheet(good, "<key>textureFileName</key><string>../atlas.png</string>")},
        {"notdict.plist", sheet(good + "<key>bad.png</key><string>frame</string>")},
        {"format1.plist", sheet(good, "<key>format</key><integer>1</integer>")},
    };
    for (const auto& c : cases) fwtest::writeFile(dir.file(c.first), c.second);
    // Turned, the 4x1 picture takes 1 x 4 atlas pixels: fits at x = 3 (unturned it would not).
    fwtest::writeFile(dir.file("fine.plist"),
                      sheet(good + frame("turned.png", "{{3,0},{4,1}}", "<key>rotated</key><true/>")));
    fw::setResourceRoot(dir.path());

    fw::SpriteFrameCache& cache = fw::SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("fine.plist"));
    fw::SpriteFrame* kept = cache.getSpriteFrame("ok.png");
    ASSERT_NE(kept, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        fwtest::LogCapture log;
        EXPECT_FALSE(cache.addSpriteFramesWithFile(c.first));
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(c.first), std::string::npos) << log.lines()[0];
        EXPECT_EQ(cache.getSpriteFrame("ok.png"), kept);  // frames already in the cache stay
        EXPECT_EQ(cache.getSpriteFrame("bad.png"), nullptr);
        EXPECT_EQ(cache.count(), 2u);
    }
    fwtest::LogCapture log;
    EXPECT_FALSE(cache.addSpriteFramesWithFile("missing.plist"));
    EXPECT_EQ(log.count(), 1u);
}

TEST_F(SpriteTest, CreationAndMissingPictures) {
    ASSERT_TRUE(fw::SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    {
        fwtest::LogCapture log;
        EXPECT_EQ(fw::Sprite::createWithSpriteFrameName("nope.png"), nullptr);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0], "sprite frame not found: nope.png");
    }
    {
        fwtest::LogCapture log;
        EXPECT_EQ(fw::Sprite::create("exit/none.png"), nullptr);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0], "image not found: exit/none.png");
    }
    fw::Sprite* byName = fw::Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->imageName(), "trimmed.png");
    EXPECT_EQ(byName->getContentSize(), fw::Size(10, 8));  // untrimmed size
    EXPECT_EQ(byName->getAnchorPoint(), fw::Vec2(0.5f, 0.5f));

    fw::Sprite* byFile = fw::Sprite::create("atlas.png");
    ASSERT_NE(byFile, nullptr);
    EXPECT_EQ(byFile->imageName(), "atlas.png");
    EXPECT_EQ(byFile->getContentSize(), fw::Size(32, 16));

    fw::Sprite* empty = fw::Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->imageName(), "");
    fw::DrawList list;
    empty->visit(list, fw::Affine::identity(), 1.f);
    EXPECT_EQ(list.size(), 0u);

    // Changing the frame changes size and name; a missing name keeps the old frame.
    empty->setSpriteFrame(fw::SpriteFrameCache::instance().getSpriteFrame("plain.png"));
    EXPECT_EQ(empty->imageName(), "plain.png");
    EXPECT_EQ(empty->getContentSize(), fw::Size(8, 6));
    fwtest::LogCapture log;
    EXPECT_FALSE(empty->setSpriteFrame("nope.png"));
    EXPECT_EQ(log.count(), 1u);
    EXPECT_EQ(empty->imageName(), "plain.png");
}

TEST_F(SpriteTest, QuadCornersFollowTrimAndAnchor) {
    ASSERT_TRUE(fw::SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    fw::Sprite* s = fw::Sprite::createWithSpriteFrameName("plain.png");
    s->setPosition(100, 200);
    expectCorners(drawOne(s), 96, 197, 104, 203);

    // Trimmed: 6x4 inside 10x8, moved by the offset (1, -1): lower left at (2 + 1, 2 - 1).
    fw::Sprite* t = fw::Sprite::createWithSpriteFrameName("trimmed.png");
    t->setPosition(100, 200);
    t->setAnchorPoint(fw::Vec2(0, 0));
    expectCorners(drawOne(t), 103, 201, 109, 205);

    // Scale and rotation act on the whole quad (90 degrees clockwise: x goes to -y).
    s->setScale(2);
    s->setRotation(90);
    fw::DrawCommand c = drawOne(s);
    EXPECT_NEAR(c.corners[0].x, 100 - 6, 1e-4);  // bottom-left (-8, -6) -> (-6, 8)
    EXPECT_NEAR(c.corners[0].y, 200 + 8, 1e-4);
}

TEST_F(SpriteTest, TextureCoordinatesPickTheRightTexels) {
    ASSERT_TRUE(fw::SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    // For each corner of the picture (bottom-left, bottom-right, top-right, top-left), the atlas pixel
    // that the picture shows there.
    struct Case {
        const char* frame;
        int px[4][2];
    };
    const Case cases[] = {
        // Unrotated 8x6 at (0,0): top-left of the picture is atlas (0,0), bottom-right is (7,5).
        {"plain.png", {{0, 5}, {7, 5}, {7, 0}, {0, 0}}},
        // Rotated: the 6x4 picture sits turned clockwise in the 4x6 footprint at (16,2). Its top-left is
        // the footprint's top-right (19,2), its top-right the footprint's bottom-right (19,7), its
        // bottom-right the bottom-left (16,7), its bottom-left the top-left (16,2).
        {"turned.png", {{16, 2}, {16, 7}, {19, 7}, {19, 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        fw::SpriteFrame* f = fw::SpriteFrameCache::instance().getSpriteFrame(k.frame);
        fw::Sprite* s = fw::Sprite::createWithSpriteFrame(f);
        fw::DrawCommand c = drawOne(s);
        ASSERT_EQ(c.texture, f->texture());
        for (int i = 0; i < 4; ++i) {
            // Step from the corner towards the middle of the picture, in texture space.
            fw::Vec2 mid((c.uvs[0].x + c.uvs[2].x) * 0.5f, (c.uvs[0].y + c.uvs[2].y) * 0.5f);
            fw::Vec2 dir(mid.x > c.uvs[i].x ? 1.f : -1.f, mid.y > c.uvs[i].y ? 1.f : -1.f);
            EXPECT_EQ(texelAt(*f->texture(), c.uvs[i], dir), atlasPixel(k.px[i][0], k.px[i][1])) << "corner " << i;
        }
    }
}

TEST_F(SpriteTest, ColourOpacityAndBlend) {
    ASSERT_TRUE(fw::SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    fw::Sprite* s = fw::Sprite::createWithSpriteFrameName("plain.png");
    fw::DrawCommand c = drawOne(s);
    EXPECT_EQ(c.color, fw::Color4B(255, 255, 255, 255));
    EXPECT_EQ(c.blendSrc, fw::kBlendSrcAlpha);
    EXPECT_EQ(c.blendDst, fw::kBlendOneMinusSrcAlpha);

    s->setColor(fw::Color4B(10, 20, 30, 0));
    s->setOpacity(128);
    s->setBlend(fw::kBlendOne, fw::kBlendOne);
    c = drawOne(s, 0.5f);  // the parent's opacity multiplies
    EXPECT_EQ(c.color, fw::Color4B(10, 20, 30, 64));
    EXPECT_EQ(c.blendSrc, fw::kBlendOne);
    EXPECT_EQ(c.blendDst, fw::kBlendOne);
}
