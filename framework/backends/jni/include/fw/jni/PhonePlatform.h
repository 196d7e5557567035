// The phone platform: drawing on the host's GL surface with the shared GLES2 renderer, the real clock,
// sound through the host's audio class, the clipboard and the soft keyboard through its text class, typed
// text from the host, the store in the data folder the host names, and the host bridge over the native
// interface.
//
// The host's drawing thread owns the GL context and calls in; every call below runs on that thread with
// the context current:
//
//     first surface:    session = PhoneSession::start(options, w, h, makeApp)   (the game launches)
//     every frame:      session->render();
//     a new surface:    session->surfaceCreated(w, h)   (a new context, or the same one at a new size)
//     new insets:       session->setInsets(insets)
//     pause / resume:   session->pause() / session->resume()
//
// render() runs the game frames of 1/60 s that are due since the last call (at most four, see
// fw/FramePacer.h) and then draws the current frame. The design keeps its shape as in the window and the
// page: scaled uniformly to the largest size that fits between the insets (the system bars and cut-outs
// the host reports), centred there; the rest of the surface is the bands of the game's frame with their
// rim. A call with no frame due (a screen faster than 60 Hz) or with the frame loop stopped draws the
// last frame again: the host presents its buffer after every call, and a buffer's contents are not kept
// from one present to the next.
//
// After the frames of a call, the host hears whether a text field is open now when that changed since the
// last call (JniText::showKeyboard): it shows its keyboard while one is.
//
// The drawing state is built before the launch loads a picture, so the device's texture size limit holds
// for every picture; a context in which the shaders could not be built (no context was current, say) is
// tried afresh at the next surfaceCreated.
#pragma once

#include <memory>
#include <string>

#include "fw/DataFolder.h"
#include "fw/FramePacer.h"
#include "fw/Platform.h"
#include "fw/Session.h"
#include "fw/gles2/GlesRenderer.h"
#include "fw/jni/JniText.h"

namespace fw::jni {

struct PhoneOptions {
    std::string resourceDir;  // the folder of the game's resource files; empty: the build's default
    std::string dataDir;      // the folder of the store (created when missing); empty: a fresh temporary one
                              // (on a phone, which has no such folder: memory only)
    std::string audioClass;   // the host's audio class, slash name (see JniAudio.h)
    std::string textClass;    // the host's clipboard and keyboard class, slash name (see JniText.h)
    Insets insets;            // surface pixels along the edges the design keeps clear of
};

class PhoneSession {
public:
    // The framework's start-up on a first surface of width x height pixels: the platform, the store, the
    // application made by `makeApp` and its launch. An application that does not launch (its first
    // screen cannot be built) ends the game at once, so the host finishes instead of showing nothing.
    static std::unique_ptr<PhoneSession> start(const PhoneOptions& options, int width, int height,
                                               const Session::MakeApplication& makeApp);
    PhoneSession(const PhoneSession&) = delete;
    PhoneSession& operator=(const PhoneSession&) = delete;

    // A re-created surface in a new context: every GL object is built again (the program, the buffers
    // and every texture the current frame draws) and the viewport follows the new size. Scenes and game
    // state are not touched.
    void surfaceCreated(int width, int height);
    // The system bars and cut-outs moved: the design is fitted between the new insets from the next frame.
    void setInsets(const Insets& insets);
    // One call of the host's drawing thread; returns the game frames it ran.
    int render();
    // The activity leaves / returns to the foreground: the lifecycle event is handled at once (the host
    // stops calling render() while paused), and the time spent away is not run afterwards.
    void pause();
    void resume();

    gles2::GlesRenderer& renderer() { return *m_renderer; }
    // Whether the host was last told that a text field is open.
    bool keyboardShown() const { return m_keyboardShown; }

private:
    PhoneSession() = default;
    // The phone's devices as a platform for fw::Session.
    Platform platform(const PhoneOptions& options, int width, int height);
    void fitSurface(int width, int height);
    void tellKeyboard();

    std::unique_ptr<DataFolder> m_folder;
    Session m_session;
    std::shared_ptr<RealClock> m_clock;
    std::shared_ptr<gles2::GlesRenderer> m_renderer;
    std::shared_ptr<JniText> m_text;
    bool m_keyboardShown = false;
    FramePacer m_pacer;
};

}  // namespace fw::jni
