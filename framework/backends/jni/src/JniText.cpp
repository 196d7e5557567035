// The clipboard and the soft keyboard through the host's text class (see JniText.h).
#include "fw/jni/JniText.h"

#include "fw/HostBridge.h"
#include "fw/Log.h"
#include "fw/jni/JniSupport.h"

namespace fw::jni {

namespace {

struct HostMethod {
    const char* name;
    const char* signature;
};

// In the order of JniText::Method.
const HostMethod kHostMethods[] = {
    {"copyText", "(Ljava/lang/String;)V"},
    {"clipboardText", "()Ljava/lang/String;"},
    {"showKeyboard", "(Z)V"},
};

}  // namespace

JniText::JniText(std::string className) : m_className(std::move(className)) {}

// As the sound's: the reference is let go only from a thread the VM still knows.
JniText::~JniText() {
    JNIEnv* env = nullptr;
    if (m_class && javaVM() && javaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK)
        env->DeleteGlobalRef(m_class);
}

void JniText::bind(JNIEnv* env) {
    m_bound = true;
    jclass local = findClass(env, m_className.c_str());
    if (!local) {
        log("text: the host has no class %s; the game has no clipboard and no keyboard", m_className.c_str());
        return;
    }
    m_class = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    static_assert(sizeof(kHostMethods) / sizeof(kHostMethods[0]) == kMethods, "one signature a method");
    for (int m = 0; m < kMethods; ++m) {
        m_methods[m] = env->GetStaticMethodID(m_class, kHostMethods[m].name, kHostMethods[m].signature);
        if (clearPendingException(env) || !m_methods[m]) {
            m_methods[m] = nullptr;
            log("text: host class %s has no static method %s%s; that call is skipped", m_className.c_str(),
                kHostMethods[m].name, kHostMethods[m].signature);
        }
    }
}

JNIEnv* JniText::bound(Method m) {
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        if (!m_bound) bind(env);
    }
    return m_methods[m] ? env : nullptr;
}

bool JniText::setText(const std::string& text) {
    JNIEnv* env = bound(kCopy);
    if (!env) return false;
    if (env->PushLocalFrame(3) != 0) {
        clearPendingException(env);
        log("text: out of local references copying a text");
        return false;
    }
    const bool called = invokeStatic(env, m_class, m_methods[kCopy], {HostArg::ofString(text)}, nullptr,
                                     m_className + "." + kHostMethods[kCopy].name);
    env->PopLocalFrame(nullptr);
    return called;
}

std::optional<std::string> JniText::text() {
    JNIEnv* env = bound(kRead);
    if (!env) return std::nullopt;
    if (env->PushLocalFrame(2) != 0) {
        clearPendingException(env);
        log("text: out of local references reading the clipboard");
        return std::nullopt;
    }
    jobject held = env->CallStaticObjectMethod(m_class, m_methods[kRead]);
    std::optional<std::string> out;
    if (clearPendingException(env))
        log("host method %s.%s threw an exception", m_className.c_str(), kHostMethods[kRead].name);
    else if (held)
        out = toStdString(env, static_cast<jstring>(held));
    env->PopLocalFrame(nullptr);
    return out;
}

void JniText::showKeyboard(bool shown) {
    JNIEnv* env = bound(kKeyboard);
    if (!env) return;
    if (env->PushLocalFrame(2) != 0) {
        clearPendingException(env);
        return;
    }
    invokeStatic(env, m_class, m_methods[kKeyboard], {HostArg::ofBool(shown)}, nullptr,
                 m_className + "." + kHostMethods[kKeyboard].name);
    env->PopLocalFrame(nullptr);
}

}  // namespace fw::jni
