// The entries the Java host calls by name: the library load, our renderer class's natives (surface
// creation, the insets, one frame, touches, the Back key, typed text, pause and resume) and the activity's
// configuration request.
//
// Host classes:
//   com.pellomirca.quorvantile.TopActivity          native String nativeGetID(int id); the banner and offer
//                                                   services the game calls
//   com.pellomirca.quorvantile.QuorvantileRenderer  the drawing thread's natives below
//   com.pellomirca.quorvantile.QuorvantileAudio     the music and effects the game plays (fw/jni/JniAudio.h)
//   com.pellomirca.quorvantile.QuorvantileText      the clipboard and the soft keyboard (fw/jni/JniText.h)
//
// The library runs the game on the phone platform (fw/jni/PhonePlatform.h): drawn with the GLES2 renderer
// on the host's surface in the design's own shape between the system bars, the real clock, sound and
// services through the host.
//
// Threads. nativeInit and nativeRender draw: they belong on the renderer's thread, with its GL context
// current (a nativeInit without a context draws nothing until the next nativeInit that has one). Every
// other native may be called from any thread (fw/jni/HostThreads.h): touches, the Back key and typed text are queued
// and taken by the renderer's thread at the start of its frame, so they never wait; the directories, the
// insets, pause and resume and nativeIsEnded hold the game lock, so they wait for a frame under way;
// nativeGetID reads only constant data.
#include <jni.h>

#include <atomic>
#include <memory>
#include <string>

#include "bridge/AAABridge.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/Notification.h"
#include "fw/Platform.h"
#include "fw/Session.h"
#include "fw/jni/HostThreads.h"
#include "fw/jni/JniSupport.h"
#include "fw/jni/PhonePlatform.h"
#include "shell/AppDelegate.h"

namespace {

const char* const kActivityClass = "com/pellomirca/quorvantile/TopActivity";
const char* const kAudioClass = "com/pellomirca/quorvantile/QuorvantileAudio";
const char* const kTextClass = "com/pellomirca/quorvantile/QuorvantileText";

// The folders the host names before the first surface (nativeSetDirectories), and the latest insets of
// the system bars and cut-outs (nativeSetInsets).
std::string g_resourceDir;
std::string g_dataDir;
fw::Insets g_insets;

// Made on the first surface and kept for the life of the process (it owns the application object): the
// process ends with the VM, and a teardown then could call into a VM that is going away.
// Set under the game lock; input entries only look whether it is there yet.
std::atomic<fw::jni::PhoneSession*> g_session{nullptr};

bool running() { return g_session.load() != nullptr; }

void startApplication(int width, int height) {
    fw::setAppInfo(AppDelegate::info());
    g_session =
        fw::jni::PhoneSession::start({g_resourceDir, g_dataDir, kAudioClass, kTextClass, g_insets}, width, height, [] {
            return new AppDelegate();
        }).release();
}

// A re-created surface: the drawing context was lost, the scenes and the game state were not.
void restoreDrawingState(int width, int height) {
    g_session.load()->surfaceCreated(width, height);
    fw::NotificationCenter::instance().post("event_come_to_foreground");
}

// Any thread: the call is queued as the host gave it.
void queueTouch(fw::InputEvent::Type type, jint id, jfloat x, jfloat y) {
    if (!running()) return;
    fw::jni::HostInputEvent e;
    e.type = type;
    e.touchId = int(id);
    e.x = float(x);
    e.y = float(y);
    fw::jni::hostInput().push(e);
}

void queueEvent(fw::InputEvent::Type type) { queueTouch(type, 0, 0, 0); }

// A key of the keyboard, as a press and its release.
void pushKey(fw::Key key) {
    fw::InputEvent e;
    e.key = key;
    for (fw::InputEvent::Type type : {fw::InputEvent::Type::KeyDown, fw::InputEvent::Type::KeyUp}) {
        e.type = type;
        fw::eventQueue().push(e);
    }
}

// What the host's keyboard typed: the characters as text, a backspace character (U+0008) as the
// Backspace key and a line feed as Return, in the order typed. Other control characters are dropped.
void pushTyped(const std::string& typed) {
    fw::InputEvent text;
    text.type = fw::InputEvent::Type::Text;
    auto flush = [&text] {
        if (!text.text.empty()) fw::eventQueue().push(text);
        text.text.clear();
    };
    for (char c : typed) {
        if (c == '\b' || c == '\n') {
            flush();
            pushKey(c == '\b' ? fw::Key::Backspace : fw::Key::Return);
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            text.text += c;
        }
    }
    flush();
}

// The renderer's thread, under the game lock: what the host queued goes to the game's event queue, in
// design points, for the frame about to run.
void deliverQueuedInput() {
    for (const fw::jni::HostInputEvent& h : fw::jni::hostInput().takeAll()) {
        if (h.type == fw::InputEvent::Type::Text) {
            pushTyped(h.text);
            continue;
        }
        fw::InputEvent e;
        e.type = h.type;
        e.touchId = h.touchId;
        if (h.type != fw::InputEvent::Type::Back)
            e.point = fw::Director::instance().convertSurfaceToDesign(fw::Vec2(h.x, h.y));
        fw::eventQueue().push(e);
    }
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    fw::jni::onLoad(vm, kActivityClass);
    return 0x00010004;  // native interface version 1.4
}

JNIEXPORT jstring JNICALL Java_com_pellomirca_quorvantile_TopActivity_nativeGetID(JNIEnv* env, jclass, jint id) {
    return env->NewStringUTF(AAABridge::getID(int(id)).c_str());
}

// Before the first surface: where the resources are and where the store lives.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeSetDirectories(JNIEnv* env, jobject,
                                                                                                jstring resourceDir,
                                                                                                jstring dataDir) {
    fw::jni::GameLock lock;
    g_resourceDir = fw::jni::toStdString(env, resourceDir);
    g_dataDir = fw::jni::toStdString(env, dataDir);
}

