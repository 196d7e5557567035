// Pictures are refused before they cost anything: the header is checked whatever the file is called and
// whatever it starts with, no side beyond the largest texture, and no more pixels held than the cache's
// ceiling.
#include <gtest/gtest.h>

#include "framework/fixtures/TestFiles.h"
#include "fw/Files.h"
#include "fw/Texture.h"

namespace {

// A PNG signature, a header chunk declaring w x h and the end chunk, with no picture data: enough for
// the header check, not for decoding.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    const uint8_t rest[] = {8, 6, 0, 0, 0,   0,   0,   0,   0,  // 8-bit RGBA, then a (zero) checksum
                            0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
    b.insert(b.end(), rest, rest + sizeof rest);
    return b;
}

std::vector<uint8_t> cutShort(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

// The chunk `type` (empty) inserted right after the header chunk.
std::vector<uint8_t> withChunk(std::vector<uint8_t> png, const char* type) {
    const uint8_t chunk[12] = {0, 0, 0, 0, uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3]),
                               0, 0, 0, 0};
    png.insert(png.begin() + 33, chunk, chunk + 12);
    return png;
}

std::vector<uint8_t> fixturePhoto() {
    fw::setResourceRoot(fwtest::kFixtures);
    return *fw::readResource("photo.jpg");
}

// The photo with its first Huffman table declaring 16 x 255 codes (a table holds at most 256).
std::vector<uint8_t> oversizedHuffmanTable(std::vector<uint8_t> jpeg) {
    size_t dht = 2;
    while (dht + 1 < jpeg.size() && !(jpeg[dht] == 0xFF && jpeg[dht + 1] == 0xC4)) ++dht;
    EXPECT_LT(dht + 21, jpeg.size());
    for (size_t k = 0; k < 16; ++k) jpeg[dht + 5 + k] = 255;
    return jpeg;
}

std::vector<uint8_t> withFillBytes(std::vector<uint8_t> bytes, size_t n) {
    bytes.insert(bytes.begin(), n, 0xFF);
    return bytes;
}

// A w x h 8-bit RGBA PNG whose picture data is `chunks` chunks of `each` bytes (not real compressed data:
// enough for the checks made before decoding).
std::vector<uint8_t> pngWithData(uint32_t w, uint32_t h, size_t chunks, size_t each) {
    std::vector<uint8_t> b = pngHeaderOnly(w, h);
    std::vector<uint8_t> data;
    for (size_t c = 0; c < chunks; ++c) {
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(uint8_t(each >> shift));
        for (char ch : {'I', 'D', 'A', 'T'}) data.push_back(uint8_t(ch));
        data.insert(data.end(), each, 0x78);
        data.insert(data.end(), 4, 0);  // checksum
    }
    b.insert(b.end() - 12, data.begin(), data.end());
    return b;
}

// The photo with `extra` scans more (small ones, before its end marker).
std::vector<uint8_t> withExtraScans(std::vector<uint8_t> jpeg, int extra) {
    const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00};
    for (int n = 0; n < extra; ++n) jpeg.insert(jpeg.end() - 2, scan, scan + sizeof scan);
    return jpeg;
}

class TextureLimits : public ::testing::Test {
protected:
    void TearDown() override {
        fw::TextureCache::instance().removeAll();
        fw::setLargestTextureSide(fw::kLargestPictureSide);
    }
};

}  // namespace

// Fill bytes before the start marker are legal (the photo still decodes the same), and the table check
// runs after them; no name, ".png" included, keeps it from running.
TEST_F(TextureLimits, TheJpegTableCheckRunsWhateverTheLeadingBytesAndTheName) {
    const std::vector<uint8_t> photo = fixturePhoto();
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<uint8_t> rgba, rgba2;
    std::string error;
    ASSERT_TRUE(fw::Texture::decodePixels(photo, w, h, rgba, error)) << error;
    ASSERT_TRUE(fw::Texture::decodePixels(withFillBytes(photo, 3), w2, h2, rgba2, error)) << error;
    EXPECT_EQ(rgba2, rgba);

    for (size_t fill : {0u, 1u, 2u, 100u}) {
        for (const char* name : {"photo.jpg", "sheet.png", "noextension"}) {
            SCOPED_TRACE(std::to_string(fill) + " fill bytes, " + name);
            fwtest::LogCapture log;
            EXPECT_EQ(fw::Texture::createFromBytes(withFillBytes(oversizedHuffmanTable(photo), fill), name), nullptr);
            ASSERT_EQ(log.count(), 1u);
            EXPECT_NE(log.lines()[0].find("damaged JPEG"), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find(name), std::string::npos);
        }
    }
}

