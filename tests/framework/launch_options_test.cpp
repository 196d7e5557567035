// The launch options every run understands: what is accepted and the messages that name a refused option
// or a combination that cannot go together.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "fw/LaunchOptions.h"

// Checks fw::parseLaunchOptions from both sides. The first test parses command lines that must be
// accepted and reads the resulting fields back, including the defaults left by a bare command
// line. The second runs a table of refused command lines and compares the whole error text, then
// checks that the caller's options were not touched. There is no fixture: each test builds its own
// argument arrays, options and error string. The message texts are therefore part of what is fixed
// here, and rewording one in the parser means changing its row.
TEST(LaunchOptions, ParsesEveryOption) {
    // Both ways of giving a value appear: "--data-dir /tmp/d" takes the next word,
    // "--resources=/r" carries it after the equals sign. Element 0 is the program name, which is
    // not parsed as an option.
    const char* argv[] = {"quorvantile",
                          "--headless",
                          "--data-dir",
                          "/tmp/d",
                          "--resources=/r",
                          "--clock-start",
                          "1234.5",
                          "--level",
                          "7",
                          "--script",
                          "-",
                          "--frames",
                          "90",
                          "--dump",
                          "out.json",
                          "--screenshot",
                          "shot.png",
                          "--verbose",
                          "--window-size",
                          "1280x800",
                          "--fullscreen",
                          "--stretch",
                          "--hd",
                          "--host",
                          "browser"};
    fw::LaunchOptions o;
    std::string error;
    // The parser takes the argument types of main, hence the const_cast on an array of literals.
    // ASSERT stops the test here, so the checks below never read options from a failed parse, and
    // the error text is printed.
    ASSERT_TRUE(fw::parseLaunchOptions(int(std::size(argv)), const_cast<char**>(argv), o, error)) << error;
    EXPECT_TRUE(o.headless);
    // --sample cannot join this command line because it is refused together with --level, so it
    // gets a command line of its own below.
    EXPECT_FALSE(o.sample);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.resources, "/r");
    EXPECT_DOUBLE_EQ(o.clockStart, 1234.5);
    EXPECT_EQ(o.level, 7);
    // A lone "-" is accepted as the value of --script although it begins like an option.
    EXPECT_EQ(o.scriptPath, "-");
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.dumpPath, "out.json");
    EXPECT_EQ(o.screenshotPath, "shot.png");
    EXPECT_TRUE(o.verbose);
    // One value fills two fields: "1280x800" is split at the x into width 1280 and height 800.
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 800);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.stretch);
    EXPECT_TRUE(o.hd);
    EXPECT_EQ(o.host, "browser");

    // The options of a player's level, the level check and the autoplayer.
    const char* more[] = {"quorvantile", "--level-code", "Q1-abc", "--headless"};
    // The same m goes through four parses without being reset. Each command line has to be judged
    // by its own words: the level code left in m by the first parse must not get the following
    // --sample refused, though the two are refused when given together.
    fw::LaunchOptions m;
    ASSERT_TRUE(fw::parseLaunchOptions(int(std::size(more)), const_cast<char**>(more), m, error)) << error;
    EXPECT_EQ(m.levelCode, "Q1-abc");
    const char* sample[] = {"quorvantile", "--sample", "--headless"};
    ASSERT_TRUE(fw::parseLaunchOptions(int(std::size(sample)), const_cast<char**>(sample), m, error)) << error;
    EXPECT_TRUE(m.sample);
    const char* check[] = {"quorvantile", "--check-level", "my.txt", "--verbose"};
    ASSERT_TRUE(fw::parseLaunchOptions(int(std::size(check)), const_cast<char**>(check), m, error)) << error;
    EXPECT_EQ(m.checkLevel, "my.txt");
    // A single number is a range of one level, so "7" gives first 7 and last 7. --report has to be
    // present, since --autoplay is refused without it.
    const char* autoplay[] = {"quorvantile", "--headless", "--autoplay", "7", "--report=r.json", "--data-dir", "d"};
    ASSERT_TRUE(fw::parseLaunchOptions(int(std::size(autoplay)), const_cast<char**>(autoplay), m, error)) << error;
    EXPECT_TRUE(m.autoplay());
    EXPECT_EQ(m.autoplayFirst, 7);
    EXPECT_EQ(m.autoplayLast, 7);
    EXPECT_EQ(m.reportPath, "r.json");

    // With only the program name nothing is parsed, so the checks that follow pin the default of
    // each field they read.
    const char* bare[] = {"quorvantile"};
    fw::LaunchOptions d;
    ASSERT_TRUE(fw::parseLaunchOptions(1, const_cast<char**>(bare), d, error));
    EXPECT_FALSE(d.headless);
    EXPECT_FALSE(d.hd);
    // The default start is a fixed number of seconds since the epoch, not the present time, so
    // runs without --clock-start all begin at the same moment.
    EXPECT_DOUBLE_EQ(d.clockStart, 1700000000.0);
    // Level 0 means that no level was named. It cannot be mistaken for a request, because --level
    // refuses 0.
    EXPECT_EQ(d.level, 0);
    // Unlike level 0, a frame count of 0 may also be given explicitly: the accepted range is 0 to
    // 100000000.
    EXPECT_EQ(d.frames, 0);
    EXPECT_FALSE(d.verbose || d.fullscreen || d.stretch);
    // A width of 0 lies outside the 64 to 4096 that --window-size accepts, so it can only mean
    // that no size was given.
    EXPECT_EQ(d.windowWidth, 0);
    EXPECT_EQ(d.host, "phone");
}

