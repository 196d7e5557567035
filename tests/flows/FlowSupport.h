// The fixture of the flow tests: a headless platform with recording audio and host bridge (the play
// tests' fixture), blank sprite frames for every picture the screens name, blank image files for the
// pictures loaded as files of their own, the game's application object, and helpers that drive frames
// through the event queue and name the screen that is showing.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Layer.h"
#include "fw/Texture.h"
#include "fw/automation/Screenshot.h"
#include "game/GameTestSupport.h"
#include "screens/GameScene.h"
#include "shell/AppDelegate.h"

namespace flowtest {

// Frames of the sheets the start screen loads, with sizes near the real pictures' (menus hit-test by
// the size of their pictures).
inline void addScreenFrames() {
    struct F {
        const char* name;
        float w, h;
    };
    static const F frames[] = {
        {"bubblewelcomebg.png", 480, 800},
        {"bubbletitle.png", 400, 200},
        {"bubbleplaybtn1.png", 200, 90},
        {"bubbleplaybtn2.png", 200, 90},
        {"bubblehowtobtn1.png", 110, 60},
        {"bubblehowtobtn2.png", 110, 60},
        {"bubblemorebtn1.png", 80, 80},
        {"bubblemorebtn2.png", 80, 80},
        {"bubblemusicon.png", 70, 70},
        {"bubblemusicoff.png", 70, 70},
        {"bubblesoundon.png", 70, 70},
        {"bubblesoundoff.png", 70, 70},
        {"bubblehowtoplay.png", 420, 480},
        {"bubblebackbtn1.png", 100, 60},
        {"bubblebackbtn2.png", 100, 60},
        {"selectmap.png", 480, 800},
        {"selectmaptitle.png", 300, 80},
        {"selectmap1.png", 300, 300},
        {"selectmap2.png", 300, 300},
        {"selectmap3.png", 300, 300},
        {"selectmap2_lock.png", 80, 80},
        {"selectmap3_lock.png", 80, 80},
        {"dian1.png", 14, 14},
        {"dian2.png", 14, 14},
        {"selectlevelbg.png", 480, 120},
        {"lan.png", 480, 60},
        {"bangzi.png", 420, 80},
        {"bangzi_lock.png", 420, 80},
        {"lock.png", 40, 50},
        {"starstar.png", 30, 30},
        {"gameoverbg.png", 400, 420},
        {"completed.png", 300, 80},
        {"failure.png", 300, 80},
        {"gameoverlevel.png", 80, 30},
        {"gameoverscore.png", 80, 30},
        {"homebtn1.png", 76, 76},
        {"homebtn2.png", 76, 76},
        {"returnbtn1.png", 76, 76},
        {"returnbtn2.png", 76, 76},
        {"continuebtn1.png", 76, 76},
        {"continuebtn2.png", 76, 76},
        {"morebtn1.png", 76, 76},
        {"morebtn2.png", 76, 76},
        {"bigstar.png", 90, 90},
        {"pausebg.png", 400, 320},
        {"pause.png", 200, 60},
        // the level-complete panel's star slots and its line of shots
        {"bigstar_empty.png", 90, 90},
        {"lcshots.png", 100, 24},
        {"lcstars3.png", 70, 24},
        {"lcstars2.png", 52, 24},
        // the fail panel's reason, the gear buttons and the settings panel
        {"failreason.png", 300, 24},
        {"bubblesettingsbtn1.png", 72, 72},
        {"bubblesettingsbtn2.png", 72, 72},
        {"pausesettings1.png", 180, 56},
        {"pausesettings2.png", 180, 56},
        {"settingsbg.png", 430, 540},
        {"settings.png", 200, 50},
        {"setmusic.png", 80, 24},
        {"seteffects.png", 80, 24},
        {"setfullscreen.png", 120, 24},
        {"setcalm.png", 140, 24},
        {"setcalmnote.png", 200, 16},
        {"setminus1.png", 56, 56},
        {"setminus2.png", 56, 56},
        {"setplus1.png", 56, 56},
        {"setplus2.png", 56, 56},
        {"setdone1.png", 170, 66},
        {"setdone2.png", 170, 66},
        {"setswitchon.png", 96, 48},
        {"setswitchoff.png", 96, 48},
        // the page of the player's levels on theme selection (with it the sheet counts as loaded)
        {"ml_page.png", 350, 380},
    };
    for (const F& f : frames) gametest::addBlankFrame(f.name, f.w, f.h);
    for (int i = 0; i <= 10; ++i) gametest::addBlankFrame("setbar" + std::to_string(i) + ".png", 212, 40);
    gametest::addPlayFrames();
}

// A folder of blank pictures for the images loaded as files of their own, made once per test program.
inline const std::string& blankResourceRoot() {
    static const std::string root = [] {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("qv-flow-resources-" + std::to_string(::getpid()));
        fs::create_directories(dir / "exit");
        struct F {
            std::string name;
            int w, h;
        };
        std::vector<F> files = {
            {"dowawq.png", 1, 1200},
            {"exit/bgbg.png", 480, 800},
            {"exit/promptbg.png", 400, 600},
            {"exit/exittitle.png", 300, 40},
            {"exit/bgbgbg.jpg", 300, 200},
            {"exit/exitcancelbtn1.png", 120, 60},
            {"exit/exitcancelbtn2.png", 120, 60},
            {"exit/exitgamebtn1.png", 120, 60},
            {"exit/exitgamebtn2.png", 120, 60},
            {"exit/exitmorebtn1.png", 120, 60},
            {"exit/exitmorebtn2.png", 120, 60},
            {"exit/topmenubg.png", 720, 120},
            {"exit/closebtn1.png", 80, 80},
            {"exit/closebtn2.png", 80, 80},
            {"exit/moregamesbtn1.png", 700, 110},
            {"exit/moregamesbtn2.png", 700, 110},
            {"exit/buttonbg.png", 720, 100},
            {"exit/quitprompt.png", 440, 300},
            {"exit/exitquitbtn1.png", 148, 66},
            {"exit/exitquitbtn2.png", 148, 66},
        };
        for (int k = 1; k <= 10; ++k) {
            files.push_back({"exit/icon" + std::to_string(k) + ".png", 90, 90});
            files.push_back({"exit/desc" + std::to_string(k) + ".png", 400, 90});
        }
        for (const F& f : files) {
            fw::render::Image image;
            image.width = f.w;
            image.height = f.h;
            image.rgba.assign(size_t(f.w) * size_t(f.h) * 4, 200);
            fw::automation::writePng(image, (dir / f.name).string());
        }
        // Removed when the test program ends.
        static struct Cleanup {
            fs::path dir;
            ~Cleanup() {
                std::error_code ec;
                fs::remove_all(dir, ec);
            }
        } cleanup{dir};
        return dir.string();
    }();
    return root;
}

class FlowTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        fw::setResourceRoot(blankResourceRoot());
        fw::TextureCache::instance().removeAll();
        addScreenFrames();
    }
    void TearDown() override {
        fw::Director::instance().reset();
        m_app.reset();
        fw::TextureCache::instance().removeAll();
        gametest::GameTest::TearDown();
    }

    // Launches the application (the start screen is the first scene) and runs its first frame.
    void launch() {
        m_app = std::make_unique<AppDelegate>();
        ASSERT_TRUE(m_app->run());
        frames(1);
    }

    // Values written to the store before launch (the settings singleton reads them on first use).
    static void storeInt(const std::string& key, int value) {
        store().setInt(key, value);
        store().flush();
    }

    // Shows a scene at once (after launch), as if the player had walked there, and runs one frame.
    static void show(fw::Node* scene) {
        ASSERT_TRUE(scene);
        director().replaceScene(scene);
        frames(1);
    }

    // The node that makes the screen: the play scene itself, or a scene's first child.
    static fw::Node* screenNode() {
        fw::Node* s = director().getRunningScene();
        if (!s) return nullptr;
        if (s->typeName() == "Scene") return s->getChildren().empty() ? nullptr : s->getChildren().front();
        return s;
    }
    static std::string screen() {
        const fw::Node* n = screenNode();
        return n ? n->typeName() : "";
    }
    template <class T>
    static T* screenAs() {
        return dynamic_cast<T*>(screenNode());
    }

    // Runs frames while a scene change is under way; returns how many ran (counting the frame the
    // change began in, when `includeCurrent`).
    static int finishTransition(int limit = 600) {
        int n = 0;
        while (director().isTransitioning() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    static void down(float x, float y) { push(fw::InputEvent::Type::TouchDown, x, y); }
    static void move(float x, float y) { push(fw::InputEvent::Type::TouchMove, x, y); }
    static void up(float x, float y) { push(fw::InputEvent::Type::TouchUp, x, y); }
    // A tap whose up has been handled.
    static void tapNow(float x, float y) {
        tap(x, y);
        frames(1);
    }
    static void backNow() {
        backKey();
        frames(1);
    }
    static void seconds(double s) { frames(int(s * 60 + 0.5)); }

    // One press by the keys or the pad, by its word: a key's script name (return, escape, left, ...),
    // shift+tab, or pad:NAME for a pad button; it goes down for a frame and comes up, then any scene
    // change finishes and a page or panel has time to settle.
    static void pressWord(const std::string& word) {
        using Type = fw::InputEvent::Type;
        fw::InputEvent e;
        const bool pad = word.rfind("pad:", 0) == 0;
        if (pad) {
            ASSERT_TRUE(fw::padButtonFromName(word.substr(4), e.button)) << word;
        } else if (word == "shift+tab") {
            e.key = fw::Key::Shift;
            e.type = Type::KeyDown;
            fw::eventQueue().push(e);
            e.key = fw::Key::Tab;
        } else {
            ASSERT_TRUE(fw::keyFromName(word, e.key)) << word;
        }
        e.type = pad ? Type::ButtonDown : Type::KeyDown;
        fw::eventQueue().push(e);
        frames(1);
        e.type = pad ? Type::ButtonUp : Type::KeyUp;
        fw::eventQueue().push(e);
        if (word == "shift+tab") {
            e.key = fw::Key::Shift;
            fw::eventQueue().push(e);
        }
        frames(1);
        finishTransition();
        frames(45);  // a page slides, a panel springs
    }
    // Words as above, separated by spaces, one after another.
    static void pressWords(const std::string& words) {
        size_t at = 0;
        while (at < words.size()) {
            const size_t end = std::min(words.find(' ', at), words.size());
            if (end > at) pressWord(words.substr(at, end - at));
            at = end + 1;
        }
    }

    int bridgeCount(const std::string& call) {
        int n = 0;
        for (const auto& r : bridge().records()) n += r.call == call;
        return n;
    }
    int audioCount(const std::string& op) {
        int n = 0;
        for (const auto& r : audio().records()) n += r.op == op;
        return n;
    }
    int clicks() { return effectCount("sound/buttonsnd.mp3"); }

    std::unique_ptr<AppDelegate> m_app;
};

// The pause panel springs to 0.9 about the screen's centre: where a panel point shows once it is up.
inline fw::Vec2 panelPoint(float x, float y) { return fw::Vec2(240 + (x - 240) * 0.9f, 400 + (y - 400) * 0.9f); }

}  // namespace flowtest
