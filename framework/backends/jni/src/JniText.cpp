// The clipboard and the soft keyboard through the host's text class (see JniText.h).
#include "fw/jni/JniText.h"

#include "HostClass.h"
#include "fw/HostBridge.h"
#include "fw/Log.h"
#include "fw/jni/JniSupport.h"

namespace fw::jni {

namespace {

// In the order of JniText::Method.
const HostMethod kHostMethods[] = {
    {"copyText", "(Ljava/lang/String;)V"},
    {"clipboardText", "()Ljava/lang/String;"},
    {"showKeyboard", "(Z)V"},
};

}  // namespace

JniText::JniText(std::string className)
    : m_host(std::make_unique<HostClass>(std::move(className), "text", "the game has no clipboard and no keyboard",
                                         kHostMethods)) {
    static_assert(sizeof(kHostMethods) / sizeof(kHostMethods[0]) == kMethods, "one signature a method");
}

JniText::~JniText() = default;

bool JniText::setText(const std::string& text) {
    JNIEnv* env = m_host->envFor(kCopy);
    if (!env) return false;
    if (env->PushLocalFrame(3) != 0) {
        clearPendingException(env);
        log("text: out of local references copying a text");
        return false;
    }
    const bool called = invokeStatic(env, m_host->javaClass(), m_host->method(kCopy), {HostArg::ofString(text)},
                                     nullptr, m_host->callName(kCopy));
    env->PopLocalFrame(nullptr);
    return called;
}

std::optional<std::string> JniText::text() {
    JNIEnv* env = m_host->envFor(kRead);
    if (!env) return std::nullopt;
    if (env->PushLocalFrame(2) != 0) {
        clearPendingException(env);
        log("text: out of local references reading the clipboard");
        return std::nullopt;
    }
    jobject held = env->CallStaticObjectMethod(m_host->javaClass(), m_host->method(kRead));
    std::optional<std::string> out;
    if (clearPendingException(env))
        log("host method %s threw an exception", m_host->callName(kRead).c_str());
    else if (held)
        out = toStdString(env, static_cast<jstring>(held));
    env->PopLocalFrame(nullptr);
    return out;
}

void JniText::showKeyboard(bool shown) {
    JNIEnv* env = m_host->envFor(kKeyboard);
    if (!env) return;
    if (env->PushLocalFrame(2) != 0) {
        clearPendingException(env);
        return;
    }
    invokeStatic(env, m_host->javaClass(), m_host->method(kKeyboard), {HostArg::ofBool(shown)}, nullptr,
                 m_host->callName(kKeyboard));
    env->PopLocalFrame(nullptr);
}

}  // namespace fw::jni
