// Sound through the host's audio class (see JniAudio.h).
#include "fw/jni/JniAudio.h"

#include "HostClass.h"
#include "fw/Log.h"
#include "fw/jni/JniSupport.h"

namespace fw::jni {

namespace {

// In the order of JniAudio::Method.
const HostMethod kHostMethods[] = {
    {"playBackgroundMusic", "(Ljava/lang/String;Z)V"},
    {"stopBackgroundMusic", "()V"},
    {"pauseBackgroundMusic", "()V"},
    {"resumeBackgroundMusic", "()V"},
    {"playEffect", "(Ljava/lang/String;)I"},
    {"stopAllEffects", "()V"},
    {"preloadEffect", "(Ljava/lang/String;)V"},
};

}  // namespace

JniAudio::JniAudio(std::string className)
    : m_host(std::make_unique<HostClass>(std::move(className), "sound", "the game plays without sound", kHostMethods)) {
    static_assert(sizeof(kHostMethods) / sizeof(kHostMethods[0]) == kMethods, "one signature a method");
}

JniAudio::~JniAudio() = default;

void JniAudio::call(Method m, const std::vector<HostArg>& args) {
    JNIEnv* env = m_host->envFor(m);
    if (!env) return;
    if (env->PushLocalFrame(int(args.size()) + 2) != 0) {
        clearPendingException(env);
        log("sound: out of local references calling %s", m_host->methodName(m));
        return;
    }
    jint ignored = 0;
    const bool returnsInt = m == kPlayEffect;
    invokeStatic(env, m_host->javaClass(), m_host->method(m), args, returnsInt ? &ignored : nullptr,
                 m_host->callName(m));
    env->PopLocalFrame(nullptr);
}

void JniAudio::playMusic(const std::string& file, bool loop) {
    call(kPlayMusic, {HostArg::ofString(file), HostArg::ofBool(loop)});
}

void JniAudio::stopMusic() { call(kStopMusic, {}); }
void JniAudio::pauseMusic() { call(kPauseMusic, {}); }
void JniAudio::resumeMusic() { call(kResumeMusic, {}); }
void JniAudio::playEffect(const std::string& file) { call(kPlayEffect, {HostArg::ofString(file)}); }
void JniAudio::stopAllEffects() { call(kStopEffects, {}); }
void JniAudio::preloadEffect(const std::string& file) { call(kPreload, {HostArg::ofString(file)}); }

}  // namespace fw::jni
