// The level format and the share code: good texts and codes read as they should, every bad one is
// refused with its own message.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "rules/LevelFormat.h"
#include "rules/StbZlib.h"

namespace {

namespace fs = std::filesystem;
using levelformat::decodeCode;
using levelformat::parseLevelText;

// Builds the long inputs from one short piece, such as 13 full rows or a name of 40 characters; a
// count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A code whose body is the zlib stream of `raw`, whatever `raw` holds.
std::string codeOf(const std::string& raw) {
    // Prefix and encoding are right by construction, so a refusal of such a code comes from what
    // is in `raw` and not from its wrapping.
    return std::string(levelformat::kCodePrefix) + levelformat::encodeBase64Url(levelformat::deflateBytes(raw));
}

TEST(LevelText, GoodTextsAndWhatTheyHold) {
    struct Case {
        const char* what;
        std::string text;
        int rows, bubbles;
        std::string name, author;
    };
    // Bubbles are the cells other than 0: the commented level has 9 in its first row and 8 in
    // 111111110, so 17. The UTF-8 name is 40 characters in 80 bytes, which shows that the limit
    // counts characters. Empty rows at the end still count, hence twelve rows with 9 bubbles.
    const Case cases[] = {
        {"one row", "100000000\n", 1, 1, "", ""},
        {"no final line end", "222222222", 1, 9, "", ""},
        {"comments, blanks, header", "# a level\nname: First  \nauthor: Ann\n\n222222222\n# between\n111111110\n", 2,
         17, "First", "Ann"},
        {"CRLF and a byte-order mark", "\xEF\xBB\xBFname: Win\r\n222222222\r\n", 1, 9, "Win", ""},
        {"forty characters of UTF-8", "name: " + repeat("\xC3\xA9", 40) + "\n300000000\n", 1, 1, repeat("\xC3\xA9", 40),
         ""},
        {"twelve rows, an empty tail", "666666666\n" + repeat("000000000\n", 11), 12, 9, "", ""},
        {"a shifted row's last cell beside another", "111111111\n111111111\n", 2, 18, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelLayout layout;
        std::string error;
        // "t" is the source name that the reader puts in front of its messages; on a good text it
        // must leave no trace in the layout.
        ASSERT_TRUE(parseLevelText(c.text, "t", layout, error)) << error;
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.bubbleCount(), c.bubbles);
        EXPECT_EQ(layout.name, c.name);
        EXPECT_EQ(layout.author, c.author);
        // Written out and read again it is the same level.
        LevelLayout again;
        ASSERT_TRUE(parseLevelText(levelformat::levelText(layout), "t", again, error)) << error;
        EXPECT_EQ(again, layout);
    }
}

TEST(LevelText, BadTextsAreRefusedWithWhatIsWrong) {
    const std::pair<std::string, std::string> cases[] = {
        {"222222222\n11111111\n", "t line 2: row has 8 cells, want 9"},
        {"2222222222\n", "t line 1: row has 10 cells, want 9"},
        {"22222222x\n", "t line 1: cell 9 is 'x', want 0 to 6"},
        {"222222227\n", "t line 1: cell 9 is '7', want 0 to 6"},
        {"", "t: no rows"},
        {"# only a comment\nname: x\n", "t: no rows"},
        {"000000000\n111111111\n", "t line 1: the top row holds no bubble"},
        {repeat("111111111\n", 13), "t line 13: more than 12 rows"},
        {"222222222\nname: late\n", "t line 2: header line after the rows"},
        {"name: a\nname: b\n222222222\n", "t line 2: a second name line"},
        {"author: a\nauthor: b\n222222222\n", "t line 2: a second author line"},
        {"name: " + repeat("x", 41) + "\n222222222\n", "t line 1: name longer than 40 characters"},
        {"name: bad \xFF byte\n222222222\n", "t line 1: not UTF-8 text"},
        {"name: a\tb\n222222222\n", "t line 1: not UTF-8 text"},
        {"222222222\n000000001\n", "t line 2: the last cell of a shifted row holds a bubble with none before it"},
        {"# x\n\n222222222\n100000000\n000000011\n000000001\n",
         "t line 6: the last cell of a shifted row holds a bubble with none before it"},
        {std::string(levelformat::kMaxFileBytes + 1, '#'), "t: larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        LevelLayout layout;
        // No accepted level can have 99 rows, since twelve is the limit, so any write to the
        // layout by a failed read would show.
        layout.rows = 99;
        std::string error;
        EXPECT_FALSE(parseLevelText(c.first, "t", layout, error));
        EXPECT_EQ(error, c.second);
        EXPECT_EQ(layout.rows, 99) << "the layout is left alone";
    }
}

TEST(LevelFile, UnreadableAndOversizedFilesAreNamed) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qv_level_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / "big.txt") << std::string(levelformat::kMaxFileBytes + 1, '#');
    std::ofstream(dir / "good.txt") << "name: Good\n123456000\n";
    // The directory itself exists and so gets a different message from the missing file.
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "missing.txt", ": cannot read it"},
        {dir, ": not a file"},
        {dir / "big.txt", ": larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        LevelLayout layout;
        std::string error;
        EXPECT_FALSE(levelformat::loadLevelFile(c.first.string(), layout, error));
        EXPECT_EQ(error, "level file " + c.first.string() + c.second);
    }
    LevelLayout good;
    std::string error;
    ASSERT_TRUE(levelformat::loadLevelFile((dir / "good.txt").string(), good, error)) << error;
    EXPECT_EQ(good.name, "Good");
    // 123456000 has six cells that are not 0.
    EXPECT_EQ(good.bubbleCount(), 6);
    fs::remove_all(dir);
}