// The surface pixels along each edge that the system bars and display cut-outs cover: the design is
// fitted between them (before the first surface, and whenever they change).
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeSetInsets(JNIEnv*, jobject, jint left,
                                                                                           jint top, jint right,
                                                                                           jint bottom) {
    fw::jni::GameLock lock;
    g_insets = fw::Insets{int(left), int(top), int(right), int(bottom)};
    if (running()) g_session.load()->setInsets(g_insets);
}

// Each time the renderer's drawing surface is created or changes its size, on the drawing thread with
// the context current. A call without a current context draws nothing until the next one with a context.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeInit(JNIEnv*, jobject, jint width,
                                                                                      jint height) {
    fw::jni::GameLock lock;
    if (!running())
        startApplication(int(width), int(height));
    else
        restoreDrawingState(int(width), int(height));
}

// One frame of the host's drawing thread: the game frames that are due, then the picture.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeRender(JNIEnv*, jobject) {
    fw::jni::GameLock lock;
    if (!running()) return;
    deliverQueuedInput();
    g_session.load()->render();
}

// True once the game asked to end (the host then finishes the activity).
JNIEXPORT jboolean JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeIsEnded(JNIEnv*, jobject) {
    fw::jni::GameLock lock;
    return running() && fw::Director::instance().isEnded() ? JNI_TRUE : JNI_FALSE;
}

// Touches in surface pixels, origin at the top left, as the host's view reports them.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id,
                                                                                              jfloat x, jfloat y) {
    queueTouch(fw::InputEvent::Type::TouchDown, id, x, y);
}
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeTouchesMove(JNIEnv*, jobject, jint id,
                                                                                             jfloat x, jfloat y) {
    queueTouch(fw::InputEvent::Type::TouchMove, id, x, y);
}
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint id,
                                                                                            jfloat x, jfloat y) {
    queueTouch(fw::InputEvent::Type::TouchUp, id, x, y);
}
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeTouchesCancel(JNIEnv*, jobject,
                                                                                               jint id, jfloat x,
                                                                                               jfloat y) {
    queueTouch(fw::InputEvent::Type::TouchCancel, id, x, y);
}

JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeKeyBack(JNIEnv*, jobject) {
    queueEvent(fw::InputEvent::Type::Back);
}

// Typed text from the host's keyboard (any thread, queued like a touch): characters as typed, U+0008 for
// Backspace and a line feed for Return. An open text field takes it; without one it changes nothing.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeTypeText(JNIEnv* env, jobject,
                                                                                          jstring text) {
    if (!running()) return;
    fw::jni::HostInputEvent e;
    e.type = fw::InputEvent::Type::Text;
    e.text = fw::jni::toStdString(env, text);
    if (!e.text.empty()) fw::jni::hostInput().push(e);
}

// The activity leaves / returns to the foreground: handled at once, since the drawing thread stops
// calling nativeRender while the activity is paused.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeOnPause(JNIEnv*, jobject) {
    fw::jni::GameLock lock;
    if (running()) g_session.load()->pause();
}
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeOnResume(JNIEnv*, jobject) {
    fw::jni::GameLock lock;
    if (running()) g_session.load()->resume();
}

}  // extern "C"
