// A headless session with the play scene's sheets loaded, for the benchmarks of the play scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Sprite.h"
#include "fw/Texture.h"
#include "fw/headless/HeadlessPlatform.h"
#include "screens/GameScene.h"

namespace {

void addFrame(const std::string& name, float w, float h) {
    fw::SpriteFrameCache& cache = fw::SpriteFrameCache::instance();
    if (cache.getSpriteFrame(name)) return;
    static fw::Texture* texture = [] {
        fw::Texture* t = fw::Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255), "blank");
        t->retain();
        return t;
    }();
    cache.addSpriteFrame(
        fw::SpriteFrame::create(texture, fw::Rect(0, 0, 2, 2), false, fw::Vec2(0, 0), fw::Size(w, h), name), name);
}

// A headless session with the play scene's sheets loaded (blank frames stand in for any that are missing),
// from the ordinary set or, with a content scale of kHdScale, the sharp one.
struct Session {
    std::unique_ptr<fw::headless::HeadlessSession> headless;
    explicit Session(float contentScale = 1.f) {
        fw::setLogSink(nullptr);
        fw::Director::instance().reset();
        headless = fw::headless::setupHeadlessPlatform({});
        fw::setResourceRoot(QV_RESOURCES);
        fw::setContentScale(contentScale);
        fw::SpriteFrameCache::instance().addSpriteFramesWithFile("bubblegameplay.plist");
        fw::SpriteFrameCache::instance().addSpriteFramesWithFile("bubblegamepause.plist");
        for (int k = 0; k <= 6; ++k) addFrame("bubble_" + std::to_string(k) + ".png", 46, 46);
        for (int t = 1; t <= 3; ++t) addFrame("spritebg" + std::to_string(t) + ".png", 480, 800);
        for (const char* n :
             {"gameplayk.png", "scorebg2.png", "lv.png", "cannon.png", "zaw.png", "pausebtn1.png", "pausebtn2.png"})
            addFrame(n, 60, 60);
        for (int i = 1; i <= 8; ++i) addFrame("shooter" + std::to_string(i) + ".png", 60, 120);
        for (int d = 0; d <= 9; ++d) addFrame("gameovernum" + std::to_string(d) + ".png", 30, 40);
    }
    ~Session() {
        fw::Director::instance().reset();
        headless.reset();
        fw::setContentScale(1.f);
    }
    GameScene* play(int level) {
        GameScene* s = GameScene::create(level);
        fw::Director::instance().runWithScene(s);
        fw::Director::instance().mainLoop();
        return s;
    }
};

}  // namespace
