// The menus as a player runs into them, through scripts played by the built game with its own pictures:
// More pressed again over the more-games page it opened (and home and replay under the page over a lost
// level), a close asked while a page slides away, pulls and glides past the ends of the level list, and
// which worlds a tap on theme selection opens.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flows/ExecutableRun.h"
#include "fw/Store.h"
#include "rules/Rules.h"
#include "rules/Themes.h"
#include "screens/LayerThemeSelect.h"

namespace {

using nlohmann::json;

const std::string kClick = "sound/buttonsnd.mp3";

// Reaching each screen from the launch (the losing one with --level 1: the untouched field crosses the
// fail line at its fifth timed advance, and the overlay has slid into place 3 s later).
const std::string kToExitPage = "back\nwait 0.6\n";
const std::string kToLostLevel =
    "frames " + std::to_string(5 * rules::kAdvanceFrames + 3 * rules::kFramesPerSecond) + "\n";
const std::string kToLevelSelect = "tap 240 415\nwait 1\ntap 240 400\nwait 1.5\n";  // Play, then the page shown
// On theme selection: to the page before and after.
const std::string kSwipeRight = "down 200 400\nframes 1\nmove 260 400\nframes 1\nup 260 400\nwait 0.5\n";
const std::string kSwipeLeft = "down 260 400\nframes 1\nmove 200 400\nframes 1\nup 200 400\nwait 0.5\n";

// Where the screens' buttons are.
struct Point {
    float x, y;
};
const Point kStartMore{414, 333}, kExitMore{240, 40}, kFailedHome{144, 303}, kFailedReplay{321, 303},
    kFailedMore{232, 303};

std::string tapAt(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

// ----- reading a dump

void collect(const json& node, const std::string& type, std::vector<const json*>& out) {
    if (node.value("type", "") == type) out.push_back(&node);
    if (node.contains("children"))
        for (const json& c : node["children"]) collect(c, type, out);
}
std::vector<const json*> nodesOf(const json& dump, const std::string& type) {
    std::vector<const json*> out;
    collect(dump["scene"], type, out);
    return out;
}
bool shows(const json& dump, const std::string& type) { return !nodesOf(dump, type).empty(); }
// The node that makes the screen: the play scene itself, or a plain scene's first child.
std::string screen(const json& dump) {
    const json& scene = dump["scene"];
    if (scene.value("type", "") != "Scene") return scene.value("type", "");
    return scene["children"].empty() ? "" : scene["children"][0].value("type", "");
}

int clicks(const json& dump) {
    int n = 0;
    for (const json& r : dump["audio"]) n += r.value("op", "") == "playEffect" && r.value("file", "") == kClick;
    return n;
}
// Bridge calls of that name (and, when given, that first number argument).
int calls(const json& dump, const std::string& call, int arg = -1) {
    int n = 0;
    for (const json& r : dump["bridge"])
        if (r.value("call", "") == call && (arg < 0 || (!r["args"].empty() && r["args"][0] == arg))) ++n;
    return n;
}

// The level list's offset: the position of the scroll view's container.
float listOffset(const json& dump) {
    const std::vector<const json*> views = nodesOf(dump, "AFEScrollView");
    if (views.empty() || (*views.front())["children"].empty()) return NAN;
    return (*views.front())["children"][0]["y"].get<float>();
}

// The theme the last level select built was for, from its own log lines.
int builtTheme(const json& dump) {
    int theme = 0;
    const std::string prefix = "this->m_biglevelnumber ";
    for (const json& line : dump["log"]) {
        const std::string s = line.get<std::string>();
        if (s.rfind(prefix, 0) == 0) theme = std::stoi(s.substr(prefix.size()));
    }
    return theme;
}

class MenuScripts : public flowtest::ExecutableRun {
protected:
    MenuScripts() : ExecutableRun("qv_menu_scripts") {}

    // Plays the script from the launch (after `args`, e.g. "--level 1") over a store that holds
    // `stored`, and returns the state at its end. `dump NAME` lines in the script write into the test's
    // folder: write them as mark("NAME").
    json play(const std::string& script, const std::map<std::string, int>& stored = {}, const std::string& args = "") {
        std::map<std::string, fw::Store::Value> values;
        for (const auto& [key, i] : stored) values[key].i = i;
        std::filesystem::create_directories(m_dir / "data");
        std::ofstream(m_dir / "data" / "quorvantile.store") << fw::Store::serialize(values);
        const int status =
            run("--headless --data-dir " + path("data") + " " + args + " --dump " + path("end.json"), script);
        EXPECT_EQ(status, 0) << m_stderr;
        return readJson("end.json");
    }
    std::string mark(const std::string& name) const { return "dump " + (m_dir / (name + ".json")).string() + "\n"; }
    json marked(const std::string& name) { return readJson(name + ".json"); }
};

// ----- More pressed again over its page

// The second press comes 40 frames after the first, when the page has long covered the button: it closes
// the page (heard once), opens no entry of the list, and leaves the opener as it was.
TEST_F(MenuScripts, MorePressedAgainClosesThePageItOpened) {
    const struct {
        const char* name;
        std::string args, reach;
        Point more;
        const char* opener;
    } cases[] = {
        {"start screen", "", "", kStartMore, "StartLayer"},
        {"exit page", "", kToExitPage, kExitMore, "LayerExitGame"},
        {"lost level", "--level 1", kToLostLevel, kFailedMore, "LevelFailedLayer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json end = play(
            c.reach + mark("before") + tapAt(c.more) + "frames 39\n" + mark("covered") + tapAt(c.more) + "wait 1\n", {},
            c.args);
        const json before = marked("before");
        ASSERT_TRUE(shows(marked("covered"), "LayerMoreGames"));
        EXPECT_EQ((*nodesOf(marked("covered"), "LayerMoreGames").front())["y"], 0);  // fully up
        EXPECT_FALSE(shows(end, "LayerMoreGames"));
        EXPECT_TRUE(shows(end, c.opener));
        EXPECT_EQ(calls(end, "CPP_showMoreGames"), 0);
        EXPECT_EQ(clicks(end) - clicks(before), 2);
    }
}

// Over a lost level, home and replay work while the page is up (and take the page with the overlay).
TEST_F(MenuScripts, HomeAndReplayWorkUnderTheLostLevelsPage) {
    const struct {
        const char* name;
        Point button;
        const char* screen;
    } cases[] = {{"home", kFailedHome, "StartLayer"}, {"replay", kFailedReplay, "GameScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json end =
            play(kToLostLevel + tapAt(kFailedMore) + "frames 39\n" + tapAt(c.button) + "wait 1.5\n", {}, "--level 1");
        EXPECT_EQ(screen(end), c.screen);
        EXPECT_FALSE(shows(end, "LayerMoreGames"));
        EXPECT_FALSE(shows(end, "LevelFailedLayer"));
        EXPECT_EQ(calls(end, "CPP_showMoreGames"), 0);
        if (std::string(c.screen) == "GameScene") {
            EXPECT_EQ(end["game"]["level"], 1);
            EXPECT_EQ(end["game"]["gameOver"], false);
        }
    }
}

// With a page up only its opener's lifted buttons pass through: a tap on any other button beneath is the
// page's, and once the page is gone the start screen's More is beneath the exit page again.
TEST_F(MenuScripts, NoOtherTouchGetsThroughThePage) {
    {
        SCOPED_TRACE("start screen: Play, How-to, the sound toggle");
        const json end = play(tapAt(kStartMore) + "wait 1\n" + mark("up") +
                              "tap 240 415\nwait 1\ntap 297 273\nwait 1\n"
                              "tap 69 336\nwait 1\n");
        EXPECT_EQ(screen(end), "StartLayer");
        EXPECT_TRUE(shows(end, "LayerMoreGames"));
        EXPECT_EQ(end["store"], marked("up")["store"]);  // the sound flag untouched
    }
    {
        SCOPED_TRACE("exit page: cancel and leave");
        const json end = play(kToExitPage + tapAt(kExitMore) + "wait 1\ntap 395 40\nwait 1\ntap 85 40\nwait 1\n");
        EXPECT_EQ(end["director"]["ended"], false);
        EXPECT_TRUE(shows(end, "LayerExitGame"));
        EXPECT_TRUE(shows(end, "LayerMoreGames"));
    }
    {
        SCOPED_TRACE("start screen's More beneath the exit page once its page is gone");
        const json end = play(tapAt(kStartMore) + "wait 1\n" + tapAt(kStartMore) + "wait 1\n" + kToExitPage +
                              tapAt(kStartMore) + "wait 1\n");
        EXPECT_TRUE(shows(end, "LayerExitGame"));
        EXPECT_FALSE(shows(end, "LayerMoreGames"));
    }
}

// ----- Back while a page slides away

// Back, and Back again 10 frames into the slide-away: the second press is heard (and, for the exit page,
// asks for the banner again), the slide starts again from where the page is, so the page is still there
// 35 frames after the first press and gone a second later, removed once.
TEST_F(MenuScripts, BackDuringASlideAwayClicksAndSlidesItAwayAgain) {
    const struct {
        const char* name;
        std::string args, reach;
        const char* page;     // the page that slides away
        const char* stays;    // what is left when it is gone
        const char* removal;  // the bridge call its removal makes (once), or null
        int removalArg;
    } cases[] = {
        {"start screen's more-games page", "", tapAt(kStartMore) + "wait 1\n", "LayerMoreGames", "StartLayer",
         "CPP_showBanner", -1},
        {"exit page", "", kToExitPage, "LayerExitGame", "StartLayer", nullptr, 0},
        {"exit page's more-games page", "", kToExitPage + tapAt(kExitMore) + "wait 1\n", "LayerMoreGames",
         "LayerExitGame", nullptr, 0},
        {"lost level's more-games page", "--level 1", kToLostLevel + tapAt(kFailedMore) + "wait 1\n", "LayerMoreGames",
         "LevelFailedLayer", "CPP_resetBannerPosition", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json end =
            play(c.reach + mark("before") + "back\nframes 10\nback\nframes 25\n" + mark("restarted") + "wait 1\n", {},
                 c.args);
        const json before = marked("before"), restarted = marked("restarted");
        EXPECT_EQ(clicks(end) - clicks(before), 2);
        ASSERT_TRUE(shows(restarted, c.page));
        EXPECT_FALSE(shows(end, c.page));
        EXPECT_TRUE(shows(end, c.stays));
        if (c.removal) {
            EXPECT_EQ(calls(end, c.removal, c.removalArg) - calls(before, c.removal, c.removalArg), 1);
        }
        if (std::string(c.name) == "exit page") {
            EXPECT_EQ(calls(end, "CPP_showBanner") - calls(before, "CPP_showBanner"), 2);
            EXPECT_EQ(calls(end, "CPP_resetBannerPosition", 2) - calls(before, "CPP_resetBannerPosition", 2), 2);
        }
    }
    // Whatever was closed twice over, the start screen's Back works as before afterwards: the exit page
    // opens and closes.
    const json end =
        play(kToExitPage + "back\nframes 10\nback\nwait 1\nback\nwait 0.6\n" + mark("open") + "back\nwait 1\n");
    EXPECT_TRUE(shows(marked("open"), "LayerExitGame"));
    EXPECT_FALSE(shows(end, "LayerExitGame"));
}

// ----- the ends of the level list

// Pulled 100 points past an end and let go, or flung towards one, the list comes to rest at that end a
// second later: the first button where the screen opens (offset -1715), or the last one above the
// bottom bar (offset 0). The list opens on the highest unlocked level, at -1715 for level 1, at -780
// for level 12 and at 325, past the bottom end, for level 25.
TEST_F(MenuScripts, TheLevelListComesBackToItsEnds) {
    const std::string pullDown = "down 240 400\nframes 1\nmove 240 300\nframes 1\nup 240 300\n";
    const std::string pullUp = "down 240 400\nframes 1\nmove 240 500\nframes 1\nup 240 500\n";
    std::string flingDown = "down 240 600\nframes 1\n", flingUp = "down 240 200\nframes 1\n";
    for (int k = 1; k <= 5; ++k) {
        flingDown += "move 240 " + std::to_string(600 - 30 * k) + "\nframes 1\n";
        flingUp += "move 240 " + std::to_string(200 + 30 * k) + "\nframes 1\n";
    }
    flingDown += "up 240 450\n";
    flingUp += "up 240 350\n";
    const struct {
        const char* name;
        int maxLevel;
        std::string drag;
        float opens, rests;
    } cases[] = {
        {"pulled down at the top", 1, pullDown, -1715, -1715},
        {"pulled up at the bottom", 21, pullUp, -15, 0},
        {"pulled up past the bottom it opened beyond", 25, pullUp, 325, 0},
        {"flung to the top", 12, flingDown, -780, -1715},
        {"flung to the bottom", 12, flingUp, -780, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json end = play(kToLevelSelect + mark("opened") + c.drag + "wait 1\n", {{"maxlevelpop", c.maxLevel}});
        ASSERT_TRUE(shows(marked("opened"), "LevelSelectLayer"));
        EXPECT_EQ(listOffset(marked("opened")), c.opens);
        EXPECT_EQ(listOffset(end), c.rests);
    }
}

// Held past the top, the rows follow the finger; let go, they come straight back (never further out).
TEST_F(MenuScripts, ThePullBackNeverCarriesTheRowsFurtherOut) {
    std::string script =
        kToLevelSelect + "down 240 400\nframes 1\nmove 240 300\nframes 1\n" + mark("held") + "up 240 300\n";
    for (int f = 1; f <= 12; ++f) script += "frames 1\n" + mark("after" + std::to_string(f));
    const json end = play(script, {{"maxlevelpop", 1}});
    EXPECT_EQ(listOffset(marked("held")), -1815);
    float last = -1815;
    for (int f = 1; f <= 12; ++f) {
        const float y = listOffset(marked("after" + std::to_string(f)));
        EXPECT_GE(y, last) << "frame " << f;
        EXPECT_LE(y, -1715) << "frame " << f;
        last = y;
    }
    EXPECT_EQ(listOffset(end), -1715);
}

// ----- the worlds

// With "maxlevelpop" 30, 60 and past the last level, a tap on each of the first three worlds: every world
// whose first level is reached opens through the fade with its own level select, and its back button
// returns to theme selection on that world; a locked world only clicks.
TEST_F(MenuScripts, EveryReachedWorldOpens) {
    const struct {
        int maxLevel;
        int opensOn;  // the page theme selection opens on
        bool opens[3];
    } cases[] = {{30, 2, {true, true, false}},
                 {60, 3, {true, true, true}},
                 {themes::lastLevel() + 1, themes::count(), {true, true, true}}};
    for (const auto& c : cases) {
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(testing::Message() << "maxlevelpop " << c.maxLevel << ", world " << page);
            std::string turn;  // one swipe a page, from the page it opens on
            for (int p = c.opensOn; p > page; --p) turn += kSwipeRight;
            for (int p = c.opensOn; p < page; ++p) turn += kSwipeLeft;
            const json end = play("tap 240 415\nwait 1\n" + turn + mark("before") + "tap 240 400\nframes 30\n" +
                                      mark("fading") + "wait 1\n" + mark("entered") + "tap 60 45\nwait 1.5\n",
                                  {{"maxlevelpop", c.maxLevel}});
            const json before = marked("before"), fading = marked("fading"), entered = marked("entered");
            ASSERT_TRUE(shows(before, "LayerThemeSelect"));
            if (!c.opens[page - 1]) {
                EXPECT_EQ(fading["director"]["transitioning"], false);
                EXPECT_TRUE(shows(entered, "LayerThemeSelect"));
                EXPECT_EQ(clicks(entered) - clicks(before), 1);
                continue;
            }
            EXPECT_EQ(fading["director"]["transitioning"], true);
            ASSERT_TRUE(shows(entered, "LevelSelectLayer"));
            EXPECT_EQ(builtTheme(entered), page);
            // Back on theme selection, the white dot marks the world that was entered.
            ASSERT_TRUE(shows(end, "LayerThemeSelect"));
            bool dotOnPage = false;
            for (const json* s : nodesOf(end, "Sprite"))
                dotOnPage |= s->value("image", "") == "dian1.png" && (*s)["x"] == LayerThemeSelect::dotPosition(page).x;
            EXPECT_TRUE(dotOnPage);
        }
    }
}

}  // namespace
