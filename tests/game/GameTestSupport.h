// A small fixture for the game's tests: a fresh headless platform (virtual clock, recording audio and
// host bridge, a store in a temporary folder), the settings singleton forgotten, blank sprite frames for
// every picture the play scene and the number widgets name, and helpers to run frames and touch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Sprite.h"
#include "fw/Store.h"
#include "fw/Texture.h"
#include "fw/automation/Recording.h"
#include "fw/headless/HeadlessPlatform.h"
#include "rules/AFEUserDefaultManager.h"

namespace gametest {

// Registers a blank frame of the given size under `name`, unless the cache has one already.
inline void addBlankFrame(const std::string& name, float w, float h) {
    fw::SpriteFrameCache& cache = fw::SpriteFrameCache::instance();
    if (cache.getSpriteFrame(name)) return;
    static fw::Texture* texture = [] {
        fw::Texture* t = fw::Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255), "blank");
        t->retain();  // kept for the whole test program
        return t;
    }();
    fw::SpriteFrame* f =
        fw::SpriteFrame::create(texture, fw::Rect(0, 0, 2, 2), false, fw::Vec2(0, 0), fw::Size(w, h), name);
    cache.addSpriteFrame(f, name);
}

// How many of the node's children carry the tag.
inline int childrenTagged(const fw::Node* parent, int tag) {
    int n = 0;
    for (const fw::Node* c : parent->getChildren()) n += c->getTag() == tag;
    return n;
}

// Every frame the play scene, the cannon and the number widgets name (one bubble kind may be left out).
inline void addPlayFrames(int missingKind = -1) {
    for (int k = 0; k <= 6; ++k)
        if (k != missingKind) addBlankFrame("bubble_" + std::to_string(k) + ".png", 46, 46);
    for (int t = 1; t <= 3; ++t) addBlankFrame("spritebg" + std::to_string(t) + ".png", 480, 800);
    addBlankFrame("gameplayk.png", 480, 800);
    addBlankFrame("scorebg2.png", 480, 66);
    addBlankFrame("lv.png", 40, 30);
    addBlankFrame("cannon.png", 60, 120);
    for (int i = 1; i <= 8; ++i) addBlankFrame("shooter" + std::to_string(i) + ".png", 60, 120);
    addBlankFrame("zaw.png", 480, 400);
    addBlankFrame("pausebtn1.png", 60, 60);  // the control bar's pause button
    addBlankFrame("pausebtn2.png", 60, 60);
    // The play feedback: the aiming guide, the descent warning, the floating points.
    addBlankFrame("aimdot.png", 10, 10);
    addBlankFrame("aimring.png", 48, 48);
    for (int i = 0; i <= 12; ++i) addBlankFrame("warnring" + std::to_string(i) + ".png", 44, 44);
    addBlankFrame("hurry.png", 300, 58);  // the HURRY banner and the control bar's drop meter
    addBlankFrame("dropmeterbg.png", 76, 22);
    addBlankFrame("dropmeterfill.png", 46, 10);
    addBlankFrame("ptsplus.png", 20, 30);
    addBlankFrame("combo.png", 90, 30);
    for (int d = 0; d <= 9; ++d) addBlankFrame("pts" + std::to_string(d) + ".png", 20, 30);
    for (int d = 0; d <= 9; ++d) {
        addBlankFrame("gameovernum" + std::to_string(d) + ".png", 30, 40);
        addBlankFrame("gv" + std::to_string(d) + ".png", 30, 40);
        addBlankFrame("sl" + std::to_string(d) + ".png", 30, 40);
    }
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::Director::instance().reset();
        fw::headless::HeadlessOptions options;
        options.clockStart = clockStart();
        m_session = fw::headless::setupHeadlessPlatform(options);
        ASSERT_TRUE(m_session);
        fw::setResourceRoot(QV_RESOURCES);
        AFEUserDefaultManager::resetForTests();
        fw::SpriteFrameCache::instance().removeAll();
        addPlayFrames();
        fw::clearLog();
        fw::setLogSink(nullptr);
    }
    void TearDown() override {
        fw::Director::instance().reset();
        AFEUserDefaultManager::resetForTests();
        fw::SpriteFrameCache::instance().removeAll();
        fw::Store::instance().clear();
        m_session.reset();
        fw::setLogSink([](const std::string& line) { fprintf(stderr, "%s\n", line.c_str()); });
    }
    virtual double clockStart() const { return 1700000000.0; }

    static fw::Director& director() { return fw::Director::instance(); }
    static fw::Store& store() { return fw::Store::instance(); }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) director().mainLoop();
    }
    static void push(fw::InputEvent::Type type, float x, float y) {
        fw::InputEvent e;
        e.type = type;
        e.point = fw::Vec2(x, y);
        fw::eventQueue().push(e);
    }
    // A finger down and up one frame later, as the script's `tap` does; the up is handled at the start
    // of the frame after that.
    static void tap(float x, float y) {
        push(fw::InputEvent::Type::TouchDown, x, y);
        frames(1);
        push(fw::InputEvent::Type::TouchUp, x, y);
    }
    static void backKey() { push(fw::InputEvent::Type::Back, 0, 0); }

    fw::automation::RecordingAudio& audio() { return *m_session->audio; }
    fw::automation::RecordingHostBridge& bridge() { return *m_session->bridge; }
    // How many times an effect was played since the records were last cleared.
    int effectCount(const std::string& file) {
        int n = 0;
        for (const auto& r : audio().records()) n += r.op == "playEffect" && r.file == file;
        return n;
    }
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& r : audio().records())
            if (r.op == "playEffect") out.push_back(r.file);
        return out;
    }
    static bool logHas(const std::string& part) {
        const auto& lines = fw::logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    std::unique_ptr<fw::headless::HeadlessSession> m_session;
};

}  // namespace gametest
