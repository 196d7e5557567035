// The state dump of the play feedback, through a script played by the built game: `game.aim` holds the
// guide's path and cell while a finger aims and is null otherwise, `game.nextAdvanceIn` counts down the
// timed advance (rules::kAdvanceInterval) in game time and stands still while the game is paused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "flows/ExecutableRun.h"
#include "rules/Rules.h"

namespace {

using nlohmann::json;

class PlayFeedbackDump : public flowtest::ExecutableRun {
protected:
    PlayFeedbackDump() : ExecutableRun("qv_feedback") {}
    json play(const std::string& script) {
        EXPECT_EQ(run("--headless --level 1 --dump " + path("end.json"), script), 0) << m_stderr;
        return readJson("end.json");
    }
    std::string mark(const std::string& name) const { return "dump " + (m_dir / (name + ".json")).string() + "\n"; }
};

TEST_F(PlayFeedbackDump, AimWhileAFingerAimsAndTheAdvanceCountdown) {
    const json end =
        play("frames 59\n" + mark("still") + "down 240 600\nframes 1\nmove 20 260\nframes 1\n" + mark("aiming") +
             "up 20 260\nframes 1\n" + mark("fired") + "back\nwait 1\n" + mark("paused") + "wait 1\n");
    const json still = readJson("still.json")["game"];
    EXPECT_TRUE(still["aim"].is_null());
    // The timer started with the scene, which --level builds during the launch's first frames: about a
    // second of game time is gone after 59 frames.
    EXPECT_NEAR(still["nextAdvanceIn"].get<double>(), rules::kAdvanceInterval - 1.0, 3.0 / 60 + 1e-4);

    const json aiming = readJson("aiming.json")["game"];
    ASSERT_TRUE(aiming["aim"].is_object());
    const json& points = aiming["aim"]["points"];
    ASSERT_EQ(points.size(), 3u);  // from the cannon, off the left wall, to where it stops
    EXPECT_EQ(points[0], json::array({240, 115}));
    EXPECT_LT(points[1][0].get<double>(), 69.0);  // the bounce: the bubble is past the wall there
    EXPECT_EQ(aiming["aim"]["cell"].size(), 2u);
    EXPECT_NEAR(aiming["nextAdvanceIn"].get<double>(), still["nextAdvanceIn"].get<double>() - 2.0 / 60, 1e-4);

    EXPECT_TRUE(readJson("fired.json")["game"]["aim"].is_null());
    // Paused (the Back key opens the pause panel): the countdown stands still.
    const double paused = readJson("paused.json")["game"]["nextAdvanceIn"].get<double>();
    EXPECT_TRUE(readJson("paused.json")["director"]["paused"].get<bool>());
    EXPECT_EQ(end["game"]["nextAdvanceIn"].get<double>(), paused);
}

// The node that shows or hides itself in the scene's tree.
bool shownNode(const json& node, const std::string& type) {
    if (node.value("type", "") == type) return node["visible"].get<bool>();
    if (node.contains("children"))
        for (const json& c : node["children"])
            if (shownNode(c, type)) return true;
    return false;
}

// The warning gives way to the pause panel as it opens and comes back when play resumes.
TEST_F(PlayFeedbackDump, ThePausePanelTakesTheWarningAway) {
    // Two seconds before the first advance the warning shows.
    play("frames " + std::to_string(rules::kAdvanceFrames - 2 * rules::kFramesPerSecond) + "\n" + mark("warning") +
         "back\nwait 1\n" + mark("paused") + "back\nframes 2\n" + mark("resumed"));
    EXPECT_TRUE(shownNode(readJson("warning.json")["scene"], "DescentWarning"));
    const json paused = readJson("paused.json");
    EXPECT_TRUE(paused["director"]["paused"].get<bool>());
    EXPECT_FALSE(shownNode(paused["scene"], "DescentWarning"));
    const json resumed = readJson("resumed.json");
    EXPECT_FALSE(resumed["director"]["paused"].get<bool>());
    EXPECT_TRUE(shownNode(resumed["scene"], "DescentWarning"));
}

}  // namespace