TEST(LevelCode, RowsGoThroughACodeAndBack) {
    LevelLayout layout;
    std::string error;
    // Ten empty rows after the two filled ones make the full twelve, so the code has to keep empty
    // rows at the end as well.
    ASSERT_TRUE(
        parseLevelText("name: Kept out\n123456123\n654321650\n" + repeat("000000000\n", 10), "t", layout, error));
    const std::string code = levelformat::encodeCode(layout);
    EXPECT_EQ(code.rfind("Q1-", 0), 0u);
    // The search starts at 3, just past the prefix. The body may hold only the URL alphabet: no
    // '+', '/' or '=' padding.
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 3),
              std::string::npos)
        << code;
    LevelLayout back;
    ASSERT_TRUE(decodeCode(code, back, error)) << error;
    EXPECT_EQ(back.rows, 12);
    // Only the cells are compared, because the name is not in the code and the whole layouts would
    // differ.
    EXPECT_EQ(back.cells, layout.cells);
    EXPECT_EQ(back.name, "") << "a code holds the rows only";
    // Any zlib stream of the rows will do, not only ours.
    ASSERT_TRUE(decodeCode(codeOf("111111111\n"), back, error)) << error;
    EXPECT_EQ(back.bubbleCount(), 9);
}

TEST(LevelCode, BadCodesAreRefusedWithWhatIsWrong) {
    const std::string good = codeOf("222222222\n");
    std::string badChecksum = levelformat::deflateBytes("222222222\n");
    // A zlib stream ends in its Adler-32 checksum, so flipping one bit of the last byte leaves the
    // compressed rows whole and makes only the checksum wrong.
    badChecksum.back() = char(badChecksum.back() ^ 1);
    // Six bytes hold the two-byte zlib header and the start of the data, so the stream breaks off
    // before its end.
    const std::string truncated = levelformat::deflateBytes("222222222\n111111110\n").substr(0, 6);
    // The cases follow the decoding from the outside in: prefix, length, base64url, zlib stream,
    // rows. Five characters cannot be valid base64url, as the one left over after a group of four
    // carries 6 bits, less than a byte. The million '1's compress to a code short enough to pass
    // the length check, so the limit on the unpacked size has to stop them. A code has no header
    // lines, so "name: x" is read as a row of 7 cells, and unlike a level file it needs a line end
    // after its last row.
    const std::pair<std::string, std::string> cases[] = {
        {"Q2-" + good.substr(3), "level code: does not start with Q1-"},
        {"", "level code: does not start with Q1-"},
        {"Q1-" + std::string(levelformat::kMaxCodeBytes, 'A'), "level code: longer than 4 KiB"},
        {"Q1-abcde", "level code: not valid base64url"},
        {"Q1-ab=c", "level code: not valid base64url"},
        {"Q1-ab+c", "level code: not valid base64url"},
        {"Q1-" + levelformat::encodeBase64Url("not zlib at all"), "level code: not valid compressed rows"},
        {"Q1-" + levelformat::encodeBase64Url(badChecksum), "level code: not valid compressed rows"},
        {"Q1-" + levelformat::encodeBase64Url(truncated), "level code: not valid compressed rows"},
        {"Q1-" + levelformat::encodeBase64Url(levelformat::deflateBytes("222222222\n") + "x"),
         "level code: not valid compressed rows"},
        {codeOf(repeat("111111111\n", 13)), "level code: more than 12 rows"},
        {codeOf(std::string(1 << 20, '1')), "level code: more than 12 rows"},
        {codeOf(""), "level code: no rows"},
        {codeOf("222222222\n111111110"), "level code row 2: no line end after it"},
        {codeOf("22222222\n"), "level code row 1: row has 8 cells, want 9"},
        {codeOf("name: x\n222222222\n"), "level code row 1: row has 7 cells, want 9"},
        {codeOf("22222222a\n"), "level code row 1: cell 9 is 'a', want 0 to 6"},
        {codeOf("000000000\n222222222\n"), "level code row 1: the top row holds no bubble"},
        {codeOf("222222222\n000000001\n"),
         "level code row 2: the last cell of a shifted row holds a bubble with none before it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        LevelLayout layout;
        std::string error;
        EXPECT_FALSE(decodeCode(c.first, layout, error));
        EXPECT_EQ(error, c.second);
    }
}

TEST(Base64Url, RoundTripsEveryLengthAndRefusesNonCanonicalTails) {
    std::string bytes;
    // Lengths 0 to 19 go through all three remainders of a division by 3, and so through each form
    // the tail can take.
    for (int n = 0; n < 20; ++n) {
        std::string back;
        ASSERT_TRUE(levelformat::decodeBase64Url(levelformat::encodeBase64Url(bytes), back));
        EXPECT_EQ(back, bytes);
        // The sum is cut to one byte, so the values wrap (250, then 287 becomes 31) and cover
        // bytes both above and below 127.
        bytes += char(n * 37 + 250);
    }
    std::string out;
    // Q is 16, or 010000, so "QQ" gives 01000001, which is 'A', and four spare zero bits. R is
    // 010001, so "QR" leaves 0001 in the spare bits; refusing it keeps one spelling for each byte
    // string.
    EXPECT_TRUE(levelformat::decodeBase64Url("QQ", out));
    EXPECT_EQ(out, "A");
    EXPECT_FALSE(levelformat::decodeBase64Url("QR", out)) << "stray bits after the last byte";
}

}  // namespace

