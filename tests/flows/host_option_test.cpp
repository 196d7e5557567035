// The --host launch option of a headless run: the same game as the phone, the desktop or the browser
// would show it, through a script and the state dump.
#include <functional>

#include "flows/ExecutableRun.h"

namespace {

using flowtest::ExecutableRun;
using nlohmann::json;

class HostOption : public ExecutableRun {
protected:
    HostOption() : ExecutableRun("qv_host_option") {}
    // Every node of the dump's scene, depth first.
    static void forEachNode(const json& node, const std::function<void(const json&)>& fn) {
        fn(node);
        for (const json& c : node.value("children", json::array())) forEachNode(c, fn);
    }
    static bool has(const json& scene, const std::string& key, const std::string& value) {
        bool found = false;
        forEachNode(scene, [&](const json& n) { found = found || n.value(key, "") == value; });
        return found;
    }
    static int calls(const json& dump, const std::string& call) {
        int n = 0;
        for (const json& r : dump["bridge"]) n += r["call"] == call;
        return n;
    }
};

// The Back key on the start screen under each host: the promotion page, the plain confirmation, nothing.
TEST_F(HostOption, BackOnTheStartScreenByHost) {
    struct Case {
        const char* args;
        bool morePage, exitPage, promotion;
    };
    const Case cases[] = {
        {"", true, true, true},
        {"--host phone", true, true, true},
        {"--host desktop", false, true, false},
        {"--host=browser", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(run(std::string("--headless ") + c.args + " --dump " + path("d.json"), "wait 1\nback\nwait 1\n"), 0)
            << m_stderr;
        const json dump = readJson("d.json");
        const json& scene = dump["scene"];
        EXPECT_EQ(has(scene, "image", "bubblemorebtn1.png"), c.morePage);
        EXPECT_EQ(has(scene, "type", "LayerExitGame"), c.exitPage);
        EXPECT_EQ(has(scene, "image", "exit/bgbgbg.jpg"), c.promotion);
        EXPECT_EQ(has(scene, "image", "exit/quitprompt.png"), c.exitPage && !c.promotion);
        EXPECT_EQ(calls(dump, "CPP_showOfferWall"), c.promotion ? 1 : 0);
        EXPECT_EQ(calls(dump, "CPP_showMoreGames"), 0);
    }
}

TEST_F(HostOption, AnUnknownHostIsRefused) {
    EXPECT_EQ(run("--headless --host tablet"), 2);
    EXPECT_NE(m_stderr.find("--host needs phone, desktop or browser, not 'tablet'"), std::string::npos) << m_stderr;
}

}  // namespace