TEST(LaunchOptions, RefusesWhatItDoesNotUnderstand) {
    // Each row gives the words after the program name and the full message expected. Limits are
    // tried just past their edge, as with 253402300800, one more than the last accepted second. A
    // missing value, as in "--frames" alone, gets a shorter message than a wrong one, which is
    // quoted after "not".
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--jump"}, "unknown option '--jump'"},
        {{"level", "3"}, "unknown option 'level'"},
        {{"--frames"}, "--frames needs a number of frames"},
        {{"--frames", "ten"}, "--frames needs a number of frames (0 to 100000000), not 'ten'"},
        {{"--frames", "-3"}, "--frames needs a number of frames (0 to 100000000), not '-3'"},
        {{"--level", "0"}, "--level needs a level number of 1 or more, not '0'"},
        {{"--clock-start", "yesterday"},
         "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not 'yesterday'"},
        {{"--clock-start", "1e308"},
         "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not '1e308'"},
        {{"--clock-start", "nan"},
         "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not 'nan'"},
        {{"--clock-start", "inf"},
         "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not 'inf'"},
        {{"--clock-start", "-1"},
         "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not '-1'"},
        {{"--clock-start", "253402300800"},
         "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not '253402300800'"},
        {{"--window-size", "16384x16384"},
         "--window-size needs a size WxH from 64 to 4096 on each side, like 1280x800, not '16384x16384'"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--dump="}, "--dump needs a file (or -)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--window-size"}, "--window-size needs a size WxH"},
        {{"--window-size", "1280"},
         "--window-size needs a size WxH from 64 to 4096 on each side, like 1280x800, not '1280'"},
        {{"--window-size", "10x800"},
         "--window-size needs a size WxH from 64 to 4096 on each side, like 1280x800, not '10x800'"},
        {{"--window-size", "1280x-8"},
         "--window-size needs a size WxH from 64 to 4096 on each side, like 1280x800, not '1280x-8'"},
        {{"--window-size=99999x800"},
         "--window-size needs a size WxH from 64 to 4096 on each side, like 1280x800, not '99999x800'"},
        {{"--stretch=1"}, "--stretch takes no value"},
        {{"--hd=2"}, "--hd takes no value"},
        {{"--level-file"}, "--level-file needs a level file"},
        {{"--level-code="}, "--level-code needs a level code"},
        {{"--level-file", "a.txt", "--level-code", "Q1-x"},
         "--level-file and --level-code both name the level to play: give one"},
        {{"--level", "2", "--level-file", "a.txt"}, "--level and --level-file both name the level to play: give one"},
        {{"--check-level", "a.txt", "--frames", "3"}, "unknown option '--frames' with --check-level"},
        {{"--autoplay", "5-2", "--report", "r"},
         "--autoplay needs a range of levels FIRST-LAST with 1 <= FIRST <= LAST, not '5-2'"},
        {{"--autoplay", "0", "--report", "r"},
         "--autoplay needs a range of levels FIRST-LAST with 1 <= FIRST <= LAST, not '0'"},
        {{"--autoplay", "1-3"}, "--autoplay needs --report FILE"},
        {{"--autoplay", "1-3", "--report", "r", "--script", "s"}, "unknown option '--script' with --autoplay"},
        {{"--report", "r"}, "--report goes with --autoplay"},
        {{"--sample", "--level", "4"}, "--level plays a level of the game, not of --sample"},
        {{"--level-code", "Q1-x", "--sample"}, "--level-code plays a level of the game, not of --sample"},
        {{"--host"}, "--host needs phone, desktop or browser"},
        {{"--host=Desktop"}, "--host needs phone, desktop or browser, not 'Desktop'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"quorvantile"};
        // The program name is put in front of the row's words, because the parser passes over the
        // first element.
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        fw::LaunchOptions o;
        // 42 differs from the default of 0 and from every frame count in the table, so any write
        // to the field would show. In the --check-level row "--frames 3" is a good value in
        // itself, yet the options must still hold 42 after the refusal.
        o.frames = 42;
        std::string error;
        EXPECT_FALSE(fw::parseLaunchOptions(int(argv.size()), const_cast<char**>(argv.data()), o, error));
        // The error is compared even if the parse wrongly succeeded, so a failing row shows its
        // text as well.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(o.frames, 42) << "options are left alone on failure";
    }
}
