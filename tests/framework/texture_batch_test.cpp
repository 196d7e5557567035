// Loading several pictures and sheets at once: the same textures, frames, errors and log lines as
// loading them one by one, whatever thread decoded them.
#include <gtest/gtest.h>

#include "framework/fixtures/TestFiles.h"
#include "fw/Files.h"
#include "fw/Ref.h"
#include "fw/Sprite.h"
#include "fw/Texture.h"

namespace {

// A w x h picture whose pixel (x, y) is (x, y, seed, 255).
std::vector<uint8_t> pattern(int w, int h, uint8_t seed) {
    std::vector<uint8_t> rgba;
    // Rows go top to bottom and x runs fastest, so pixel (x, y) starts at byte (y * w + x) * 4,
    // the order the encoder is given and `pixels()` is compared in.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), seed, 255});
    return rgba;
}

// A sheet with a single 2 x 2 frame at the atlas's top left corner. Both names are pasted in
// unescaped, so they must hold no XML markup characters.
std::string sheet(const std::string& atlas, const std::string& frameName) {
    return "<plist><dict><key>frames</key><dict><key>" + frameName +
           "</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict></dict><key>metadata</key><dict>"
           "<key>textureFileName</key><string>" +
           atlas + "</string></dict></dict></plist>";
}

class TextureBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // p0 to p3 are 8, 9, 10 and 11 pixels wide and carry their own number in the blue channel,
        // so a mix-up shows in the width as well as in the pixels.
        for (int i = 0; i < 4; ++i)
            fwtest::writeBytes(m_dir.file("p" + std::to_string(i) + ".png"),
                               fwtest::encodePng(8 + i, 5, pattern(8 + i, 5, uint8_t(i))));
        // A right PNG signature with no chunk behind it: the file is recognised as a PNG and fails
        // only after that.
        fwtest::writeFile(m_dir.file("damaged.png"), "\x89PNG\r\n\x1a\nnot really");
        fw::setResourceRoot(m_dir.path());
        // Both caches are singletons that outlive a test, so a picture of the same name left by an
        // earlier one could be found instead of the files just written.
        TearDown();
    }
    void TearDown() override {
        fw::SpriteFrameCache::instance().removeAll();
        fw::TextureCache::instance().removeAll();
    }
    fwtest::TempDir m_dir;
};

}  // namespace

TEST_F(TextureBatch, PicturesLoadAsTheyDoOneByOne) {
    fw::TextureCache& cache = fw::TextureCache::instance();
    std::string error;
    // Loaded ahead of the batch, so that the batch meets a path already in the cache; `got[5]`
    // must be this very texture.
    fw::Texture* cached = cache.loadImage("p3.png", error);
    ASSERT_NE(cached, nullptr);

    // The checks below go by position: 0 and 4 are the same path, 1 has no file, 3 is damaged, 5
    // is already cached, 6 climbs out of the resource root and 7 is p2.
    const std::vector<std::string> paths = {"p0.png", "missing.png", "p1.png",    "damaged.png",
                                            "p0.png", "p3.png",      "../p2.png", "p2.png"};
    std::vector<std::string> errors;
    const std::vector<fw::Texture*> got = cache.loadImages(paths, errors);
    ASSERT_EQ(got.size(), paths.size());
    ASSERT_EQ(errors.size(), paths.size());

    // What loadImage says of each path, on a cache emptied of all but the picture loaded before.
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        std::string alone;
        // The cache still holds the batch's textures here, so a good path must give back the same
        // pointer, while a failed one is tried again and must fail with the same words.
        fw::Texture* again = cache.loadImage(paths[i], alone);
        EXPECT_EQ(got[i], again) << "the batch cached what loadImage finds";
        EXPECT_EQ(errors[i], alone);
        EXPECT_EQ(errors[i].empty(), got[i] != nullptr);
    }
    EXPECT_EQ(got[5], cached);
    EXPECT_EQ(got[0], got[4]) << "a path named twice is one texture";
    EXPECT_EQ(errors[1], "not found");
    EXPECT_NE(errors[3].find("PNG"), std::string::npos) << errors[3];
    EXPECT_NE(errors[6].find("refused"), std::string::npos) << errors[6];
    // The pixels are each file's own, not a neighbour's.
    for (int i : {0, 1, 2}) {
        // Maps picture i to its place in `paths`: p0 is at 0, p1 at 2 and p2 at 7.
        const fw::Texture* t = got[size_t(i == 2 ? 7 : i == 1 ? 2 : 0)];
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), 8 + i);
        EXPECT_EQ(t->pixels(), pattern(8 + i, 5, uint8_t(i)));
    }
}

TEST_F(TextureBatch, SheetsLoadTogetherAndABadOneIsOneLine) {
    fwtest::writeFile(m_dir.file("a.plist"), sheet("p0.png", "a.png"));
    fwtest::writeFile(m_dir.file("b.plist"), sheet("p1.png", "b.png"));
    fwtest::writeFile(m_dir.file("noatlas.plist"), sheet("gone.png", "c.png"));
    fwtest::writeFile(m_dir.file("broken.plist"), "<plist><dict>");
    fwtest::writeFile(m_dir.file("d.plist"), sheet("p0.png", "d.png"));  // shares a's atlas

    fw::SpriteFrameCache& frames = fw::SpriteFrameCache::instance();
    fwtest::LogCapture log;
    // The bad sheets stand between good ones, so stopping at the first failure would lose b and d;
    // the result is false although three sheets load.
    EXPECT_FALSE(frames.addSpriteFramesWithFiles({"a.plist", "noatlas.plist", "b.plist", "broken.plist", "d.plist"}));
    // An exact count: the missing atlas must not add a line of its own to the one for its sheet.
    ASSERT_EQ(log.count(), 2u) << log.joined();
    EXPECT_NE(log.joined().find("noatlas.plist"), std::string::npos) << log.joined();
    EXPECT_NE(log.joined().find("broken.plist"), std::string::npos) << log.joined();
    for (const char* name : {"a.png", "b.png", "d.png"}) EXPECT_NE(frames.getSpriteFrame(name), nullptr) << name;
    EXPECT_EQ(frames.getSpriteFrame("c.png"), nullptr);
    EXPECT_EQ(frames.getSpriteFrame("a.png")->texture(), frames.getSpriteFrame("d.png")->texture());
    // p1 is 8 + 1 = 9 wide, which shows that b's frame got its own atlas and not p0, 8 wide.
    EXPECT_EQ(frames.getSpriteFrame("b.png")->texture()->width(), 9);

    frames.removeAll();
    fw::TextureCache::instance().removeAll();
    EXPECT_TRUE(frames.addSpriteFramesWithFiles({"a.plist", "b.plist"}));
    // An empty list succeeds and leaves the frames alone, so the count below is still a's and b's.
    EXPECT_TRUE(frames.addSpriteFramesWithFiles({}));
    EXPECT_EQ(frames.count(), 2u);
}
