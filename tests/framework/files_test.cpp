// Resource files: names resolve under the root, names that could leave it are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/fixtures/TestFiles.h"
#include "fw/Files.h"

// The root is process-wide state, so each test that resolves names sets its own first. Nothing is
// created under /res here, so the accepted paths come from the name's text alone.
TEST(Files, RefusesNamesThatLeaveTheRoot) {
    fw::setResourceRoot("/res");
    // "a/.." is refused although it only leads back to the root: a ".." part counts wherever it
    // stands, after a slash or a backslash.
    const char* refused[] = {"",         "/etc/passwd", "\\windows", "C:/x.png",     "..",
                             "../x.png", "a/../../x",   "a/..",      "a\\..\\..\\b", "par/../../etc"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fw::resourcePath(name), "");
        EXPECT_FALSE(fw::resourceExists(name));
        EXPECT_FALSE(fw::readResource(name).has_value());
    }
    // The explicit length keeps the zero byte in the name; built from the bare literal, the string
    // would stop at "a".
    EXPECT_EQ(fw::resourcePath(std::string("a\0b", 3)), "");
    struct Ok {
        const char* name;
        const char* path;
    };
    // Dots are refused only as a whole ".." part, so "a..b" and "..." pass, and "./" stays in the
    // path unchanged.
    const Ok accepted[] = {{"x.png", "/res/x.png"},
                           {"par/lineappear.plist", "/res/par/lineappear.plist"},
                           {"a..b/c.png", "/res/a..b/c.png"},
                           {"...", "/res/..."},
                           {"./x.png", "/res/./x.png"}};
    for (const Ok& c : accepted) EXPECT_EQ(fw::resourcePath(c.name), c.path) << c.name;

    fw::setResourceRoot("/res/");  // a trailing slash is not doubled
    EXPECT_EQ(fw::resourcePath("x.png"), "/res/x.png");
}

TEST(Files, ReadsBytesOfFilesOnly) {
    fwtest::TempDir outer;
    std::string root = outer.file("res");
    // Without the length 3 the leading zero byte would end the string and the file would be empty.
    fwtest::writeFile(root + "/par/a.bin", std::string("\x00\x01\xff", 3));
    fwtest::writeFile(root + "/empty.txt", "");
    fwtest::writeFile(outer.file("secret.txt"), "outside");
    std::filesystem::create_directories(root + "/folder");
    fw::setResourceRoot(root);

    auto bytes = fw::readResource("par/a.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x00, 0x01, 0xff}));
    auto empty = fw::readResource("empty.txt");
    // An empty file gives a value holding no bytes, which callers can tell from the missing value
    // of a failed read.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(fw::resourceExists("par/a.bin"));

    EXPECT_FALSE(fw::readResource("missing.bin").has_value());
    // Some platforms let a directory be opened like a file, so a successful open alone would not
    // prove this.
    EXPECT_FALSE(fw::readResource("folder").has_value());
    EXPECT_FALSE(fw::resourceExists("folder"));
    // The file exists, but only by climbing out of the root.
    EXPECT_FALSE(fw::readResource("../secret.txt").has_value());
}

// The slash stays on the result, so a sibling's name can be appended directly: "par/" and "x.png"
// give "par/x.png". A name without a folder gives "", which appends just as well.
TEST(Files, FolderOfAName) {
    EXPECT_EQ(fw::resourceFolder("par/x.plist"), "par/");
    EXPECT_EQ(fw::resourceFolder("a/b/c.png"), "a/b/");
    EXPECT_EQ(fw::resourceFolder("x.plist"), "");
    EXPECT_EQ(fw::resourceFolder(""), "");
}
