// Textures: decoding, encrypted files, the cache and the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Crypt.h"
#include "framework/fixtures/TestFiles.h"
#include "fw/Files.h"
#include "fw/Texture.h"

namespace {

// A 3x2 picture with a half-transparent pixel, to see that alpha stays straight.
std::vector<uint8_t> samplePixels() {
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 200, 100, 50, 128, 10, 20, 30, 0, 255, 255, 255, 255};
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) fw::setTextureKeyPart(i, kKey[i]);
    }
    void TearDown() override {
        fw::TextureCache::instance().removeAll();
        for (int i = 0; i < 4; ++i) fw::setTextureKeyPart(i, 0);
    }
    static constexpr uint32_t kKey[4] = {0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u};
};

}  // namespace

TEST(Crypt, XteaKnownAnswer) {
    // The published test vector: key 00010203 04050607 08090a0b 0c0d0e0f, plain 41424344 45464748.
    const uint32_t key[4] = {0x00010203u, 0x04050607u, 0x08090a0bu, 0x0c0d0e0fu};
    uint32_t v[2] = {0x41424344u, 0x45464748u};
    fw::crypt::xteaEncryptBlock(v, key);
    EXPECT_EQ(v[0], 0x497df3d0u);
    EXPECT_EQ(v[1], 0x72612cb5u);
}

TEST(Crypt, RoundTripAndLayout) {
    const uint32_t key[4] = {1, 2, 3, 4};
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(1000)}) {
        std::vector<uint8_t> plain(n);
        for (size_t i = 0; i < n; ++i) plain[i] = uint8_t(i * 31 + 7);
        auto enc = fw::crypt::encryptTexture(plain.data(), plain.size(), key);
        ASSERT_EQ(enc.size(), 12 + n);
        EXPECT_EQ(std::string(enc.begin(), enc.begin() + 8), "QVTXENC1");
        EXPECT_EQ(uint32_t(enc[8] | enc[9] << 8 | enc[10] << 16 | enc[11] << 24), uint32_t(n));
        if (n >= 8) {
            EXPECT_NE(std::vector<uint8_t>(enc.begin() + 12, enc.end()), plain);
        }
        std::vector<uint8_t> back;
        ASSERT_TRUE(fw::crypt::decryptTexture(enc.data(), enc.size(), key, back));
        EXPECT_EQ(back, plain);
        if (n > 0) {
            EXPECT_FALSE(fw::crypt::decryptTexture(enc.data(), enc.size() - 1, key, back));  // truncated
            enc.push_back(0);
            EXPECT_FALSE(fw::crypt::decryptTexture(enc.data(), enc.size(), key, back));  // trailing bytes
        }
    }
}

