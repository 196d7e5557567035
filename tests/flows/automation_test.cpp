// The built executable driven by scripts, as tests and tools use it: the sample scene, the state dump,
// the store across runs, the exit statuses and the screenshot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "flows/ExecutableRun.h"
#include "fw/Ref.h"
#include "fw/Texture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using flowtest::quote;
using flowtest::readFile;

class Automation : public flowtest::ExecutableRun {
protected:
    Automation() : ExecutableRun("qv_automation") {}
    json dump(const std::string& name = "dump.json") { return readJson(name); }
};

// The records of an audio or bridge list whose field `key` equals `value`.
std::vector<json> where(const json& list, const std::string& key, const std::string& value) {
    std::vector<json> out;
    for (const json& r : list)
        if (r.value(key, "") == value) out.push_back(r);
    return out;
}

}  // namespace

TEST_F(Automation, SampleSessionIsScriptedAndDumped) {
    std::string script =
        "# two taps on the button, then a touch that slides off it\n"
        "frames 10\n"
        "tap 240 400\n"
        "wait 0.5   # 30 frames\n"
        "tap 200 380\n"
        "frames 5\n"
        "down 240 400\n"
        "move 20 20\n"
        "up 20 20\n"
        "frames 5\n"
        "dump " +
        (m_dir / "middle.json").string() +
        "\n"
        "background\nframes 3\nforeground\nframes 3\n";
    ASSERT_EQ(run("--headless --sample --data-dir " + path("data") + " --frames 7 --dump " + path("dump.json"), script),
              0)
        << m_stderr;
    json mid = dump("middle.json");
    json end = dump("dump.json");
    EXPECT_EQ(mid["frame"], 10 + 1 + 30 + 1 + 5 + 5);
    EXPECT_EQ(end["frame"], 52 + 3 + 3 + 7);
    EXPECT_DOUBLE_EQ(end["time"].get<double>(), 65.0 / 60.0);
    EXPECT_EQ(end["director"]["ended"], false);

    // Two taps counted; the slide off the button activated nothing.
    EXPECT_EQ(end["sample"]["taps"], 2);
    EXPECT_EQ(end["store"]["sampleTaps"], 2);
    std::vector<json> effects = where(end["audio"], "op", "playEffect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]["file"], "sample/click.wav");
    // A tap's up is handled at the start of the frame after its down.
    EXPECT_EQ(effects[0]["frame"], 11);
    EXPECT_EQ(effects[1]["frame"], 42);
    ASSERT_EQ(end["bridge"].size(), 2u);
    EXPECT_EQ(end["bridge"][1], json::parse(R"({"frame": 42, "call": "CPP_sampleTapped", "args": [2]})"));
    EXPECT_EQ(end["audio"][0],
              json::parse(R"({"frame": 0, "op": "playMusic", "file": "sample/music.ogg", "loop": true})"));
    ASSERT_EQ(where(end["audio"], "op", "pauseMusic").size(), 1u);
    ASSERT_EQ(where(end["audio"], "op", "resumeMusic").size(), 1u);
    EXPECT_EQ(where(end["audio"], "op", "pauseMusic")[0]["frame"], 52);

    // The node tree: the scene, the sample layer, its background, ball and menu.
    const json& scene = end["scene"];
    EXPECT_EQ(scene["type"], "Scene");
    ASSERT_EQ(scene["children"].size(), 1u);
    const json& layer = scene["children"][0];
    EXPECT_EQ(layer["type"], "SampleLayer");
    ASSERT_EQ(layer["children"].size(), 3u);
    EXPECT_EQ(layer["children"][0]["image"], "sample/background");
    EXPECT_EQ(layer["children"][0]["z"], -1);
    const json& ball = layer["children"][1];
    EXPECT_EQ(ball["image"], "sample/ball");
    EXPECT_EQ(ball["tag"], 2);
    EXPECT_EQ(layer["children"][2]["type"], "Menu");
    // The ball moves 360 points in 2 s out and back; it is never at rest between the ends.
    EXPECT_GT(ball["x"].get<double>(), 60.0);
    EXPECT_LT(ball["x"].get<double>(), 420.0);
    EXPECT_NE(mid["scene"]["children"][0]["children"][1]["x"], ball["x"]);

    bool logged = false;
    for (const json& line : end["log"])
        logged |= line.get<std::string>().find("sample: button tapped (2)") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Automation, StorePersistsInTheDataFolderAndTheClockStartIsKept) {
    ASSERT_EQ(run("--headless --sample --data-dir " + path("data") + " --dump " + path("one.json"),
                  "tap 240 400\nframes 2\n"),
              0)
        << m_stderr;
    EXPECT_TRUE(fs::exists(m_dir / "data" / "quorvantile.store"));
    ASSERT_EQ(run("--headless --sample --data-dir " + path("data") + " --dump " + path("two.json"),
                  "tap 240 400\nframes 2\n"),
              0)
        << m_stderr;
    EXPECT_EQ(dump("two.json")["store"]["sampleTaps"], 2);
    // Without --data-dir a fresh folder is used every time.
    ASSERT_EQ(run("--headless --sample --dump " + path("three.json"), "tap 240 400\nframes 2\n"), 0) << m_stderr;
    EXPECT_EQ(dump("three.json")["store"]["sampleTaps"], 1);
    EXPECT_DOUBLE_EQ(dump("three.json")["sample"]["wallClock"].get<double>(), 1700000000.0 + 3.0 / 60.0);
    ASSERT_EQ(run("--headless --sample --clock-start 1000 --frames 60 --dump " + path("four.json")), 0) << m_stderr;
    EXPECT_DOUBLE_EQ(dump("four.json")["sample"]["wallClock"].get<double>(), 1001.0);
}

TEST_F(Automation, BackEndsTheRunButLaterDumpsAreStillWritten) {
    std::string script =
        "frames 5\nback\nframes 10\ndump " + (m_dir / "after.json").string() + "\ntap 240 400\nframes 100\n";
    ASSERT_EQ(run("--headless --sample --frames 50 --dump -", script), 0) << m_stderr;
    json after = dump("after.json");
    json end = json::parse(m_stdout, nullptr, false);
    ASSERT_FALSE(end.is_discarded()) << m_stdout.substr(0, 300);
    EXPECT_EQ(after["director"]["ended"], true);
    // The frame that handled the Back key was the last one run.
    EXPECT_EQ(after["frame"], 6);
    EXPECT_EQ(end["frame"], 6);
    EXPECT_EQ(end["sample"]["taps"], 0);
    EXPECT_EQ(where(end["audio"], "op", "stopMusic").size(), 1u);
}

TEST_F(Automation, BadScriptLineExitsWithTwoBeforeAnythingRuns) {
    std::string script = "frames 5\ndump " + (m_dir / "early.json").string() + "\ntap 1 2\n\n\n# fine so far\njump 3\n";
    EXPECT_EQ(run("--headless --sample --dump " + path("dump.json"), script), 2);
    EXPECT_NE(m_stderr.find("script line 7: unknown command 'jump'"), std::string::npos) << m_stderr;
    EXPECT_FALSE(fs::exists(m_dir / "early.json"));
    EXPECT_FALSE(fs::exists(m_dir / "dump.json"));
}

TEST_F(Automation, CommandLineStatuses) {
    struct Case {
        std::string args;
        int status;
        std::string out, err;
    } cases[] = {
        {"--headless --frames lots", 2, "", "--frames needs a number of frames"},
        {"--headless --warp", 2, "", "unknown option '--warp'"},
        {"--headless --script " + (m_dir / "missing.txt").string(), 2, "", "cannot read script"},
        {"--version", 0, "quorvantile ", ""},
        {"--help", 0, "--script FILE|-", ""},
        {"--headless --sample --dump " + (m_dir / "no" / "such" / "d.json").string(), 1, "", "d.json"},
    };
    for (const Case& c : cases) {
        int status = run(c.args);
        if (c.status >= 0) {
            EXPECT_EQ(status, c.status) << c.args << "\n" << m_stderr;
        }
        if (!c.out.empty()) {
            EXPECT_NE(m_stdout.find(c.out), std::string::npos) << c.args << "\n" << m_stdout;
        }
        if (!c.err.empty()) {
            EXPECT_NE(m_stderr.find(c.err), std::string::npos) << c.args << "\n" << m_stderr;
        }
    }
}

#ifndef QV_HAVE_AUTOPLAY
TEST_F(Automation, AutoplayIsRefusedWhenNotBuiltIn) {
    EXPECT_EQ(run("--headless --autoplay 1-3 --report " + path("report.json")), 2);
    EXPECT_NE(m_stderr.find("autoplay not available in this build"), std::string::npos) << m_stderr;
    EXPECT_FALSE(fs::exists(m_dir / "report.json"));
}
#endif

TEST_F(Automation, ScreenshotShowsTheLastFrame) {
    ASSERT_EQ(run("--headless --sample --frames 2 --screenshot " + path("shot.png"), "down 240 400\nframes 1\n"), 0)
        << m_stderr;
    std::string bytes = readFile(m_dir / "shot.png");
    ASSERT_FALSE(bytes.empty());
    fw::Texture* shot = fw::Texture::createFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), "shot.png");
    ASSERT_NE(shot, nullptr);
    shot->retain();
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 800);
    auto at = [&](int x, int yDesign) {
        const uint8_t* p = &shot->pixels()[(size_t(800 - 1 - yDesign) * 480 + size_t(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The button is pressed (the finger is still down): its darker face.
    EXPECT_EQ(at(240, 400), (std::vector<int>{160, 160, 160}));
    // The background is the blue gradient, never black.
    std::vector<int> bg = at(20, 100);
    EXPECT_GT(bg[2], 60);
    EXPECT_LT(bg[0], bg[2]);
    shot->release();
}

// The sharp pictures change pixels only: the same session with --hd plays and dumps the same game (every
// node where it was, sizes in design points), and its screenshot has twice the pixels.
TEST_F(Automation, TheSharpSetPlaysTheSameSession) {
    const std::string script =
        "wait 1\ntap 240 415\nwait 1\ntap 240 400\nwait 1\ntap 240 525\nwait 1.5\n"
        "tap 200 600\nwait 2\n";
    ASSERT_EQ(run("--headless --dump " + path("ordinary.json"), script), 0) << m_stderr;
    ASSERT_EQ(run("--headless --hd --dump " + path("sharp.json") + " --screenshot " + path("sharp.png"), script), 0)
        << m_stderr;
    const json ordinary = dump("ordinary.json"), sharp = dump("sharp.json");
    ASSERT_TRUE(ordinary.contains("game")) << "the script should reach level 1";
    for (const char* block : {"scene", "game", "store", "audio", "frame"})
        EXPECT_EQ(sharp[block], ordinary[block]) << block << " differs with --hd";
    const std::string bytes = readFile(m_dir / "sharp.png");
    fw::Texture* shot = fw::Texture::createFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), "sharp.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 960);
    EXPECT_EQ(shot->height(), 1600);
}

// A store the game cannot read is played from memory and never written over; the run says so and does
// not pass for a good one.
TEST_F(Automation, AStoreThatCannotBeReadIsKeptAndTheRunFails) {
    fs::create_directories(m_dir / "data" / "quorvantile.store" / "inside");
    EXPECT_EQ(run("--headless --frames 30 --data-dir " + path("data") + " --dump " + path("dump.json")), 1);
    EXPECT_NE(m_stderr.find("progress cannot be saved"), std::string::npos) << m_stderr;
    EXPECT_NE(m_stderr.find((m_dir / "data" / "quorvantile.store").string()), std::string::npos) << m_stderr;
    EXPECT_TRUE(fs::is_directory(m_dir / "data" / "quorvantile.store" / "inside"));
    json d = dump();
    EXPECT_EQ(d["store"].value("maxlevelpop", 0), 1);  // the run itself played on
}

// Only a regular file of a sane size is read as a script: a folder, a device, a FIFO or a huge file stop
// the run at once with status 2 and a message naming it.
TEST_F(Automation, ScriptsMustBeRegularFilesOfASaneSize) {
    fs::create_directories(m_dir / "folder");
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0644), 0);
    {
        std::ofstream big(m_dir / "big.txt", std::ios::binary);
        const std::string line = "frames 1\n";
        for (size_t n = 0; n <= (16u << 20) / line.size(); ++n) big << line;
    }
    const std::pair<std::string, std::string> cases[] = {
        {(m_dir / "folder").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {(m_dir / "fifo").string(), "not a regular file"},
        {(m_dir / "big.txt").string(), "larger than 16 MiB"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run("--headless --script " + quote(script) + " --dump " + path("dump.json")), 2);
        EXPECT_NE(m_stderr.find(message), std::string::npos) << m_stderr;
        EXPECT_NE(m_stderr.find(script), std::string::npos) << m_stderr;
        EXPECT_FALSE(fs::exists(m_dir / "dump.json"));
    }
}
