// The entries the Java host calls by name: the library load, our renderer class's natives (surface
// creation, one frame, touches, the Back key, pause and resume) and the activity's configuration request.
//
// Host classes:
//   com.pellomirca.quorvantile.TopActivity          native String nativeGetID(int id)
//   com.pellomirca.quorvantile.QuorvantileRenderer  the drawing thread's natives below
//
// The library runs the game on the phone's platform (fw/jni/PhonePlatform.h: for now the virtual clock and
// no drawing device) with the host bridge over the native interface, so every banner and offer call
// reaches the Java activity. Every
// renderer native runs on the renderer's thread; nativeGetID may be called from any thread.
#include <jni.h>

#include <memory>
#include <string>
#include <thread>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/HostBridge.h"
#include "fw/Log.h"
#include "fw/Notification.h"
#include "fw/Platform.h"
#include "fw/Session.h"
#include "fw/jni/JniSupport.h"
#include "fw/jni/PhonePlatform.h"
#include "shell/AAABridge.h"
#include "shell/AppDelegate.h"

namespace {

const char* const kActivityClass = "com/pellomirca/quorvantile/TopActivity";

// The folders the host names before the first surface (nativeSetDirectories).
std::string g_resourceDir;
std::string g_dataDir;

// Made on the first surface and kept for the life of the process: the process ends with the VM, and a
// teardown then could call into a VM that is going away.
fw::jni::PhoneDevices* g_devices = nullptr;
fw::Session* g_session = nullptr;

bool running() { return g_session != nullptr; }

// First surface: the platform, the application object, and the launch.
void startApplication(int width, int height) {
    fw::jni::PhoneOptions options;
    options.dataDir = g_dataDir;
    options.surfaceSize = fw::Size(float(width), float(height));
    std::unique_ptr<fw::jni::PhoneDevices> devices = fw::jni::PhoneDevices::make(options);
    if (!devices) {
        fw::log("native init: the platform could not be set up; the game does not start");
        return;
    }
    g_devices = devices.release();
    g_session = new fw::Session();
    g_session->start(g_devices->platform(), g_resourceDir, [] { return new AppDelegate(); });
}

// A re-created surface: the drawing context was lost, the scenes and the game state were not.
void restoreDrawingState(int width, int height) {
    fw::Platform& platform = fw::platform();
    platform.surfaceSize = fw::Size(float(width), float(height));
    // The renderer drops its cached GL state, shaders and textures; it builds them again from the pixels
    // every texture keeps, on the next frame.
    if (platform.renderer) platform.renderer->invalidateDeviceObjects();
    fw::NotificationCenter::instance().post("event_come_to_foreground");
}

void queueTouch(fw::InputEvent::Type type, jint id, jfloat x, jfloat y) {
    if (!running()) return;
    fw::InputEvent e;
    e.type = type;
    e.touchId = int(id);
    e.point = fw::Director::instance().convertSurfaceToDesign(fw::Vec2(float(x), float(y)));
    fw::eventQueue().push(e);
}

void queueEvent(fw::InputEvent::Type type) {
    if (!running()) return;
    fw::InputEvent e;
    e.type = type;
    fw::eventQueue().push(e);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    fw::setAppInfo(AppDelegate::info());
    fw::jni::onLoad(vm, kActivityClass);
    return 0x00010004;  // native interface version 1.4
}

JNIEXPORT jstring JNICALL Java_com_pellomirca_quorvantile_TopActivity_nativeGetID(JNIEnv* env, jclass, jint id) {
    return env->NewStringUTF(AAABridge::getID(int(id)).c_str());
}

// Before the first surface: where the resources are and where the store lives (empty: a fresh folder).
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeSetDirectories(
    JNIEnv* env, jobject, jstring resourceDir, jstring dataDir) {
    g_resourceDir = fw::jni::toStdString(env, resourceDir);
    g_dataDir = fw::jni::toStdString(env, dataDir);
}

// Each time the renderer's drawing surface is created.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeInit(JNIEnv*, jobject, jint width,
                                                                                      jint height) {
    if (!running())
        startApplication(int(width), int(height));
    else
        restoreDrawingState(int(width), int(height));
}

// One frame.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeRender(JNIEnv*, jobject) {
    if (running() && !fw::Director::instance().isEnded()) fw::Director::instance().mainLoop();
}

// True once the game asked to end (the host then finishes the activity).
JNIEXPORT jboolean JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeIsEnded(JNIEnv*, jobject) {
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
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeTouchesCancel(JNIEnv*, jobject, jint id,
                                                                                               jfloat x, jfloat y) {
    queueTouch(fw::InputEvent::Type::TouchCancel, id, x, y);
}

JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeKeyBack(JNIEnv*, jobject) {
    queueEvent(fw::InputEvent::Type::Back);
}

// The activity leaves / returns to the foreground.
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeOnPause(JNIEnv*, jobject) {
    queueEvent(fw::InputEvent::Type::Background);
}
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeOnResume(JNIEnv*, jobject) {
    queueEvent(fw::InputEvent::Type::Foreground);
}

// The automation state (JSON) of the running game, for the host's checks; "{}" before the first surface.
JNIEXPORT jstring JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeDumpState(JNIEnv* env, jobject) {
    std::string json = running() ? fw::jni::dumpState() : std::string("{}");
    return env->NewStringUTF(json.c_str());
}

// Calls a static (String)V method of the activity from a thread the VM has never seen, which the bridge
// must attach and which finds the activity only through the class loader kept at load time. True when
// the call reached the host; false for a method the activity does not have.
JNIEXPORT jboolean JNICALL Java_com_pellomirca_quorvantile_QuorvantileRenderer_nativeCallHostFromNativeThread(
    JNIEnv* env, jobject, jstring method, jstring text) {
    const std::string methodName = fw::jni::toStdString(env, method);
    const std::string argument = fw::jni::toStdString(env, text);
    bool reached = false;
    std::thread worker([&] {
        fw::jni::JniHostBridge bridge;
        reached = bridge.callStaticVoid(kActivityClass, methodName, "(Ljava/lang/String;)V",
                                        {fw::HostArg::ofString(argument)});
    });
    worker.join();
    return reached ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