TEST_F(TextureTest, DecodesPngWithStraightAlpha) {
    auto png = fwtest::encodePng(3, 2, samplePixels());
    fwtest::LogCapture log;
    fw::Texture* t = fw::Texture::createFromBytes(png, "sample.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->pixels(), samplePixels());
    EXPECT_EQ(t->name(), "sample.png");
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(TextureTest, DecodesJpegToOpaqueRgba) {
    fw::setResourceRoot(fwtest::kFixtures);
    auto jpg = fw::readResource("photo.jpg");  // 16 x 8, red (200, 0, 0)
    ASSERT_TRUE(jpg.has_value());
    fw::Texture* t = fw::Texture::createFromBytes(*jpg, "photo.jpg");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 8);
    ASSERT_EQ(t->pixels().size(), 16u * 8u * 4u);
    EXPECT_NEAR(t->pixels()[0], 200, 6);
    EXPECT_NEAR(t->pixels()[1], 0, 6);
    EXPECT_EQ(t->pixels()[3], 255);
}

TEST_F(TextureTest, EncryptedFilesNeedTheKey) {
    auto png = fwtest::encodePng(3, 2, samplePixels());
    auto enc = fw::crypt::encryptTexture(png.data(), png.size(), kKey);

    fw::Texture* t = fw::Texture::createFromBytes(enc, "secret.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixels(), samplePixels());

    auto truncated = enc;
    truncated.resize(truncated.size() - 5);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t key0;
    };
    const Case cases[] = {{"wrong key", enc, kKey[0] ^ 1u},
                          {"truncated", truncated, kKey[0]},
                          {"header only", std::vector<uint8_t>(enc.begin(), enc.begin() + 8), kKey[0]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::setTextureKeyPart(0, c.key0);
        fwtest::LogCapture log;
        EXPECT_EQ(fw::Texture::createFromBytes(c.bytes, "secret.png"), nullptr);
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find("secret.png"), std::string::npos);
    }
}

TEST_F(TextureTest, DamagedBytesGiveNullAndOneLine) {
    auto png = fwtest::encodePng(3, 2, samplePixels());
    std::vector<uint8_t> cut(png.begin(), png.begin() + long(png.size() / 2));
    // A PNG header that claims an enormous picture.
    std::vector<uint8_t> huge = png;
    huge[16] = 0x7f;  // width's high byte
    // A Huffman table that declares more codes than a table can hold (16 x 255 instead of at most 256).
    fw::setResourceRoot(fwtest::kFixtures);
    std::vector<uint8_t> jpeg = *fw::readResource("photo.jpg");
    size_t dht = 2;
    while (dht + 1 < jpeg.size() && !(jpeg[dht] == 0xFF && jpeg[dht + 1] == 0xC4)) ++dht;
    ASSERT_LT(dht + 21, jpeg.size());
    for (size_t k = 0; k < 16; ++k) jpeg[dht + 5 + k] = 255;
    // An empty picture-data chunk ahead of the real one.
    std::vector<uint8_t> emptyIdat = png;
    const uint8_t chunk[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    emptyIdat.insert(emptyIdat.begin() + 33, chunk, chunk + 12);  // right after the header chunk
    const std::vector<uint8_t> cases[] = {{}, {1, 2, 3}, cut, huge, jpeg, emptyIdat};
    for (const auto& bytes : cases) {
        fwtest::LogCapture log;
        EXPECT_EQ(fw::Texture::createFromBytes(bytes, "broken.png"), nullptr);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_NE(log.lines()[0].find("broken.png"), std::string::npos);
    }
}

TEST_F(TextureTest, CacheLoadsOnceAndLogsMissingFiles) {
    fwtest::TempDir dir;
    fwtest::writeBytes(dir.file("pics/a.png"), fwtest::encodePng(3, 2, samplePixels()));
    fw::setResourceRoot(dir.path());
    fw::TextureCache& cache = fw::TextureCache::instance();

    fw::Texture* a = cache.addImage("pics/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.addImage("pics/a.png"), a);
    EXPECT_EQ(cache.get("pics/a.png"), a);
    EXPECT_EQ(cache.all().size(), 1u);

    fwtest::LogCapture log;
    EXPECT_EQ(cache.addImage("pics/none.png"), nullptr);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.lines()[0], "image not found: pics/none.png");

    std::string error;
    EXPECT_EQ(cache.loadImage("pics/none.png", error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(log.count(), 1u);  // the quiet variant leaves the logging to its caller

    int before = a->referenceCount();
    a->retain();
    cache.removeAll();
    EXPECT_EQ(a->referenceCount(), before);  // the cache's reference went away
    EXPECT_EQ(cache.get("pics/a.png"), nullptr);
    a->release();
}

// A texture from a file lets its pixels go and decodes the same ones again (what a renderer relies on
// after its upload, or on a re-created surface); one made from pixels has nothing to decode and keeps them.
TEST_F(TextureTest, PixelsFromAFileCanBeLetGoAndComeBack) {
    fwtest::TempDir dir;
    fwtest::writeBytes(dir.file("a.png"), fwtest::encodePng(3, 2, samplePixels()));
    fw::setResourceRoot(dir.path());
    fw::Texture* fromFile = fw::TextureCache::instance().addImage("a.png");
    fw::Texture* fromPixels = fw::Texture::createFromPixels(3, 2, samplePixels(), "made");
    ASSERT_TRUE(fromFile && fromPixels);
    EXPECT_EQ(fromFile->source(), "a.png");
    EXPECT_TRUE(fromFile->releasePixels());
    EXPECT_FALSE(fromFile->hasPixels());
    EXPECT_EQ(fromFile->pixels(), samplePixels());
    EXPECT_FALSE(fromPixels->releasePixels());
    EXPECT_EQ(fromPixels->pixels(), samplePixels());

    // The file changed under the game: another size is not taken for this texture, a missing file is
    // reported; one line each, once, and nothing is drawn from them.
    fw::Texture* b = fw::TextureCache::instance().addImage("a.png");
    ASSERT_TRUE(b->releasePixels());
    fwtest::writeBytes(dir.file("a.png"), fwtest::encodePng(2, 2, std::vector<uint8_t>(16, 9)));
    fwtest::LogCapture log;
    EXPECT_TRUE(b->pixels().empty());
    EXPECT_TRUE(b->pixels().empty());
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("a.png"), std::string::npos);
    EXPECT_EQ(b->width(), 3);
}

// Decoding on first use: the cache reads and checks each file at load (so a file that is not a picture
// is refused there, as before) but decodes nothing until the pixels are asked for. A file whose
// compressed data is damaged passes the checks and is reported, once, when it would be drawn.
TEST_F(TextureTest, DecodeOnUseChecksAtLoadAndDecodesAtFirstUse) {
    fwtest::TempDir dir;
    auto png = fwtest::encodePng(3, 2, samplePixels());
    // Damaged inside its compressed data, whole in its structure (a file cut short is refused at load).
    std::vector<uint8_t> cut = png;
    size_t idat = 8;
    while (idat + 8 < cut.size() && std::string(cut.begin() + long(idat) + 4, cut.begin() + long(idat) + 8) != "IDAT")
        idat += 12 + (size_t(cut[idat + 2]) << 8 | cut[idat + 3]);
    const size_t length = size_t(cut[idat + 2]) << 8 | cut[idat + 3];
    for (size_t k = 2; k < length; ++k) cut[idat + 8 + k] = 0xFF;  // after the zlib header: a bad block type
    std::vector<uint8_t> huge = png;
    huge[16] = 0x7f;
    fwtest::writeBytes(dir.file("good.png"), png);
    fwtest::writeBytes(dir.file("cut.png"), cut);
    fwtest::writeBytes(dir.file("huge.png"), huge);
    fwtest::writeBytes(dir.file("text.png"), {'h', 'i', '!'});
    fw::setResourceRoot(dir.path());
    fw::TextureCache& cache = fw::TextureCache::instance();
    cache.setDecodeOnUse(true);

    std::vector<std::string> errors;
    auto loaded = cache.loadImages({"good.png", "huge.png", "text.png", "cut.png", "none.png"}, errors);
    cache.setDecodeOnUse(false);
    ASSERT_EQ(loaded.size(), 5u);
    ASSERT_NE(loaded[0], nullptr);
    EXPECT_FALSE(loaded[0]->hasPixels());
    EXPECT_EQ(loaded[0]->width(), 3);
    EXPECT_EQ(loaded[0]->height(), 2);
    EXPECT_EQ(loaded[0]->pixels(), samplePixels());
    EXPECT_EQ(loaded[1], nullptr);
    EXPECT_EQ(loaded[2], nullptr);
    EXPECT_EQ(errors[4], "not found");
    for (int i : {1, 2}) EXPECT_FALSE(errors[size_t(i)].empty()) << i;

    ASSERT_NE(loaded[3], nullptr);
    fwtest::LogCapture log;
    EXPECT_TRUE(loaded[3]->pixels().empty());
    EXPECT_TRUE(loaded[3]->pixels().empty());
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("cut.png"), std::string::npos);
}

TEST_F(TextureTest, IdsAreUnique) {
    fw::Texture* a = fw::Texture::createFromPixels(1, 1, {0, 0, 0, 0}, "a");
    fw::Texture* b = fw::Texture::createFromPixels(1, 1, {0, 0, 0, 0}, "b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->id(), b->id());
    EXPECT_NE(a->id(), 0u);
}

TEST_F(TextureTest, KeyParts) {
    fw::setTextureKeyPart(2, 0xdeadbeefu);
    EXPECT_EQ(fw::getTextureKeyPart(2), 0xdeadbeefu);
    EXPECT_EQ(fw::getTextureKeyPart(3), kKey[3]);
}

// PNG decoding: the rows inflated into the picture's own memory and unfiltered in place give the very
// pixels stb_image gives, whatever filter each row was written with, at sizes whose rows are no whole
// number of words; a PNG of another kind (RGB) is left to stb_image, and a damaged one is refused.
TEST(PngDecoding, EveryRowFilterGivesStbImagesPixels) {
    struct Case {
        int filter;  // forced on every row; -1: the encoder chooses a row's filter
        int w, h;
    };
    const Case cases[] = {{0, 37, 23}, {1, 37, 23}, {2, 37, 23}, {3, 37, 23}, {4, 37, 23}, {-1, 64, 64}, {4, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << ", " << c.w << "x" << c.h);
        std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t((i * 37 + (i / 4 / size_t(c.w)) * 11) ^ (i % 7 * 40));
        stbi_write_force_png_filter = c.filter;
        const std::vector<uint8_t> png = fwtest::encodePng(c.w, c.h, rgba);
        stbi_write_force_png_filter = -1;
        int w = 0, h = 0;
        std::vector<uint8_t> ours;
        std::string error;
        ASSERT_TRUE(fw::Texture::decodePixels(png, w, h, ours, error)) << error;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(ours, rgba);
    }
    std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    std::vector<uint8_t> rgbPng;
    stbi_write_png_to_func(fwtest::appendBytes, &rgbPng, 2, 2, 3, rgb.data(), 6);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(fw::Texture::decodePixels(rgbPng, w, h, pixels, error)) << error;
    EXPECT_EQ(pixels, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}));

    std::vector<uint8_t> damaged = fwtest::encodePng(16, 16, std::vector<uint8_t>(16 * 16 * 4, 77));
    for (size_t i = 45; i < 60 && i < damaged.size(); ++i) damaged[i] ^= 0x5a;  // inside the picture data
    EXPECT_FALSE(fw::Texture::decodePixels(damaged, w, h, pixels, error));
    EXPECT_FALSE(error.empty());
}

namespace {

uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32Of(out.data() + start, out.size() - start));
}

