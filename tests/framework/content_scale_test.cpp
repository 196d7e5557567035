// The content scale: pictures and sheets of the double-resolution set (hd/) measure what the ordinary
// ones measure, in design points, and a picture without its twin still loads from the ordinary set.
#include <gtest/gtest.h>

#include <functional>

#include "framework/fixtures/TestFiles.h"
#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Sprite.h"

namespace {

// Builds an encoded picture of w x h pixels, four bytes each. The bytes wrap modulo 256; only the
// dimensions matter to the tests, which compare sizes, scales and quads but no pixel values.
std::vector<uint8_t> png(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w * h) * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
    return fwtest::encodePng(w, h, rgba);
}

// A one-frame sheet: `frame` in an atlas of w x h named atlasName.
std::string sheet(const char* atlasName, const char* frame, const char* offset, const char* source, int w, int h) {
    // The rectangles are passed as text in the pixels of the sheet's own set, so a caller writing
    // the hd/ twin has to double each number itself. The frame is named f.png in each sheet, which
    // is why a test should not expect two of them loaded side by side.
    return std::string("<plist version=\"1.0\"><dict><key>frames</key><dict><key>f.png</key><dict>") +
           "<key>frame</key><string>" + frame + "</string><key>offset</key><string>" + offset +
           "</string><key>rotated</key><false/><key>sourceSize</key><string>" + source +
           "</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>" +
           "<key>textureFileName</key><string>" + atlasName + "</string><key>size</key><string>{" + std::to_string(w) +
           "," + std::to_string(h) + "}</string></dict></dict></plist>";
}

// Each test gets a temporary resource root with ordinary files and hd/ twins of twice the pixels.
// SetUp leaves the content scale alone: a test that wants the sharp set asks for it after SetUp
// and before its first load, and TearDown puts 1 back for the next one.
class ContentScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        using fwtest::writeBytes;
        using fwtest::writeFile;
        writeBytes(m_dir.file("pic.png"), png(4, 2));
        writeBytes(m_dir.file("hd/pic.png"), png(8, 4));
        writeBytes(m_dir.file("lone.png"), png(4, 2));  // no twin
        writeBytes(m_dir.file("atlas.png"), png(8, 4));
        writeBytes(m_dir.file("hd/atlas.png"), png(16, 8));
        writeFile(m_dir.file("s.plist"), sheet("atlas.png", "{{2,0},{2,2}}", "{1,0}", "{4,2}", 8, 4));
        // Everything is doubled against the ordinary sheet, so halving gives the same points:
        // {{4,0},{4,4}} becomes {{2,0},{2,2}}, and the source size {8,4} becomes {4,2}.
        writeFile(m_dir.file("hd/s.plist"), sheet("atlas.png", "{{4,0},{4,4}}", "{2,0}", "{8,4}", 16, 8));
        // A sheet whose twin's atlas is missing: the 2x rectangles must not land on the 1x atlas.
        writeBytes(m_dir.file("m.png"), png(8, 4));
        writeFile(m_dir.file("m.plist"), sheet("m.png", "{{2,0},{2,2}}", "{0,0}", "{2,2}", 8, 4));
        writeFile(m_dir.file("hd/m.plist"), sheet("m.png", "{{4,0},{4,4}}", "{0,0}", "{4,4}", 16, 8));
        fw::setResourceRoot(m_dir.path());
        // Each test writes files of the same names into a folder of its own, so nothing cached
        // under those names may survive from an earlier test.
        clearCaches();
    }
    void TearDown() override {
        clearCaches();
        fw::setContentScale(1.f);
    }
    static void clearCaches() {
        fw::SpriteFrameCache::instance().removeAll();
        fw::TextureCache::instance().removeAll();
    }
    // Draws with the identity transform, so the corners come out relative to the sprite's own
    // position. EXPECT_EQ does not leave the function, hence the second look at the size: an empty
    // list yields a default command instead of an index out of range.
    static fw::DrawCommand drawOne(fw::Sprite* s) {
        fw::DrawList list;
        s->visit(list, fw::Affine::identity(), 1.f);
        EXPECT_EQ(list.size(), 1u);
        return list.size() ? list.commands()[0] : fw::DrawCommand();
    }
    fwtest::TempDir m_dir;
};

}  // namespace

// The rule is a single step: 1 below the threshold, 2 from the threshold itself on, and still 2 at
// a drawn scale of 3. The fixed cases also bound the constant, which must lie above 1 and at most
// at 1.35.
TEST(ContentScaleRule, TheSharpSetFromItsDrawnScaleOn) {
    const float from = fw::kHdFromDrawnScale;
    const struct {
        float drawn, content;
    } cases[] = {{0.5f, 1.f}, {1.f, 1.f}, {from - 0.01f, 1.f}, {from, 2.f}, {1.35f, 2.f}, {2.4f, 2.f}, {3.f, 2.f}};
    for (const auto& c : cases) EXPECT_EQ(fw::contentScaleForDrawnScale(c.drawn), c.content) << c.drawn;
}

