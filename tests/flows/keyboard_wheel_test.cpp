// The keyboard and the mouse wheel, through scripts played by the built game: Left / Right turn the
// cannon at about 90 degrees a second (a quarter of that with Shift) up to the fire zone's reach, Space
// and Return fire along the cannon under the touch rules, Tab swaps, nothing answers while paused; the
// wheel scrolls the level list and the more-games list through their own glide and pull-back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flows/ExecutableRun.h"
#include "fw/Store.h"

namespace {

using nlohmann::json;

const std::string kToLevelSelect = "tap 240 415\nwait 1\ntap 240 400\nwait 1.5\n";
const std::string kToMoreGames = "tap 414 333\nwait 1\n";

void collect(const json& node, const std::string& type, std::vector<const json*>& out) {
    if (node.value("type", "") == type) out.push_back(&node);
    if (node.contains("children"))
        for (const json& c : node["children"]) collect(c, type, out);
}

// The first scroll view's container offset (y), NAN without one.
float listOffset(const json& dump) {
    std::vector<const json*> views;
    collect(dump["scene"], "AFEScrollView", views);
    if (views.empty() || (*views.front())["children"].empty()) return NAN;
    return (*views.front())["children"][0]["y"].get<float>();
}

class KeyboardWheel : public flowtest::ExecutableRun {
protected:
    KeyboardWheel() : ExecutableRun("qv_keys") {}

    json play(const std::string& script, const std::string& args = "--level 1", int maxLevel = 1) {
        std::map<std::string, fw::Store::Value> values;
        values["maxlevelpop"].i = maxLevel;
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

TEST_F(KeyboardWheel, LeftAndRightTurnTheCannonWhileHeld) {
    const struct {
        const char* name;
        std::string keys;
        float rotation;
    } cases[] = {
        {"right for half a second", "keydown right\nframes 30\nkeyup right\n", 45.f},
        {"left for a second, finer with shift", "keydown shift\nkeydown left\nframes 60\nkeyup left\nkeyup shift\n",
         -22.5f},
        {"left for two seconds stops at the fire zone's reach", "keydown left\nframes 120\nkeyup left\n", -60.f},
        {"both held cancel out", "keydown left\nkeydown right\nframes 30\nkeyup left\nkeyup right\n", 0.f},
        {"a tap of a key turns one frame", "key right\n", 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json end = play("frames 30\n" + c.keys + "frames 10\n");
        EXPECT_NEAR(end["game"]["cannonRotation"].get<float>(), c.rotation, 0.01f);
        EXPECT_EQ(end["game"]["shotCount"], 1) << "turning fires nothing";
    }
}

// Space and Return fire along the cannon as a finger lifted on its line would, the half-second guard
// included; a shot in flight takes no second one.
TEST_F(KeyboardWheel, SpaceAndReturnFireAlongTheCannonUnderTheTouchRules) {
    const json right = play("frames 30\nkeydown right\nframes 20\nkeyup right\nkey space\nframes 1\n");
    const float r = right["game"]["cannonRotation"].get<float>();
    EXPECT_NEAR(r, 30.f, 0.1f);
    EXPECT_EQ(right["game"]["shotCount"], 2);
    EXPECT_TRUE(right["game"]["flying"].get<bool>());
    EXPECT_EQ(right["game"]["advanceState"], 1);
    const double rad = double(r) * M_PI / 180.0;
    EXPECT_NEAR(right["game"]["direction"][0].get<double>(), std::sin(rad), 0.03);
    EXPECT_NEAR(right["game"]["direction"][1].get<double>(), std::cos(rad), 0.03);

    const struct {
        const char* name;
        std::string script;
        int shots;
    } cases[] = {
        {"return fires too", "frames 30\nkey return\nframes 1\n", 2},
        {"a second key while the shot flies does nothing", "frames 30\nkey space\nframes 2\nkey space\nframes 1\n", 2},
        {"within half a second of a tap, refused", "frames 30\ntap 120 190\nframes 10\nkey space\nframes 1\n", 1},
        {"after half a second, it fires", "frames 30\ntap 120 190\nframes 40\nkey space\nframes 1\n", 2},
        {"nothing while the pause panel is up", "frames 30\nback\nwait 0.5\nkey space\nkey left\nframes 5\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.script)["game"]["shotCount"], c.shots);
    }
}

TEST_F(KeyboardWheel, TabSwapsTheBubbles) {
    const json end = play("frames 30\n" + mark("before") + "key tab\nwait 0.5\n");
    const json markedBefore = marked("before");
    const json& before = markedBefore["game"];
    EXPECT_EQ(end["game"]["ready"]["kind"], before["wait"]["kind"]);
    EXPECT_EQ(end["game"]["wait"]["kind"], before["ready"]["kind"]);
    EXPECT_EQ(end["game"]["ready"]["x"], before["ready"]["x"]);
    EXPECT_EQ(end["game"]["ready"]["y"], before["ready"]["y"]);
}

// Down the list a notch at a time, up past the top: the glide goes through the list's own scrolling and
// is pulled back at its end.
TEST_F(KeyboardWheel, TheWheelScrollsTheLevelList) {
    const json down = play(
        kToLevelSelect + mark("opened") + "wheel 240 400 -1\nwait 1\n" + mark("one") + "wheel 240 400 -2\nwait 1\n", "",
        12);
    const float opened = listOffset(marked("opened")), one = listOffset(marked("one")), two = listOffset(down);
    EXPECT_EQ(opened, -780);
    EXPECT_GT(one - opened, 40);
    EXPECT_LT(one - opened, 80);
    EXPECT_GT(two - one, 90);
    EXPECT_LT(two - one, 160);

    const json top = play(kToLevelSelect + "wheel 240 400 5\nwait 1.5\n", "", 1);
    EXPECT_EQ(listOffset(top), -1715) << "past the top it comes back";
}

TEST_F(KeyboardWheel, TheWheelScrollsTheMoreGamesList) {
    const json end = play(kToMoreGames + mark("opened") + "wheel 240 400 -2\nwait 1\n", "");
    const float opened = listOffset(marked("opened"));
    ASSERT_FALSE(std::isnan(opened));
    EXPECT_NE(listOffset(end), opened);
}

}  // namespace