namespace {

// The builds without zlib (browser, phone) code and decode with stb: the two agree on every stream.
TEST(LevelCodeStreams, StbAndZlibReadEachOthersStreams) {
    // The last entry has no line ends: the streams carry plain bytes, and the row rules are not
    // applied at this level.
    const std::string rows[] = {"111111111\n", "123456123\n012345610\n000000000\n", std::string(120, '5')};
    for (const std::string& raw : rows) {
        std::string out;
        // The limit of 200 is above the longest entry, 120 bytes, so it plays no part here.
        ASSERT_EQ(levelformat::inflateBounded(stbzlib::deflate(raw), 200, out), levelformat::InflateResult::Ok);
        EXPECT_EQ(out, raw);
        // Emptied so that the second comparison cannot pass on the first reader's result.
        out.clear();
        ASSERT_EQ(stbzlib::inflate(levelformat::deflateBytes(raw), 200, out), 0);
        EXPECT_EQ(out, raw);
    }
    std::string out;
    // The stb reader answers with a number: 0 for a good stream, 1 for a bad one, 2 for one that
    // unpacks to more than the limit, here 1000 bytes against 130.
    EXPECT_EQ(stbzlib::inflate(levelformat::deflateBytes(std::string(1000, '1')), 130, out), 2) << "too long";
    EXPECT_EQ(stbzlib::inflate("not a stream", 130, out), 1);
    std::string badChecksum = levelformat::deflateBytes("222222222\n");
    // The data still unpacks, so the answer 1 shows that the stb reader compares the checksum too.
    badChecksum.back() = char(badChecksum.back() ^ 1);
    EXPECT_EQ(stbzlib::inflate(badChecksum, 130, out), 1);
}

}  // namespace
