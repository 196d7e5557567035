// Base64 decoding and the unscrambling of the configuration texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bridge/AFEUtility.h"
#include "fw/Log.h"
#include "rules/Base64.h"

namespace {

// Our own encoder (standard alphabet, "=" padding), to make test inputs.
std::string encode(const std::string& bytes) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 3 <= size because size - 3 would wrap around for inputs shorter than three
    // bytes.
    for (; i + 3 <= bytes.size(); i += 3) {
        // The uint8_t casts matter where char is signed: a byte such as 0xff would otherwise widen
        // to a negative number and set the bits of its neighbours.
        const unsigned v =
            unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
    }
    // One byte left: "A" (0x41) gives 16 and 16, so "QQ" and two padding signs.
    if (i + 1 == bytes.size()) {
        const unsigned v = unsigned(uint8_t(bytes[i])) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left: "AB" gives 16, 20 and 8, so "QUI" and one padding sign.
        const unsigned v = unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Masks first, then encodes, the reverse of simpleDecrypt. Keys 0 and 255 give the same mask, as
// both start at 0 modulo 255.
std::string scramble(const std::string& plain, int key) {
    std::string masked = plain;
    for (size_t i = 0; i < masked.size(); ++i) masked[i] = char(uint8_t(masked[i]) ^ uint8_t((key + int(i)) % 255));
    return encode(masked);
}

// Decodes into a buffer of exactly Base64decode_len bytes, pre-filled so a missing terminator shows.
struct Decoded {
    // The count Base64decode returned, kept even when it is out of range; bytes and terminated are
    // then left at their defaults.
    int length = 0;
    std::string bytes;
    bool terminated = false;
};
Decoded decode(const char* text) {
    const int size = Base64decode_len(text);
    // The fill is not zero, so a zero after the last byte must have been written by the decoder.
    std::vector<char> buffer(size_t(size), '\x7f');
    Decoded d;
    d.length = Base64decode(buffer.data(), text);
    // The count must leave room for the terminator; without this test a wrong count would read
    // beyond the buffer.
    if (d.length >= 0 && d.length < size) {
        d.bytes.assign(buffer.data(), size_t(d.length));
        d.terminated = buffer[size_t(d.length)] == 0;
    }
    return d;
}

TEST(Base64, LengthsFollowTheLeadingAlphabetRun) {
    struct Case {
        const char* text;
        int decodeLen;
        const char* bytes;
    };
    const Case cases[] = {
        {"", 1, ""},
        {"=", 1, ""},
        {"Q", 4, ""},  // a lone final character gives no byte
        {"QQ", 4, "A"},
        {"QQ==", 4, "A"},
        {"QUI", 4, "AB"},
        {"QUI=", 4, "AB"},
        {"QUJD", 4, "ABC"},
        {"QUJDR", 7, "ABC"},
        {"QUJDRA==", 7, "ABCD"},
        {"QUJD QUJD", 4, "ABC"},  // a space ends the text
        {"QUJD\nQUJD", 4, "ABC"},
        {"QUJD=QUJD", 4, "ABC"},
        {"+/+/", 4, "\xfb\xff\xbf"},
        {"//8=", 4, "\xff\xff"},
        {"-_", 1, ""},  // the URL-safe alphabet is not ours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The length is an upper bound with the terminator included, rounded up to whole groups:
        // "QUJDR" has a run of 5, so 2 groups, 2 * 3 + 1 = 7, though only 3 bytes come out.
        EXPECT_EQ(c.decodeLen, Base64decode_len(c.text));
        const Decoded d = decode(c.text);
        EXPECT_EQ(std::string(c.bytes), d.bytes);
        EXPECT_TRUE(d.terminated);
    }
}

TEST(Base64, DecodedCountMatchesTheFormulaForEveryRunLength) {
    std::string text;
    for (int k = 0; k <= 40; ++k) {
        // The characters missing from the last group. For k = 5 that is 3, so 2 * 3 - 3 = 3 bytes;
        // for k = 6 it is 2, so 4 bytes.
        const int p = (4 - k % 4) % 4;
        EXPECT_EQ(((k + 3) / 4) * 3 + 1, Base64decode_len(text.c_str())) << k;
        EXPECT_EQ(((k + 3) / 4) * 3 - p, decode(text.c_str()).length) << k;
        // Appended after the checks, so the text has exactly k characters on each pass. The
        // characters are the ends of the alphabet's ranges and its two signs.
        text += "AZaz09+/"[k % 8];
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    for (size_t n = 0; n <= all.size(); n += 37) {
        // The extra n % 5 bytes vary the total length, so that endings with no, one and two
        // padding signs all occur. The zero byte at the start survives because decode copies by
        // count.
        const std::string bytes = all.substr(0, n) + all.substr(0, n % 5);
        EXPECT_EQ(bytes, decode(encode(bytes).c_str()).bytes) << n;
    }
}

TEST(SimpleDecrypt, RoundTripsEveryTextWithoutNulUnderEveryKey) {
    std::vector<std::string> texts = {"", "a", "play", "https://config.example.com/mobile-noti.php"};
    // Starts at 1: the result is a C string, so a text with a NUL could not come back whole.
    for (int b = 1; b < 256; ++b) texts.push_back(std::string(1, char(b)));
    std::string cycle;
    // 700 bytes go through the 255-byte mask more than twice.
    for (int i = 0; i < 700; ++i) cycle += char(1 + i % 255);
    texts.push_back(cycle);
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int i = 0; i < 40; ++i) {
        std::string t(size_t(random() % 300), ' ');
        for (char& c : t) c = char(1 + random() % 255);
        texts.push_back(t);
    }
    // Clears what earlier tests logged, so the check at the end sees only lines from these calls.
    fw::clearLog();
    for (int key = 0; key < 256; ++key) {
        for (const std::string& t : texts) {
            // A text byte equal to its mask becomes 0 once scrambled, such as the byte 5 at the
            // start under key 5. Unmasking must therefore go by the decoded count and not stop at
            // a zero.
            char* plain = AFEUtility::simpleDecrypt(scramble(t, key).c_str(), char(key));
            ASSERT_NE(nullptr, plain);
            EXPECT_EQ(t.size(), std::strlen(plain)) << "key " << key;
            EXPECT_EQ(0, std::memcmp(t.data(), plain, t.size())) << "key " << key << " text of " << t.size();
            // The buffer belongs to the caller and is released with free, not delete.
            std::free(plain);
        }
    }
    EXPECT_TRUE(fw::logLines().empty()) << "the texts are never logged";
}

// The mask (k + i) mod 255 repeats every 255 bytes and never takes the value 255: unmasking bytes of 0xff
// never makes a NUL, the first 255 results are all different, and byte i + 255 equals byte i.
TEST(SimpleDecrypt, MaskHasPeriod255AndSkipsTheValue255) {
    // 800 bytes cover three full periods of 255 and part of a fourth.
    const std::string ones(800, '\xff');
    const std::string text = encode(ones);
    for (int key = 0; key < 256; ++key) {
        const std::string plain = AFEUtility::simpleDecryptString(text.c_str(), char(key));
        ASSERT_EQ(ones.size(), plain.size()) << "key " << key;
        std::vector<bool> seen(256, false);
        for (size_t i = 0; i < 255; ++i) {
            // The plain byte is 0xff XOR mask, so a second XOR with 0xff recovers the mask itself.
            const uint8_t mask = uint8_t(plain[i]) ^ 0xff;
            EXPECT_NE(255, mask);
            EXPECT_FALSE(seen[mask]) << "key " << key << " mask " << int(mask) << " twice";
            seen[mask] = true;
        }
        EXPECT_EQ(uint8_t((key) % 255) ^ 0xff, uint8_t(plain[0]));
        for (size_t i = 0; i + 255 < plain.size(); ++i)
            ASSERT_EQ(plain[i], plain[i + 255]) << "key " << key << " byte " << i;
    }
}

TEST(SimpleDecrypt, EmptyAndCutTexts) {
    char* empty = AFEUtility::simpleDecrypt("", char(77));
    // Even an empty text gives a buffer of its own, holding just the terminator, which the caller
    // must free.
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ('\0', empty[0]);
    std::free(empty);
    // The text starts with padding, so its Base64 run is empty and so is the result.
    EXPECT_EQ("", AFEUtility::simpleDecryptString("====", char(3)));
    // A plain text with a NUL inside comes back cut at it.
    EXPECT_EQ("ab", AFEUtility::simpleDecryptString(scramble(std::string("ab\0cd", 5), 200).c_str(), char(200)));
    // Anything after the Base64 run is ignored.
    EXPECT_EQ("play", AFEUtility::simpleDecryptString((scramble("play", 9) + " trailing").c_str(), char(9)));
}

}  // namespace