// An RGBA PNG of `rgba` whose rows (each written with `filter`: 0 none, 1 left, 2 up) are kept in stored
// deflate blocks of at most `block` bytes, as the browser's start sheet is packed; `damage` spoils it.
enum class Damage { None, Complement, CutShort, FewerRows, NoLastBlock, Compressed };
std::vector<uint8_t> storedPng(int w, int h, const std::vector<uint8_t>& rgba, int filter, size_t block,
                               Damage damage) {
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> rows;
    for (size_t y = 0; y < size_t(h); ++y) {
        rows.push_back(uint8_t(filter));
        for (size_t x = 0; x < stride; ++x) {
            const uint8_t v = rgba[y * stride + x];
            const uint8_t left = x >= 4 ? rgba[y * stride + x - 4] : 0, up = y > 0 ? rgba[(y - 1) * stride + x] : 0;
            rows.push_back(uint8_t(v - (filter == 1 ? left : filter == 2 ? up : 0)));
        }
    }
    if (damage == Damage::FewerRows) rows.resize(rows.size() - stride - 1);
    uint32_t a = 1, b = 0;
    for (uint8_t v : rows) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < rows.size(); at += block) {
        const size_t n = std::min(block, rows.size() - at);
        const bool last = at + n == rows.size() && damage != Damage::NoLastBlock;
        uint16_t complement = uint16_t(~n);
        if (damage == Damage::Complement) complement ^= 1;
        z.insert(z.end(),
                 {uint8_t(last ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(complement), uint8_t(complement >> 8)});
        z.insert(z.end(), rows.begin() + long(at), rows.begin() + long(at + n));
    }
    if (damage == Damage::Compressed) z[2] |= 0x02;  // the first block says it is Huffman-coded
    put32(z, b << 16 | a);
    if (damage == Damage::CutShort) z.resize(z.size() - 9);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(w));
    put32(header, uint32_t(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace

// Rows kept in stored blocks (the browser's start sheet) are copied into place: the pixels are the ones
// written, whatever the blocks' size and the rows' filters; a damaged stream is never read otherwise than
// stb_image reads it.
TEST(PngDecoding, StoredRowsGiveTheWrittenPixels) {
    struct Case {
        int w, h, filter;
        size_t block;
        Damage damage;
    };
    const Case cases[] = {
        {37, 23, 0, 65535, Damage::None},  {37, 23, 0, 7, Damage::None},     {5, 3, 1, 3, Damage::None},
        {5, 3, 2, 1, Damage::None},        {1, 1, 0, 65535, Damage::None},   {9, 4, 0, 10, Damage::Complement},
        {9, 4, 0, 10, Damage::CutShort},   {9, 4, 0, 10, Damage::FewerRows}, {9, 4, 0, 10, Damage::NoLastBlock},
        {9, 4, 0, 10, Damage::Compressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " filter " << c.filter << ", blocks of " << c.block
                                        << ", damage " << int(c.damage));
        std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 53 + (i >> 3) * 7);
        const std::vector<uint8_t> png = storedPng(c.w, c.h, rgba, c.filter, c.block, c.damage);
        int w = 0, h = 0, sw = 0, sh = 0;
        std::vector<uint8_t> ours, theirs;
        std::string error, stbError;
        const bool ok = fw::Texture::decodePixels(png, w, h, ours, error);
        const bool stbOk = fw::Texture::decodePixelsWithStb(png, sw, sh, theirs, stbError);
        if (c.damage == Damage::None) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(ours, rgba);
        }
        EXPECT_EQ(ok, stbOk) << error << " / " << stbError;
        if (ok && stbOk) {
            EXPECT_TRUE(ours == theirs);
        }
        if (!ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Every picture the game ships decodes to stb_image's pixels.
TEST(PngDecoding, EveryShippedPictureAsStbImage) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QV_RESOURCES)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        int w = 0, h = 0, sw = 0, sh = 0;
        std::vector<uint8_t> ours, theirs;
        std::string error;
        ASSERT_TRUE(fw::Texture::decodePixels(bytes, w, h, ours, error)) << error;
        ASSERT_TRUE(fw::Texture::decodePixelsWithStb(bytes, sw, sh, theirs, error)) << error;
        EXPECT_EQ(w, sw);
        EXPECT_EQ(h, sh);
        EXPECT_TRUE(ours == theirs);
        ++checked;
    }
    EXPECT_GE(checked, 5);  // the sheets and the shade
}
