// The keys, the pad and the window's focus through scripts played by the built game: Return three times
// from the start screen opens the highest open level (the pad's A the same); the ring shows once a key
// is used and goes on the next touch; losing the focus pauses a level being played (its return does not
// resume it) and changes nothing outside a level; the guide stays after a keyboard aim.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/ExecutableRun.h"
#include "fw/Store.h"

namespace {

using nlohmann::json;

// Settles the start screen, then each press with time for the fade that follows it.
const std::string kReturnThrice = "frames 30\nkey return\nwait 1\nkey return\nwait 1.5\nkey return\nwait 0.5\n";

bool contains(const json& node, const std::string& type) {
    if (node.value("type", "") == type) return true;
    if (node.contains("children"))
        for (const json& c : node["children"])
            if (contains(c, type)) return true;
    return false;
}

int count(const json& list, const std::string& op) {
    int n = 0;
    for (const json& r : list) n += r.value("op", "") == op;
    return n;
}

class FocusKeysScript : public flowtest::ExecutableRun {
protected:
    FocusKeysScript() : ExecutableRun("qv_focus_keys") {}

    json play(const std::string& script, const std::string& args = "", int maxLevel = 0) {
        std::filesystem::remove_all(m_dir / "data");  // each run from its own store
        std::filesystem::create_directories(m_dir / "data");
        if (maxLevel > 0) {
            std::map<std::string, fw::Store::Value> values;
            values["maxlevelpop"].i = maxLevel;
            std::ofstream(m_dir / "data" / "quorvantile.store") << fw::Store::serialize(values);
        }
        const int status =
            run("--headless --data-dir " + path("data") + " " + args + " --dump " + path("end.json"), script);
        EXPECT_EQ(status, 0) << m_stderr;
        return readJson("end.json");
    }
    std::string mark(const std::string& name) const { return "dump " + (m_dir / (name + ".json")).string() + "\n"; }
    json marked(const std::string& name) { return readJson(name + ".json"); }
};

// Return on Play, on the world in view, on the highest open level: from a fresh store level 1, with 30
// levels reached level 30 (the second world is in view). The pad's A does the same.
TEST_F(FocusKeysScript, ReturnThreeTimesOpensTheHighestOpenLevel) {
    const struct {
        int maxLevel;
        const char* press;
        int level;
    } cases[] = {{0, "key return", 1}, {30, "key return", 30}, {0, "button a", 1}, {30, "button a", 30}};
    for (const auto& c : cases) {
        std::string script = kReturnThrice;
        for (size_t at = 0; (at = script.find("key return", at)) != std::string::npos; at += std::strlen(c.press))
            script.replace(at, 10, c.press);
        const json end = play(script, "", c.maxLevel);
        ASSERT_TRUE(end.contains("game")) << c.press << " with " << c.maxLevel << ": " << end["scene"]["type"];
        EXPECT_EQ(end["game"]["level"], c.level) << c.press << " with " << c.maxLevel;
        EXPECT_FALSE(end.contains("focus")) << "a level played by the keys has no focused button";
    }
}

// On the level list Up and Down move one level and keep the focused row on the screen, the list
// scrolling under it (25 levels open: the list opens on level 25, Up 20 times reaches level 5).
TEST_F(FocusKeysScript, UpAndDownKeepTheFocusedLevelOnTheScreen) {
    std::string script = "frames 30\nkey return\nwait 1\nkey return\nwait 1.5\n";
    for (int i = 0; i < 20; ++i) script += "key up\nframes 20\n";
    script += "wait 0.5\n" + mark("up");
    for (int i = 0; i < 20; ++i) script += "key down\nframes 20\n";
    script += "wait 0.5\n" + mark("down") + "key return\nwait 0.5\n";
    const json end = play(script, "", 25);
    for (const char* name : {"up", "down"}) {
        const json focus = marked(name)["focus"];
        ASSERT_TRUE(focus.is_object()) << name;
        EXPECT_GE(focus["y"].get<float>(), 60.f) << name << ": above the Back button's strip";
        EXPECT_LE(focus["y"].get<float>() + focus["height"].get<float>(), 700.f) << name << ": below the title";
    }
    ASSERT_TRUE(end.contains("game"));
    EXPECT_EQ(end["game"]["level"], 25) << "20 up and 20 down: back on the highest open level";
}

// The ring: not before any key, at once after one, gone on the next touch, back on the next key.
TEST_F(FocusKeysScript, TheRingShowsOnceAKeyIsUsedAndGoesOnATouch) {
    play("frames 30\n" + mark("fresh") + "key tab\n" + mark("tabbed") + "tap 10 790\nframes 1\n" + mark("touched") +
         "key down\nframes 1\n" + mark("again"));
    const json fresh = marked("fresh"), tabbed = marked("tabbed"), touched = marked("touched"), again = marked("again");
    ASSERT_TRUE(fresh.contains("focus"));
    EXPECT_EQ(fresh["focus"]["image"], "bubbleplaybtn1.png") << "Play holds the focus from the start";
    EXPECT_FALSE(fresh["focus"]["ring"]);
    EXPECT_TRUE(tabbed["focus"]["ring"]);
    EXPECT_NE(tabbed["focus"]["image"], "bubbleplaybtn1.png") << "Tab stepped on";
    EXPECT_FALSE(touched["focus"]["ring"]);
    EXPECT_TRUE(again["focus"]["ring"]);
}

// In a level being played the lost focus opens the pause panel as the Back key does (one click); a
// second loss and the focus's return change nothing; Continue (focused, by Return) resumes. Outside a
// level, and with the panel already up, nothing changes.
TEST_F(FocusKeysScript, LosingTheFocusPausesALevelBeingPlayedOnly) {
    const json inPlay = play("frames 30\nblur\nwait 1\n" + mark("paused") + "focus\nblur\nfocus\nwait 1\n" +
                                 mark("back") + "key return\nwait 1\n",
                             "--level 1");
    const json paused = marked("paused"), back = marked("back");
    EXPECT_TRUE(paused["director"]["paused"]);
    EXPECT_TRUE(contains(paused["scene"], "PauseLayer"));
    EXPECT_EQ(count(paused["audio"], "pauseMusic"), 1);
    EXPECT_EQ(paused["focus"]["image"], "continuebtn1.png");
    EXPECT_TRUE(back["director"]["paused"]) << "the focus's return does not resume";
    EXPECT_TRUE(contains(back["scene"], "PauseLayer"));
    EXPECT_FALSE(inPlay["director"]["paused"]) << "Continue resumes";
    EXPECT_FALSE(contains(inPlay["scene"], "PauseLayer"));

    for (const char* where : {"", "--level 1"}) {
        // The start screen; or a level already paused by its own button.
        const std::string before = *where ? "frames 40\ntap 385 676\nwait 1\n" : "frames 30\n";
        play(before + mark("before") + "blur\nwait 1\nfocus\nwait 1\n" + mark("after"), where);
        json a = marked("before"), b = marked("after");
        EXPECT_EQ(a["director"]["paused"], b["director"]["paused"]) << where;
        EXPECT_EQ(count(a["audio"], "playEffect"), count(b["audio"], "playEffect")) << where << ": no click";
        EXPECT_EQ(a["scene"]["children"].size(), b["scene"]["children"].size()) << where;
    }
}

// After Left turns the cannon the guide stays when the key comes up, for 3 s without another key.
TEST_F(FocusKeysScript, TheGuideStaysAfterAKeyboardAim) {
    play("wait 1\nkeydown left\nframes 20\nkeyup left\nframes 2\n" + mark("aimed") + "wait 2.5\n" + mark("later") +
             "wait 0.6\n" + mark("gone"),
         "--level 1");
    EXPECT_FALSE(marked("aimed")["game"]["aim"].is_null());
    EXPECT_FALSE(marked("later")["game"]["aim"].is_null());
    EXPECT_TRUE(marked("gone")["game"]["aim"].is_null());
}

// The fullscreen key through the built game: on the desktop the window switches and the store keeps it
// (twice: off again); where there is no window of its own nothing is stored.
TEST_F(FocusKeysScript, TheFullscreenKeyIsKeptInTheStore) {
    const struct {
        const char* host;
        int presses;
        const char* stored;  // the store's "fullscreen", or "" for none
    } cases[] = {{"desktop", 1, "true"}, {"desktop", 2, "false"}, {"phone", 1, ""}, {"browser", 1, ""}};
    for (const auto& c : cases) {
        std::string script = "frames 10\n";
        for (int i = 0; i < c.presses; ++i) script += "fullscreen\nframes 2\n";
        const json end = play(script, std::string("--host ") + c.host);
        const json& stored = end["store"];
        if (*c.stored == '\0') {
            EXPECT_FALSE(stored.contains("fullscreen")) << c.host;
        } else {
            ASSERT_TRUE(stored.contains("fullscreen")) << c.host << " " << c.presses;
            EXPECT_EQ(stored["fullscreen"].dump(), c.stored) << c.host << " " << c.presses;
        }
    }
}

}  // namespace
