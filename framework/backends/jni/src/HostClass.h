// A Java class of the host whose static methods the game calls: the sound class (JniAudio.h) and the
// clipboard and keyboard class (JniText.h) are each one of these.
//
// The class and its methods are looked up on the first call, from whatever thread makes it, through the
// class loader kept at load time (findClass); the class is kept as a global reference. A missing class
// gives one log line and nothing is called from then on; a missing method one log line, and that call is
// skipped from then on. The log lines name the feature the class serves:
//
//     sound: the host has no class com/example/GameAudio; the game plays without sound
//     sound: host class com/example/GameAudio has no static method stopAllEffects()V; that call is skipped
#pragma once

#include <jni.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fw::jni {

// One static method of a host class: its Java name and signature.
struct HostMethod {
    const char* name;
    const char* signature;
};

class HostClass {
public:
    // `className`: slash name ("com/example/GameAudio"); `feature`: the first word of the log lines
    // ("sound"); `withoutClass`: what the game does when the class is missing ("the game plays without
    // sound"); `methods`: the methods called, indexed as the caller's calls are (a table of static storage,
    // kept by reference).
    template <size_t N>
    HostClass(std::string className, const char* feature, const char* withoutClass, const HostMethod (&methods)[N])
        : HostClass(std::move(className), feature, withoutClass, methods, N) {}
    ~HostClass();
    HostClass(const HostClass&) = delete;
    HostClass& operator=(const HostClass&) = delete;

    // The calling thread's environment with the class bound, or null when there is no environment, no such
    // class or no method `m` (an index into the table).
    JNIEnv* envFor(size_t m);

    jclass javaClass() const { return m_class; }
    jmethodID method(size_t m) const { return m_ids[m]; }
    const std::string& className() const { return m_className; }
    const char* methodName(size_t m) const { return m_methods[m].name; }
    // "com/example/GameAudio.playEffect": a call as its log lines name it.
    std::string callName(size_t m) const { return m_className + "." + m_methods[m].name; }

private:
    HostClass(std::string className, const char* feature, const char* withoutClass, const HostMethod* methods,
              size_t count);
    void bind(JNIEnv* env);

    const std::string m_className;
    const char* const m_feature;
    const char* const m_withoutClass;
    const HostMethod* const m_methods;
    std::mutex m_bindMutex;
    bool m_bound = false;
    jclass m_class = nullptr;      // global reference, null when the host has no such class
    std::vector<jmethodID> m_ids;  // null for a method the class does not have
};

}  // namespace fw::jni
