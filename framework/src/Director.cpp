// The director: the frame loop, scene replacement (at once or through black), pause, the stopped
// loop, the end, and the reset that tests use between cases.
#include "fw/Director.h"

#include <algorithm>
#include <cmath>

#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Store.h"
#include "fw/Texture.h"

namespace fw {

namespace {
constexpr double kSnap = 1e-6;
constexpr float kStickInUse = 0.3f;  // a stick pushed this far counts as the pad in use
}  // namespace

Director& Director::instance() {
    static Director* director = new Director();  // never destroyed: nodes may be released after exit begins
    return *director;
}

Director::Director() {
    // Actions step from inside the scheduler's tick, so pausing, which skips the tick, halts them
    // along with the timers.
    m_scheduler.setActionStep([this](double dt) { m_actionManager.step(dt); });
}

void Director::setDesignResolution(float width, float height, ResolutionPolicy) {
    FW_ASSERT(width > 0 && height > 0, "the design resolution must be positive");
    m_designSize = Size(width, height);
}

Viewport Director::getViewport() const {
    const Platform& p = platform();
    return fitDesign(m_designSize, int(std::lround(p.surfaceSize.width)), int(std::lround(p.surfaceSize.height)),
                     p.stretch, p.insets);
}

Vec2 Director::convertSurfaceToDesign(const Vec2& surfacePoint) const {
    return getViewport().pixelToDesign(surfacePoint);
}

// ----- scenes

void Director::runWithScene(Node* scene) {
    FW_ASSERT(scene != nullptr, "runWithScene of null");
    // With a scene already on stage this is an ordinary replacement, and the swap waits for
    // advanceTransition. Only the first scene enters at once.
    if (m_runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    m_runningScene = scene;
    scene->onEnter();
}

void Director::replaceScene(Node* scene) { replaceScene(scene, 0.f); }

void Director::replaceScene(Node* scene, float fadeSeconds) {
    FW_ASSERT(scene != nullptr, "replaceScene of null");
    if (fadeSeconds < 0) fadeSeconds = 0;
    // Retained before any earlier request is released, so asking twice for the same scene cannot
    // destroy it in between.
    scene->retain();
    if (m_fading) {
        // Kept for the end of the running fade; a later request replaces an earlier one.
        if (m_queuedScene) m_queuedScene->release();
        m_queuedScene = scene;
        m_queuedFade = fadeSeconds;
        return;
    }
    // A request not yet swapped in is dropped here without ever having entered the stage.
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
    m_fadeSeconds = fadeSeconds;
    if (fadeSeconds > 0) {
        m_fading = true;
        m_fadeElapsed = 0;
        m_swapped = false;
        // Input is ignored while the fade runs: a finger that is down loses its touch now.
        m_touchDispatcher.cancelAll();
        m_touchActive = false;
    }
}

bool Director::isTransitioning() const { return m_fading || m_nextScene != nullptr; }

namespace {
void swapScenes(Node*& running, Node*& next, TouchDispatcher& touches) {
    Node* old = running;
    Node* incoming = next;
    // Both pointers are updated before any callback runs. A scene that calls replaceScene from
    // onExit or onEnter therefore leaves its request in next, where it is not overwritten by this
    // swap.
    next = nullptr;
    running = incoming;
    touches.cancelAll();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    if (incoming) incoming->onEnter();
    // Released last, so the old scene outlives the incoming scene's onEnter.
    if (old) old->release();
}
}  // namespace

void Director::advanceTransition() {
    if (!m_fading) {
        if (m_nextScene) {
            swapScenes(m_runningScene, m_nextScene, m_touchDispatcher);
            m_touchActive = false;
        }
        return;
    }
    m_fadeElapsed += kFrameInterval;
    const double half = m_fadeSeconds / 2.0;
    if (!m_swapped && m_fadeElapsed + kSnap >= half) {
        m_swapped = true;
        swapScenes(m_runningScene, m_nextScene, m_touchDispatcher);
    }
    if (m_fadeElapsed + kSnap >= m_fadeSeconds) {
        m_fading = false;
        m_fadeElapsed = 0;
        if (m_queuedScene) {
            Node* queued = m_queuedScene;
            m_queuedScene = nullptr;
            replaceScene(queued, m_queuedFade);
            queued->release();                   // replaceScene took its own reference
            if (!m_fading) advanceTransition();  // an immediate replacement swaps in this frame too
        }
    }
}

// ----- pause, loop, end

void Director::pause() { m_paused = true; }
void Director::resume() { m_paused = false; }
void Director::stopAnimation() { m_animating = false; }
void Director::startAnimation() { m_animating = true; }
void Director::end() { m_ended = true; }

void Director::handleEvent(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::TouchDown:
            if (m_fading || m_touchActive) return;  // one finger at a time
            m_keyFocus.pointerUsed();
            m_touch = Touch();
            m_touch.id = e.touchId;
            m_touch.location = m_touch.previousLocation = m_touch.startLocation = e.point;
            m_touchActive = true;
            m_touchDispatcher.touchBegan(m_touch);
            return;
        case InputEvent::Type::TouchMove:
            if (!m_touchActive || e.touchId != m_touch.id) return;
            m_touch.previousLocation = m_touch.location;
            m_touch.location = e.point;
            if (!m_fading) m_touchDispatcher.touchMoved(m_touch);
            return;
        case InputEvent::Type::TouchUp:
        case InputEvent::Type::TouchCancel:
            if (!m_touchActive || e.touchId != m_touch.id) return;
            m_touchActive = false;
            m_touch.previousLocation = m_touch.location;
            m_touch.location = e.point;
            if (m_fading) return;
            if (e.type == InputEvent::Type::TouchUp)
                m_touchDispatcher.touchEnded(m_touch);
            else
                m_touchDispatcher.touchCancelled(m_touch);
            return;
        case InputEvent::Type::Back:
            if (!m_fading) {
                m_keyFocus.keyUsed();  // Escape on a keyboard, a remote's or pad's Back: the keys are in use
                m_touchDispatcher.backKey();
            }
            // Back may be the player's way out: nothing this run changed waits past it.
            if (Store::instance().hasPendingWrites()) Store::instance().flush();
            return;
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp: changeKey(e.key, e.type == InputEvent::Type::KeyDown, m_keysDown); return;
        case InputEvent::Type::ButtonDown:
        case InputEvent::Type::ButtonUp: handleButton(e); return;
        case InputEvent::Type::Stick:
            if (m_fading) return;
            if (e.point.length() >= kStickInUse) m_keyFocus.keyUsed();
            m_touchDispatcher.stick(e.point);
            m_keyFocus.refresh(m_runningScene, m_touchDispatcher);
            m_keyFocus.stick(e.point);
            return;
        case InputEvent::Type::Wheel:
            if (m_fading) return;
            m_keyFocus.pointerUsed();
            m_touchDispatcher.wheel(e.point, e.notches);
            return;
        case InputEvent::Type::FocusLost:
            releaseKeys();
            if (Application* app = Application::instance()) app->applicationDidLoseFocus();
            return;
        case InputEvent::Type::FocusGained:
            if (Application* app = Application::instance()) app->applicationDidGainFocus();
            return;
        case InputEvent::Type::Background:
            m_touchDispatcher.cancelAll();
            m_touchActive = false;
            releaseKeys();
            if (Application* app = Application::instance()) app->applicationDidEnterBackground();
            Store::instance().flushBeforeExit();  // a phone may end the process in the background
            return;
        case InputEvent::Type::Foreground:
            if (Application* app = Application::instance()) app->applicationWillEnterForeground();
            return;
        case InputEvent::Type::Fullscreen: {
            Application* app = Application::instance();
            if (app && app->applicationToggleFullscreen()) return;
            Platform& p = platform();
            if (p.isFullscreen && p.setFullscreen) p.setFullscreen(!p.isFullscreen());
            return;
        }
        case InputEvent::Type::Text:
            if (!m_fading) m_touchDispatcher.text(e.text);
            return;
        case InputEvent::Type::Quit:
            Store::instance().flushBeforeExit();
            end();
            return;
    }
}

// A key goes down or up on one source (the keyboard or the pad); the handlers hear it when the first
// source presses it and when the last lets it go.
void Director::changeKey(Key key, bool down, unsigned& heldBy) {
    const unsigned bit = 1u << unsigned(key);
    if (!down) {
        if (!(heldBy & bit)) return;
        heldBy &= ~bit;
        if (!isKeyDown(key)) m_touchDispatcher.keyUp(key);
        return;
    }
    if (m_fading || (heldBy & bit)) return;  // a held key does not press again
    const bool wasDown = isKeyDown(key);
    heldBy |= bit;
    if (!wasDown) pressKey(key);
}

void Director::pressKey(Key key) {
    m_keyFocus.keyUsed();
    if (key == Key::Escape) m_touchDispatcher.backKey();
    const bool taken = m_touchDispatcher.isKeyTaken(key);
    m_touchDispatcher.keyDown(key);
    if (taken) return;
    m_keyFocus.refresh(m_runningScene, m_touchDispatcher);
    m_keyFocus.keyDown(key, isKeyDown(Key::Shift));
}

// The pad's buttons stand for keys (fw/Touch.h); B and Back are the Back key, Start pauses a game being
// played and presses as A anywhere else.
void Director::handleButton(const InputEvent& e) {
    const bool down = e.type == InputEvent::Type::ButtonDown;
    switch (e.button) {
        case PadButton::Up: changeKey(Key::Up, down, m_padKeysDown); return;
        case PadButton::Down: changeKey(Key::Down, down, m_padKeysDown); return;
        case PadButton::Left: changeKey(Key::Left, down, m_padKeysDown); return;
        case PadButton::Right: changeKey(Key::Right, down, m_padKeysDown); return;
        case PadButton::A: changeKey(Key::Return, down, m_padKeysDown); return;
        case PadButton::X:
        case PadButton::Y: changeKey(Key::Tab, down, m_padKeysDown); return;
        case PadButton::B:
        case PadButton::Back:
            if (!down || m_fading) return;
            m_keyFocus.keyUsed();
            m_touchDispatcher.backKey();
            return;
        case PadButton::Start: {
            if (!down) {
                changeKey(Key::Return, false, m_padKeysDown);
                return;
            }
            if (m_fading) return;
            m_keyFocus.keyUsed();
            Application* app = Application::instance();
            if (!(app && app->applicationPauseGame())) changeKey(Key::Return, true, m_padKeysDown);
            return;
        }
    }
}

// A window that loses the foreground hears no key come up: every held key is let go now.
void Director::releaseKeys() {
    for (unsigned k = 0; (m_keysDown | m_padKeysDown) != 0; ++k) {
        const unsigned bit = 1u << k;
        if (!((m_keysDown | m_padKeysDown) & bit)) continue;
        m_keysDown &= ~bit;
        m_padKeysDown &= ~bit;
        m_touchDispatcher.keyUp(Key(k));
    }
}

void Director::drawScene(DrawList& out) {
    if (m_runningScene) m_runningScene->visit(out, Affine::identity(), 1.f);
    m_keyFocus.drawRing(
        out, m_frames,
        Rect(getVisibleOrigin().x, getVisibleOrigin().y, getVisibleSize().width, getVisibleSize().height));
    if (!m_fading || m_fadeSeconds <= 0) return;
    // Black rises to full at the half, then falls back to nothing at the end.
    const double half = m_fadeSeconds / 2.0;
    double level = m_fadeElapsed < half ? m_fadeElapsed / half : (m_fadeSeconds - m_fadeElapsed) / half;
    level = std::min(1.0, std::max(0.0, level));
    DrawCommand quad;
    quad.texture = nullptr;
    const float w = m_designSize.width, h = m_designSize.height;
    quad.corners[0] = Vec2(0, 0);
    quad.corners[1] = Vec2(w, 0);
    quad.corners[2] = Vec2(w, h);
    quad.corners[3] = Vec2(0, h);
    quad.uvs[0] = Vec2(0, 1);
    quad.uvs[1] = Vec2(1, 1);
    quad.uvs[2] = Vec2(1, 0);
    quad.uvs[3] = Vec2(0, 0);
    quad.color = Color4B(0, 0, 0, uint8_t(std::lround(level * 255.0)));
    out.add(quad);
}

void Director::handleQueuedEvents() {
    InputEvent e;
    while (eventQueue().pop(e)) handleEvent(e);
}

void Director::mainLoop() {
    Store::instance().retryPendingFlush();  // a save that found the store held by another writer
    handleQueuedEvents();
    if (m_animating) {
        if (!m_paused) m_scheduler.tick(kFrameInterval);
        advanceTransition();
        m_keyFocus.refresh(m_runningScene, m_touchDispatcher);
        if (m_drawing) {
            m_drawList.clear();
            drawScene(m_drawList);
            if (platform().renderer) platform().renderer->drawFrame(m_drawList);
            // The frame is drawn: its idle time decodes ahead the pictures of the screens one tap away.
            TextureCache::instance().warmStep(m_drawList);
        }
    }
    AutoreleasePool::instance().drain();
    if (platform().clock) platform().clock->frameDone();
    ++m_frames;
}

void Director::reset() {
    m_keyFocus.reset();  // lets go of the items it holds before their scenes go
    m_keyFocus.pointerUsed();
    if (m_queuedScene) {
        m_queuedScene->cleanup();
        m_queuedScene->release();
        m_queuedScene = nullptr;
    }
    if (m_nextScene) {
        Node* next = m_nextScene;
        m_nextScene = nullptr;
        next->cleanup();
        next->release();
    }
    if (m_runningScene) {
        Node* running = m_runningScene;
        m_runningScene = nullptr;
        running->onExit();
        running->cleanup();
        running->release();
    }
    m_scheduler.unscheduleAll();
    m_actionManager.removeAll();
    m_touchDispatcher.removeAll();
    AutoreleasePool::instance().drain();
    // Objects released by the drain may have left timers or actions behind (nodes never on the stage).
    m_scheduler.unscheduleAll();
    m_actionManager.removeAll();
    eventQueue().clear();
    m_fading = false;
    m_swapped = false;
    m_fadeSeconds = 0;
    m_fadeElapsed = 0;
    m_queuedFade = 0;
    m_paused = false;
    m_animating = true;
    m_drawing = true;
    m_ended = false;
    m_frames = 0;
    m_drawList.clear();
    m_touch = Touch();
    m_touchActive = false;
    m_keysDown = 0;
    m_padKeysDown = 0;
}

}  // namespace fw
