// The director: the frame loop, the running scene and its replacement, pause, and the design resolution.
//
// One frame (mainLoop):
//   1. the queued input and lifecycle events are handled (touches, key presses, pad buttons, the wheel
//      and the Back key are dropped while a fade runs, key releases are not; Escape pressed is the Back
//      key too; pad buttons are turned into keys as fw/Touch.h says; a key no handler takes goes to the
//      key focus; Background and FocusLost release every held key and call the application's handler,
//      Foreground and FocusGained its other one);
//   2. unless the frame loop is stopped: unless paused, one scheduler tick of 1/60 s (actions, updates,
//      timers); a pending replacement or fade advances; the running scene is drawn into the draw list and
//      handed to the renderer, the key focus's ring over it (fw/KeyFocus.h); in the time left, a picture
//      wanted ahead is decoded (TextureCache::warmUp);
//   3. the autorelease pool is drained and the clock steps.
//
// replaceScene(scene) swaps at step 2 of the current frame (after the tick): the old scene leaves the
// stage (onExit, cleanup) and the new one enters it. replaceScene(scene, seconds) fades through black:
// during the first half the old scene darkens, at the half the two are swapped as above, during the second
// half the new scene brightens; input is ignored for the whole fade. A request made while a fade runs is
// kept and starts when that fade ends (a later request replaces an earlier pending one).
//
// Any node can be a scene: the play scene shows its layer directly.
#pragma once

#include <functional>

#include "fw/Actions.h"
#include "fw/DrawList.h"
#include "fw/KeyFocus.h"
#include "fw/Node.h"
#include "fw/Scheduler.h"
#include "fw/Touch.h"
#include "fw/Viewport.h"

namespace fw {

enum class ResolutionPolicy { ExactFit };

class Director {
public:
    static Director& instance();

    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    Size getWinSize() const { return m_designSize; }
    Size getVisibleSize() const { return m_designSize; }  // exact fit: the whole design is visible
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    // The design's fit on the platform's surface (its size and stretch setting).
    Viewport getViewport() const;
    // Converts a point of the drawing surface (pixels, origin top left) to design points; a point in a
    // band beside the design maps outside the design area.
    Vec2 convertSurfaceToDesign(const Vec2& surfacePoint) const;

    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool isDisplayStats() const { return m_displayStats; }

    void runWithScene(Node* scene);
    void replaceScene(Node* scene);
    void replaceScene(Node* scene, float fadeSeconds);
    Node* getRunningScene() const { return m_runningScene; }
    bool isTransitioning() const;

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    // Ends the application: the backend's loop stops after this frame.
    void end();
    bool isEnded() const { return m_ended; }

    void mainLoop();
    // Step 1 of a frame on its own: the queued events are handled now, no frame runs. For a host that
    // stops calling frames right after an event (a phone's drawing thread pauses with its activity).
    void handleQueuedEvents();
    // Whether a key is held down now (between its KeyDown and KeyUp events, on the keyboard or through a
    // pad button that stands for it).
    bool isKeyDown(Key key) const { return ((m_keysDown | m_padKeysDown) >> unsigned(key)) & 1u; }
    // Whether each frame builds the draw list and hands it to the renderer (on by default). Runs that
    // need no pictures (the autoplayer) switch it off; everything else about a frame stays the same.
    void setDrawing(bool on) { m_drawing = on; }
    bool isDrawing() const { return m_drawing; }
    // Draws the running scene (and the fade) into a list without presenting it.
    void drawScene(DrawList& out);
    const DrawList& lastDrawList() const { return m_drawList; }
    uint64_t frameCount() const { return m_frames; }
    double gameTime() const { return double(m_frames) / kFramesPerSecond; }

    Scheduler& scheduler() { return m_scheduler; }
    ActionManager& actionManager() { return m_actionManager; }
    TouchDispatcher& touchDispatcher() { return m_touchDispatcher; }
    KeyFocus& keyFocus() { return m_keyFocus; }
    const KeyFocus& keyFocus() const { return m_keyFocus; }

    // Tears everything down; tests call it between cases. The running, pending and queued scenes leave
    // (exit and cleanup), every timer, action, touch and Back-key handler is dropped, the pool is drained,
    // the queued events are cleared and paused / animating / drawing / ended / the frame count start
    // afresh. The texture and sprite-frame caches are left alone (their owners clear them when they want
    // to).
    void reset();

private:
    Director();
    void handleEvent(const struct InputEvent& e);
    void advanceTransition();

    Size m_designSize{480.f, 800.f};
    double m_animationInterval = kFrameInterval;
    bool m_displayStats = false;
    Node* m_runningScene = nullptr;  // retained
    Node* m_nextScene = nullptr;     // retained
    float m_fadeSeconds = 0;
    double m_fadeElapsed = 0;
    bool m_fading = false;
    bool m_swapped = false;
    Node* m_queuedScene = nullptr;  // retained; a request made during a fade
    float m_queuedFade = 0;
    bool m_paused = false;
    bool m_animating = true;
    bool m_drawing = true;
    bool m_ended = false;
    uint64_t m_frames = 0;
    Scheduler m_scheduler;
    ActionManager m_actionManager;
    TouchDispatcher m_touchDispatcher;
    DrawList m_drawList;
    Touch m_touch;
    bool m_touchActive = false;
    KeyFocus m_keyFocus;
    unsigned m_keysDown = 0;     // one bit a Key held on the keyboard
    unsigned m_padKeysDown = 0;  // one bit a Key held through a pad button
    void changeKey(Key key, bool down, unsigned& heldBy);
    void pressKey(Key key);
    void handleButton(const struct InputEvent& e);
    void releaseKeys();
};

}  // namespace fw
