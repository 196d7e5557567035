// The test library of the Java host check (libquorvantile_check.so). The game's library ships without
// any of this; the check loads it next to the game's and reaches the game's own framework through it:
//
//   an offscreen GL context     Mesa's surfaceless platform, a pbuffer of the phone's surface size, an
//                               OpenGL ES 2.0 context current on the calling thread (the "drawing thread")
//   pictures                    the framebuffer read back, the CPU rasteriser's picture of the same
//                               frame's draw list, and the window's picture of it at the surface's size
//                               (the window's own fit, bands and rim included)
//   the state                   the automation dump, the frame count, the textures of the current frame
//                               that the GL context lacks
//   a native thread             a host call from a thread the VM has never seen
//
// Natives of com.pellomirca.quorvantile.CheckNatives (all static).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fw/Director.h"
#include "fw/Platform.h"
#include "fw/Texture.h"
#include "fw/automation/Automation.h"
#include "fw/gles2/GlesRenderer.h"
#include "fw/jni/JniSupport.h"
#include "fw/render/CpuRenderer.h"
#include "fw/render/Picture.h"

namespace {

const char* const kActivityClass = "com/pellomirca/quorvantile/TopActivity";

// ----- the offscreen context

struct Offscreen {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0, height = 0;
};
Offscreen g_gl;

bool fail(const char* what) {
    std::fprintf(stderr, "check library: %s (EGL error 0x%x)\n", what, unsigned(eglGetError()));
    return false;
}

bool openDisplay() {
    if (g_gl.display != EGL_NO_DISPLAY) return true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("no eglGetPlatformDisplayEXT");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("no surfaceless display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail("the surfaceless display does not initialise");
    g_gl.display = display;
    return true;
}

bool makeContext(int width, int height) {
    if (!openDisplay()) return false;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(g_gl.display, configAttributes, &config, 1, &count) || count < 1)
        return fail("no RGBA8 pbuffer configuration for OpenGL ES 2");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    g_gl.surface = eglCreatePbufferSurface(g_gl.display, config, surfaceAttributes);
    if (g_gl.surface == EGL_NO_SURFACE) return fail("no pbuffer surface");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    g_gl.context = eglCreateContext(g_gl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (g_gl.context == EGL_NO_CONTEXT) return fail("no OpenGL ES 2 context");
    if (!eglMakeCurrent(g_gl.display, g_gl.surface, g_gl.surface, g_gl.context))
        return fail("the context cannot be made current");
    g_gl.width = width;
    g_gl.height = height;
    return true;
}

// The context and its surface are destroyed: every GL object the game made in them is gone, as when a
// phone drops the drawing context of a paused activity.
void dropContext() {
    if (g_gl.display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(g_gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (g_gl.context != EGL_NO_CONTEXT) eglDestroyContext(g_gl.display, g_gl.context);
    if (g_gl.surface != EGL_NO_SURFACE) eglDestroySurface(g_gl.display, g_gl.surface);
    g_gl.context = EGL_NO_CONTEXT;
    g_gl.surface = EGL_NO_SURFACE;
}

// ----- pictures and state

jbyteArray toJava(JNIEnv* env, const std::vector<uint8_t>& bytes) {
    jbyteArray out = env->NewByteArray(jsize(bytes.size()));
    if (out) env->SetByteArrayRegion(out, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return out;
}

fw::gles2::GlesRenderer* glRenderer() { return dynamic_cast<fw::gles2::GlesRenderer*>(fw::platform().renderer.get()); }

// The distinct textures the current frame draws.
std::set<const fw::Texture*> texturesOfTheFrame() {
    std::set<const fw::Texture*> textures;
    for (const fw::DrawCommand& c : fw::Director::instance().lastDrawList().commands())
        if (c.texture) textures.insert(c.texture);
    return textures;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_4; }

JNIEXPORT jboolean JNICALL Java_com_pellomirca_quorvantile_CheckNatives_makeContext(JNIEnv*, jclass, jint width,
                                                                                    jint height) {
    return makeContext(int(width), int(height)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_CheckNatives_dropContext(JNIEnv*, jclass) { dropContext(); }

// The framebuffer as RGBA rows, top to bottom; empty without a context.
JNIEXPORT jbyteArray JNICALL Java_com_pellomirca_quorvantile_CheckNatives_readPixels(JNIEnv* env, jclass) {
    std::vector<uint8_t> rgba;
    if (g_gl.context != EGL_NO_CONTEXT) {
        std::vector<uint8_t> bottomUp(size_t(g_gl.width) * size_t(g_gl.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, g_gl.width, g_gl.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t row = size_t(g_gl.width) * 4;
        rgba.resize(bottomUp.size());
        for (int y = 0; y < g_gl.height; ++y)
            std::copy_n(bottomUp.data() + size_t(g_gl.height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    }
    return toJava(env, rgba);
}

// The CPU rasteriser's picture of the frame drawn last, at the surface's size.
JNIEXPORT jbyteArray JNICALL Java_com_pellomirca_quorvantile_CheckNatives_rasterizeLastFrame(JNIEnv* env, jclass) {
    const fw::Director& director = fw::Director::instance();
    fw::render::Image image = fw::render::rasterize(director.lastDrawList(), g_gl.width, g_gl.height,
                                                    fw::Color4B(0, 0, 0, 255), director.getWinSize());
    return toJava(env, image.rgba);
}

// The window's picture of the frame drawn last, at the surface's size: the design fitted as the window
// fits it (no insets), drawn by the CPU renderer the window draws with, bands and rim included.
JNIEXPORT jbyteArray JNICALL Java_com_pellomirca_quorvantile_CheckNatives_windowPicture(JNIEnv* env, jclass) {
    const fw::Director& director = fw::Director::instance();
    fw::render::CpuRenderer window;
    window.setFit(fw::fitDesign(director.getWinSize(), g_gl.width, g_gl.height, false));
    window.drawFrame(director.lastDrawList());
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    window.readPixels(rgba, width, height);
    return toJava(env, rgba);
}

// Where the phone draws the design on its surface: {x, y, width, height} in pixels from the top left.
JNIEXPORT jintArray JNICALL Java_com_pellomirca_quorvantile_CheckNatives_designRect(JNIEnv* env, jclass) {
    const fw::PixelRect r = fw::Director::instance().getViewport().rect;
    const jint values[4] = {r.x, r.y, r.width, r.height};
    jintArray out = env->NewIntArray(4);
    if (out) env->SetIntArrayRegion(out, 0, 4, values);
    return out;
}

// The largest picture side the framework accepts now, and a way to pretend a device took less before the
// game has read the real limit.
JNIEXPORT jint JNICALL Java_com_pellomirca_quorvantile_CheckNatives_largestPictureSide(JNIEnv*, jclass) {
    return jint(fw::largestTextureSide());
}
JNIEXPORT void JNICALL Java_com_pellomirca_quorvantile_CheckNatives_holdPicturesTo(JNIEnv*, jclass, jint side) {
    fw::setLargestTextureSide(int(side));
}

JNIEXPORT jstring JNICALL Java_com_pellomirca_quorvantile_CheckNatives_dumpState(JNIEnv* env, jclass) {
    std::string json = fw::Director::instance().getRunningScene() ? fw::automation::dumpStateJson() : std::string("{}");
    return env->NewStringUTF(json.c_str());
}

JNIEXPORT jlong JNICALL Java_com_pellomirca_quorvantile_CheckNatives_gameFrames(JNIEnv*, jclass) {
    return jlong(fw::Director::instance().frameCount());
}

// Pictures the GL renderer has drawn; -1 when nothing draws with GL.
JNIEXPORT jlong JNICALL Java_com_pellomirca_quorvantile_CheckNatives_picturesDrawn(JNIEnv*, jclass) {
    fw::gles2::GlesRenderer* renderer = glRenderer();
    return renderer ? jlong(renderer->framesDrawn()) : -1;
}

JNIEXPORT jint JNICALL Java_com_pellomirca_quorvantile_CheckNatives_texturesOfTheFrame(JNIEnv*, jclass) {
    return jint(texturesOfTheFrame().size());
}

// How many textures of the current frame the current GL context lacks; -1 when nothing draws with GL.
JNIEXPORT jint JNICALL Java_com_pellomirca_quorvantile_CheckNatives_texturesMissing(JNIEnv*, jclass) {
    fw::gles2::GlesRenderer* renderer = glRenderer();
    if (!renderer) return -1;
    int missing = 0;
    for (const fw::Texture* t : texturesOfTheFrame())
        if (!renderer->hasDeviceTexture(t->id())) ++missing;
    return jint(missing);
}

// Calls a static (String)V method of the activity from a thread the VM has never seen, which the bridge
// must attach and which finds the activity only through the class loader kept at load time. True when
// the call reached the host; false for a method the activity does not have.
JNIEXPORT jboolean JNICALL Java_com_pellomirca_quorvantile_CheckNatives_callHostFromNativeThread(JNIEnv* env, jclass,
                                                                                                 jstring method,
                                                                                                 jstring text) {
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
