// The sample application (see SampleScene.h).
#include "SampleScene.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fw/fw.h"

namespace {

// Builds a one-layer scene from generated pictures and runs it as an application. Launch sets the
// design resolution before building the scene, since the layer's init lays its nodes out by the
// window size. Entering the layer starts the music and loads the stored tap count; each tap then
// raises that count, stores it and passes it to the host.
const char* const kHostClass = "org/quorvantile/host/QuorvantileActivity";

// A w x h picture filled by `shade(x, y)`, as a sprite frame named `name`.
template <class F>
fw::SpriteFrame* makeFrame(const std::string& name, int w, int h, F shade) {
    // Four bytes per pixel, row after row: a 2 x 16 picture takes 128 bytes, and pixel (1, 3)
    // starts at byte (3 * 2 + 1) * 4 = 28.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            fw::Color4B c = shade(x, y);
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    fw::Texture* texture = fw::Texture::createFromPixels(w, h, std::move(rgba), name);
    // A null texture travels on as a null frame and a null sprite, so init needs only one check
    // per picture.
    return texture ? fw::SpriteFrame::createWithTexture(texture, name) : nullptr;
}

fw::Sprite* makeSprite(fw::SpriteFrame* frame) { return frame ? fw::Sprite::createWithSpriteFrame(frame) : nullptr; }

}  // namespace

fw::Scene* SampleLayer::scene() {
    fw::Scene* scene = fw::Scene::create();
    SampleLayer* layer = SampleLayer::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SampleLayer* SampleLayer::create() {
    SampleLayer* p = new (std::nothrow) SampleLayer();
    if (p && p->init()) {
        p->autorelease();
        return p;
    }
    // Reached when allocation gave null, where delete does nothing, or when init failed before the
    // layer was autoreleased.
    delete p;
    return nullptr;
}

bool SampleLayer::init() {
    if (!fw::Layer::init()) return false;
    fw::Size size = fw::Director::instance().getWinSize();

    // A vertical gradient from deep blue at the top to green at the bottom, stretched over the screen.
    fw::Sprite* background = makeSprite(makeFrame("sample/background", 2, 16, [](int, int y) {
        // Row 0 gives (20, 40, 120) and row 15 gives (80, 160, 90), so no channel leaves the byte
        // range.
        return fw::Color4B(uint8_t(20 + y * 4), uint8_t(40 + y * 8), uint8_t(120 - y * 2), 255);
    }));
    if (!background) return false;
    background->setPosition(size.width / 2, size.height / 2);
    // The divisors are the picture's own 2 x 16 size: a 480 x 800 window gives scales of 240 and
    // 50.
    background->setScaleX(size.width / 2);
    background->setScaleY(size.height / 16);
    addChild(background, -1, 1);

    // A round ball that bounces between the sides.
    fw::Sprite* ball = makeSprite(makeFrame("sample/ball", 32, 32, [](int x, int y) {
        // Pixels run from 0 to 31, so the centre is 15.5. Pixel (1, 15) has a squared distance of
        // 210.5, within 240.25, and is opaque; corner (0, 0) has 480.5 and is transparent.
        float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
        bool inside = dx * dx + dy * dy <= 15.5f * 15.5f;
        return fw::Color4B(250, 200, 60, inside ? 255 : 0);
    }));
    if (!ball) return false;
    ball->setPosition(60, 650);
    // The second move ends at the starting point, so the loop repeats without a jump.
    ball->runAction(fw::RepeatForever::create(
        fw::Sequence::create(fw::MoveTo::create(2.f, fw::Vec2(420, 650)), fw::MoveTo::create(2.f, fw::Vec2(60, 650)))));
    addChild(ball, 1, 2);

    // The button: white, darker while pressed.
    auto buttonFace = [](uint8_t shade) {
        // Any shade other than 255 takes the pressed name, so a third shade would need a name of
        // its own.
        return makeSprite(makeFrame(shade == 255 ? "sample/button" : "sample/button_pressed", 200, 100,
                                    [shade](int, int) { return fw::Color4B(shade, shade, shade, 255); }));
    };
    fw::Sprite* normal = buttonFace(255);
    fw::Sprite* pressed = buttonFace(160);
    if (!normal || !pressed) return false;
    fw::MenuItem* item = fw::MenuItem::create(normal, pressed, this, &SampleLayer::buttonTapped);
    fw::Menu* menu = item ? fw::Menu::create(item) : nullptr;
    if (!menu) return false;
    item->setTag(10);
    menu->setPosition(size.width / 2, size.height / 2);
    addChild(menu, 2, 3);

    setKeypadEnabled(true);
    return true;
}

void SampleLayer::onEnter() {
    fw::Layer::onEnter();
    fw::Audio::playBackgroundMusic("sample/music.ogg", true);
    m_taps = fw::Store::instance().getInt("sampleTaps", 0);
    // The callback captures the bare layer pointer, so onExit must unregister it while the layer
    // still exists.
    fw::registerDumpSection("sample", [this]() {
        char wall[32];
        // Without a clock the value is 0.000000.
        std::snprintf(wall, sizeof wall, "%.6f", fw::platform().clock ? fw::platform().clock->wallSeconds() : 0.0);
        return "{\"taps\": " + std::to_string(m_taps) + ", \"wallClock\": " + wall + "}";
    });
}

void SampleLayer::onExit() {
    fw::unregisterDumpSection("sample");
    fw::Layer::onExit();
}

void SampleLayer::buttonTapped(fw::Ref*) {
    ++m_taps;
    fw::log("sample: button tapped (%d)", m_taps);
    fw::Audio::playEffect("sample/click.wav");
    fw::Store::instance().setInt("sampleTaps", m_taps);
    // The count is flushed before the host hears of it.
    fw::Store::instance().flush();
    // "(I)V" is the JNI signature for one int argument and no result, so it must match the
    // argument list.
    fw::callHostStaticVoid(kHostClass, "CPP_sampleTapped", "(I)V", {fw::HostArg::ofInt(m_taps)});
}

void SampleLayer::onBackKey() {
    fw::log("sample: Back pressed, leaving");
    fw::Audio::stopBackgroundMusic();
    fw::Director::instance().end();
}

SampleApp::~SampleApp() { fw::Audio::shutdown(); }

bool SampleApp::applicationDidFinishLaunching() {
    fw::Director& director = fw::Director::instance();
    director.setDesignResolution(480, 800, fw::ResolutionPolicy::ExactFit);
    director.setAnimationInterval(fw::kFrameInterval);
    fw::Scene* scene = SampleLayer::scene();
    if (!scene) {
        fw::warn("sample: the scene could not be built");
        return false;
    }
    director.runWithScene(scene);
    return true;
}

void SampleApp::applicationDidEnterBackground() {
    fw::Director::instance().stopAnimation();
    // Paused rather than stopped, so that returning to the foreground can resume it.
    fw::Audio::pauseBackgroundMusic();
}

void SampleApp::applicationWillEnterForeground() {
    fw::Director::instance().startAnimation();
    fw::Audio::resumeBackgroundMusic();
}