TEST_F(TextureLimits, OnlyPngAndJpegAreHandedToTheDecoder) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}},
        {"fill bytes only", std::vector<uint8_t>(64, 0xFF)},
        {"fill bytes, then no start", {0xFF, 0xFF, 0xC4, 0x00}},
        {"start marker alone", {0xFF, 0xD8}},
        {"PNG cut before its end chunk", cutShort(pngHeaderOnly(4, 4), 12)},
        {"PNG with an unknown critical chunk", withChunk(pngHeaderOnly(4, 4), "ABCD")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string error;
        int w = 0, h = 0;
        EXPECT_FALSE(fw::Texture::pictureSize(c.second, w, h, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(TextureLimits, ASideBeyondTheLargestTextureIsRefusedFromTheHeader) {
    const struct {
        uint32_t w, h;
        bool ok;
    } cases[] = {{4096, 4096, true}, {4097, 1, false}, {1, 4097, false}, {0x7fffffff, 2, false}, {0, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        int w = 0, h = 0;
        std::string error;
        EXPECT_EQ(fw::Texture::pictureSize(pngHeaderOnly(c.w, c.h), w, h, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(w, int(c.w));
        }
    }
    // A device that takes less holds pictures to what it takes.
    fw::setLargestTextureSide(2048);
    int w = 0, h = 0;
    std::string error;
    EXPECT_FALSE(fw::Texture::pictureSize(pngHeaderOnly(2049, 16), w, h, error));
    EXPECT_NE(error.find("2048"), std::string::npos) << error;
    fw::setLargestTextureSide(1 << 20);  // never more than the framework's own ceiling
    EXPECT_EQ(fw::largestTextureSide(), fw::kLargestPictureSide);
}

// Four small files that each declare 4096 x 4096: the ones past the ceiling are refused before they are
// decoded (the others fail to decode, having no picture data, and hold nothing).
TEST_F(TextureLimits, PicturesPastThePixelCeilingAreRefusedBeforeDecoding) {
    fwtest::TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back("atlas" + std::to_string(i) + ".png");
        fwtest::writeBytes(dir.file(names.back()), pngHeaderOnly(4096, 4096));
    }
    fwtest::writeBytes(dir.file("small.png"), fwtest::encodePng(2, 2, std::vector<uint8_t>(16, 255)));
    fw::setResourceRoot(dir.path());
    fw::TextureCache& cache = fw::TextureCache::instance();
    std::vector<std::string> errors;
    cache.loadImages(names, errors);
    const uint64_t each = 4096ull * 4096ull;
    const size_t admitted = size_t(fw::TextureCache::kMostPixelsHeld / each);
    ASSERT_LT(admitted, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const bool refusedForSize = errors[i].find("pictures held past") != std::string::npos;
        EXPECT_EQ(refusedForSize, i >= admitted) << errors[i];
    }
    EXPECT_EQ(cache.pixelsHeld(), 0u);
    ASSERT_NE(cache.addImage("small.png"), nullptr);
    EXPECT_EQ(cache.pixelsHeld(), 4u);
    cache.removeAll();
    EXPECT_EQ(cache.pixelsHeld(), 0u);
}

// Files that would cost far more to decode than their size says are refused before decoding: a PNG whose
// picture data is more than its pixels could need (a 1 x 1 picture with a megabyte of data would inflate
// to a gigabyte), and a JPEG of more scans than any real one (each scan is a pass over the picture).
TEST_F(TextureLimits, PicturesThatWouldCostFarMoreThanTheirSizeAreRefused) {
    const size_t raw64 = 64 * (64 * 4 + 1);  // filtered rows of a 64 x 64 RGBA picture
    const size_t most64 = size_t(double(raw64) * fw::kMostPngDataPerRawByte) + fw::kPngDataAllowance;
    const std::vector<uint8_t> photo = fixturePhoto();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {"1 x 1 with a megabyte of data", pngWithData(1, 1, 1, 1 << 20), false, "far larger"},
        {"64 x 64 with as much data as it may have", pngWithData(64, 64, 1, most64), true, ""},
        {"the same, a byte more, over three chunks", pngWithData(64, 64, 3, most64 / 3 + 1), false, "far larger"},
        {"the photo with 63 scans more", withExtraScans(photo, fw::kMostJpegScans - 1), true, ""},
        {"the photo with 64 scans more", withExtraScans(photo, fw::kMostJpegScans), false, "scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::string error;
        EXPECT_EQ(fw::Texture::pictureSize(c.bytes, w, h, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
}