TEST_F(ContentScaleTest, ASpriteMeasuresTheSameInPointsFromEitherSet) {
    const struct {
        float scale;
        int atlasWidth;
    } cases[] = {{1.f, 8}, {2.f, 16}};
    // Holds the command of the ordinary set as the reference for the sharp one, so the case with
    // scale 1 has to stay first in the table.
    fw::DrawCommand first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // The second pass loads the same names again and must read them at the new scale, not be
        // given what the first pass left in the caches.
        clearCaches();
        fw::setContentScale(c.scale);
        ASSERT_TRUE(fw::SpriteFrameCache::instance().addSpriteFramesWithFile("s.plist"));
        fw::Sprite* s = fw::Sprite::createWithSpriteFrameName("f.png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getSpriteFrame()->texture()->width(), c.atlasWidth);
        EXPECT_EQ(s->getSpriteFrame()->texture()->scale(), c.scale);
        EXPECT_EQ(s->getContentSize(), fw::Size(4, 2));
        EXPECT_EQ(s->getSpriteFrame()->offset(), fw::Vec2(1, 0));
        const fw::DrawCommand d = drawOne(s);
        if (c.scale == 1.f) first = d;
        for (int i = 0; i < 4; ++i) {  // the same quad over the same part of the picture
            EXPECT_EQ(d.corners[i], first.corners[i]) << "corner " << i;
            // Equal uvs mean that they do not count raw pixels: the frame's left edge is at 2 of 8
            // in one atlas and at 4 of 16 in the other, a quarter of the width both times.
            EXPECT_EQ(d.uvs[i], first.uvs[i]) << "corner " << i;
        }
        // Trimmed 2 x 2 in a 4 x 2 picture, shifted 1 right; the sprite is centred on the origin.
        EXPECT_EQ(d.corners[0], fw::Vec2(0, -1));
        EXPECT_EQ(d.corners[2], fw::Vec2(2, 1));
    }
}

TEST_F(ContentScaleTest, APictureWithoutItsTwinLoadsFromTheOrdinarySet) {
    fw::setContentScale(2.f);
    const struct {
        const char* file;
        int width;
        float scale;
    } cases[] = {{"pic.png", 8, 2.f}, {"lone.png", 4, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fw::Sprite* s = fw::Sprite::create(c.file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getSpriteFrame()->texture()->width(), c.width);
        EXPECT_EQ(s->getSpriteFrame()->texture()->scale(), c.scale);
        EXPECT_EQ(s->getContentSize(), fw::Size(4, 2));
        const fw::DrawCommand d = drawOne(s);
        EXPECT_EQ(d.corners[0], fw::Vec2(-2, -1));
        EXPECT_EQ(d.corners[2], fw::Vec2(2, 1));
    }
}

// A sharp copy that cannot be used (missing, damaged) gives way to the ordinary one with a line naming it.
TEST_F(ContentScaleTest, ASharpCopyThatCannotBeUsedGivesWayToTheOrdinaryOne) {
    fwtest::writeBytes(m_dir.file("bad.png"), png(4, 2));
    // The file exists and begins like a PNG but ends after seven bytes, so finding it succeeds and
    // only decoding it can fail.
    fwtest::writeBytes(m_dir.file("hd/bad.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
    fw::setContentScale(2.f);
    struct {
        const char* what;
        std::function<fw::Texture*()> load;
        const char* named;
    } cases[] = {
        {"a sheet whose sharp atlas is missing",
         [] {
             // The cast gives both return statements the type fw::Texture*; a bare nullptr would
             // make the lambda's return type ambiguous.
             if (!fw::SpriteFrameCache::instance().addSpriteFramesWithFile("m.plist")) return (fw::Texture*)nullptr;
             fw::SpriteFrame* f = fw::SpriteFrameCache::instance().getSpriteFrame("f.png");
             return f ? f->texture() : nullptr;
         },
         "m.plist"},
        {"a damaged sharp picture", [] { return fw::TextureCache::instance().addImage("bad.png"); }, "hd/bad.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a line logged by the first cannot satisfy the checks of
        // the second.
        fwtest::LogCapture log;
        fw::Texture* t = c.load();
        ASSERT_NE(t, nullptr) << log.joined();
        EXPECT_EQ(t->scale(), 1.f);
        // These are the widths of the ordinary files: 8 for the atlas m.png, 4 for bad.png.
        // Comparing with a std::string compares the characters, not the pointers.
        EXPECT_EQ(t->width(), c.named == std::string("m.plist") ? 8 : 4);
        EXPECT_NE(log.joined().find(c.named), std::string::npos) << log.joined();
        EXPECT_NE(log.joined().find("sharp copy"), std::string::npos) << log.joined();
    }
    // Uses the frame that the first case left in the cache. Had the sharp rectangles been kept
    // with the ordinary atlas at scale 1, the size would be 4 x 4.
    fw::Sprite* s = fw::Sprite::createWithSpriteFrameName("f.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), fw::Size(2, 2));  // the ordinary sheet's frame, in points as ever
}

// Sets no scale and so runs at the 1 that TearDown restores. Both files have a twin in hd/, and
// the width of 4 rather than 8 shows which pic.png was read.
TEST_F(ContentScaleTest, TheOrdinarySetIgnoresTheTwins) {
    ASSERT_TRUE(fw::SpriteFrameCache::instance().addSpriteFramesWithFile("m.plist"));
    fw::Texture* t = fw::TextureCache::instance().addImage("pic.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->scale(), 1.f);
}
