// A host class bound on its first call (see HostClass.h).
#include "HostClass.h"

#include "fw/Log.h"
#include "fw/jni/JniSupport.h"

namespace fw::jni {

HostClass::HostClass(std::string className, const char* feature, const char* withoutClass, const HostMethod* methods,
                     size_t count)
    : m_className(std::move(className)),
      m_feature(feature),
      m_withoutClass(withoutClass),
      m_methods(methods),
      m_ids(count, nullptr) {}

// At the end of the process the VM may be going away: the reference is let go only from a thread it
// still knows.
HostClass::~HostClass() {
    JNIEnv* env = nullptr;
    if (m_class && javaVM() && javaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK)
        env->DeleteGlobalRef(m_class);
}

void HostClass::bind(JNIEnv* env) {
    m_bound = true;
    jclass local = findClass(env, m_className.c_str());
    if (!local) {
        log("%s: the host has no class %s; %s", m_feature, m_className.c_str(), m_withoutClass);
        return;
    }
    m_class = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!m_class) {
        clearPendingException(env);
        log("%s: the host's class %s cannot be kept; %s", m_feature, m_className.c_str(), m_withoutClass);
        return;
    }
    for (size_t m = 0; m < m_ids.size(); ++m) {
        m_ids[m] = findStaticMethod(env, m_class, m_methods[m].name, m_methods[m].signature);
        if (!m_ids[m])
            log("%s: host class %s has no static method %s%s; that call is skipped", m_feature, m_className.c_str(),
                m_methods[m].name, m_methods[m].signature);
    }
}

JNIEnv* HostClass::envFor(size_t m) {
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        if (!m_bound) bind(env);
    }
    return m_ids[m] ? env : nullptr;
}

}  // namespace fw::jni
