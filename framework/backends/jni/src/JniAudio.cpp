// Sound through the host's audio class (see JniAudio.h).
#include "fw/jni/JniAudio.h"

#include "fw/Log.h"
#include "fw/jni/JniSupport.h"

namespace fw::jni {

namespace {

struct HostMethod {
    const char* name;
    const char* signature;
};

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

JniAudio::JniAudio(std::string className) : m_className(std::move(className)) {}

// At the end of the process the VM may be going away: the reference is let go only from a thread it
// still knows.
JniAudio::~JniAudio() {
    JNIEnv* env = nullptr;
    if (m_class && javaVM() && javaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK)
        env->DeleteGlobalRef(m_class);
}

void JniAudio::bind(JNIEnv* env) {
    m_bound = true;
    jclass local = findClass(env, m_className.c_str());
    if (!local) {
        log("sound: the host has no class %s; the game plays without sound", m_className.c_str());
        return;
    }
    m_class = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    static_assert(sizeof(kHostMethods) / sizeof(kHostMethods[0]) == kMethods, "one signature a method");
    for (int m = 0; m < kMethods; ++m) {
        m_methods[m] = env->GetStaticMethodID(m_class, kHostMethods[m].name, kHostMethods[m].signature);
        if (clearPendingException(env) || !m_methods[m]) {
            m_methods[m] = nullptr;
            log("sound: host class %s has no static method %s%s; that call is skipped", m_className.c_str(),
                kHostMethods[m].name, kHostMethods[m].signature);
        }
    }
}

void JniAudio::call(Method m, const std::vector<HostArg>& args) {
    JNIEnv* env = getEnv();
    if (!env) return;
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        if (!m_bound) bind(env);
    }
    if (!m_methods[m]) return;
    if (env->PushLocalFrame(int(args.size()) + 2) != 0) {
        clearPendingException(env);
        log("sound: out of local references calling %s", kHostMethods[m].name);
        return;
    }
    jint ignored = 0;
    const bool returnsInt = m == kPlayEffect;
    invokeStatic(env, m_class, m_methods[m], args, returnsInt ? &ignored : nullptr,
                 m_className + "." + kHostMethods[m].name);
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
