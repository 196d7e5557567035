// Native-interface support: the VM, per-thread environments, the captured class loader, the host bridge.
#include "fw/jni/JniSupport.h"

#include <pthread.h>

#include <vector>

#include "fw/Log.h"

namespace fw::jni {

namespace {

JavaVM* g_vm = nullptr;
jobject g_classLoader = nullptr;  // global reference
jmethodID g_loadClass = nullptr;  // ClassLoader.loadClass(String)
pthread_key_t g_attachedKey;      // set on threads this code attached; detaches them at exit
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

// Runs as the key's destructor, which pthreads calls only for a thread whose value is not null.
// getEnv sets the value just on threads it attached itself, so a thread that the VM already knew
// is not detached here.
void detachAtExit(void*) {
    if (g_vm) g_vm->DetachCurrentThread();
}

void makeKey() { pthread_key_create(&g_attachedKey, detachAtExit); }

// Returns a new global reference to the loader that knows the application's classes, or null.
jobject captureClassLoader(JNIEnv* env, const char* anchorClass) {
    jobject loader = nullptr;
    if (anchorClass) {
        jclass anchor = env->FindClass(anchorClass);
        if (anchor) {
            jclass classClass = env->FindClass("java/lang/Class");
            jmethodID getClassLoader =
                classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
            if (getClassLoader) loader = env->CallObjectMethod(anchor, getClassLoader);
            clearPendingException(env);
            if (classClass) env->DeleteLocalRef(classClass);
            env->DeleteLocalRef(anchor);
        } else {
            clearPendingException(env);
        }
    }
    if (!loader) {
        log("native interface: class '%s' not found at load time; using the thread's context class loader",
            anchorClass ? anchorClass : "(none)");
        jclass threadClass = env->FindClass("java/lang/Thread");
        if (threadClass) {
            jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
            jmethodID getContext = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
            jobject thread = current ? env->CallStaticObjectMethod(threadClass, current) : nullptr;
            if (clearPendingException(env)) thread = nullptr;
            if (thread && getContext) loader = env->CallObjectMethod(thread, getContext);
            if (clearPendingException(env)) loader = nullptr;
            if (thread) env->DeleteLocalRef(thread);
            env->DeleteLocalRef(threadClass);
        }
        clearPendingException(env);
    }
    if (!loader) return nullptr;
    jobject global = env->NewGlobalRef(loader);
    env->DeleteLocalRef(loader);
    return global;
}

}  // namespace

void onLoad(JavaVM* vm, const char* anchorClass) {
    FW_ASSERT(vm != nullptr, "onLoad needs the Java VM");
    pthread_once(&g_keyOnce, makeKey);
    // Stored before getEnv is called, because getEnv reads it.
    g_vm = vm;
    JNIEnv* env = getEnv();
    if (!env) return;
    // A repeated call replaces the loader, and the old global reference is released first so that
    // it does not leak.
    if (g_classLoader) {
        env->DeleteGlobalRef(g_classLoader);
        g_classLoader = nullptr;
    }
    g_classLoader = captureClassLoader(env, anchorClass);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (loaderClass) {
        g_loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        env->DeleteLocalRef(loaderClass);
    }
    // The loader and loadClass are useful only as a pair. When the method is missing the loader is
    // let go too, and findClass takes its FindClass branch.
    if (clearPendingException(env) || !g_loadClass) {
        log("native interface: ClassLoader.loadClass not found; host classes are looked up with FindClass");
        g_loadClass = nullptr;
        if (g_classLoader) env->DeleteGlobalRef(g_classLoader);
        g_classLoader = nullptr;
    }
}

JavaVM* javaVM() { return g_vm; }

JNIEnv* getEnv() {
    if (!g_vm) {
        log("native interface: no Java VM (the library was not loaded by one)");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (status == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; other failures, such as an unsupported
    // version, end here.
    if (status != JNI_EDETACHED) {
        log("native interface: GetEnv failed (%d)", int(status));
        return nullptr;
    }
    JavaVMAttachArgs attachArgs;
    attachArgs.version = JNI_VERSION_1_4;
    attachArgs.name = const_cast<char*>("qv-native");
    attachArgs.group = nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attachArgs) != JNI_OK || !env) {
        log("native interface: cannot attach this thread to the Java VM");
        return nullptr;
    }
    pthread_once(&g_keyOnce, makeKey);
    // The destructor ignores the value, but it has to be non-null for the destructor to run at
    // all.
    pthread_setspecific(g_attachedKey, env);  // detached again when the thread exits
    return env;
}

// Until the exception is cleared most native-interface calls are not allowed, so this follows each
// step that can throw.
bool clearPendingException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass findClass(JNIEnv* env, const char* slashName) {
    FW_ASSERT(env != nullptr && slashName != nullptr, "findClass needs an environment and a name");
    if (!g_classLoader || !g_loadClass) {
        jclass c = env->FindClass(slashName);
        if (clearPendingException(env)) return nullptr;
        return c;
    }
    // loadClass expects the dotted form, unlike FindClass: com/example/App becomes
    // com.example.App.
    std::string dotted(slashName);
    for (char& ch : dotted)
        if (ch == '/') ch = '.';
    jstring name = env->NewStringUTF(dotted.c_str());
    if (!name) {
        clearPendingException(env);
        return nullptr;
    }
    jobject found = env->CallObjectMethod(g_classLoader, g_loadClass, name);
    // Deleting a local reference is one of the few calls allowed while an exception is pending, so
    // it can come before the check.
    env->DeleteLocalRef(name);
    if (clearPendingException(env)) return nullptr;  // ClassNotFoundException
    return static_cast<jclass>(found);
}

jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (clearPendingException(env)) return nullptr;  // NoSuchMethodError
    return method;
}

std::string toStdString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        clearPendingException(env);
        return std::string();
    }
    // Copied before the release, after which the characters are no longer valid.
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

bool invokeStatic(JNIEnv* env, jclass cls, jmethodID method, const std::vector<HostArg>& args, jint* intResult,
                  const std::string& what) {
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].type == HostArg::Type::Int) {
            values[i].i = args[i].i;
        } else if (args[i].type == HostArg::Type::Bool) {
            // A jvalue is a union, so a flag has to be written to its boolean member; any non-zero
            // number becomes JNI_TRUE.
            values[i].z = args[i].i ? JNI_TRUE : JNI_FALSE;
        } else if (!(values[i].l = env->NewStringUTF(args[i].s.c_str()))) {
            // Strings made for earlier arguments are not deleted here; the local frame that both
            // callers in this code push frees them.
            clearPendingException(env);
            log("native interface: cannot make a Java string for %s", what.c_str());
            return false;
        }
    }
    if (intResult)
        *intResult = env->CallStaticIntMethodA(cls, method, values.data());
    else
        env->CallStaticVoidMethodA(cls, method, values.data());
    // A method that threw still counts as called, so callStaticVoid answers true for it as well.
    if (clearPendingException(env)) log("host method %s threw an exception", what.c_str());
    return true;
}

bool JniHostBridge::callStaticVoid(const std::string& className, const std::string& method,
                                   const std::string& signature, const std::vector<HostArg>& args) {
    JNIEnv* env = getEnv();
    if (!env) return false;
    // Two references a call at most, besides the class: well inside the frame's local capacity.
    if (env->PushLocalFrame(int(args.size()) + 4) != 0) {
        clearPendingException(env);
        log("native interface: out of local references calling %s.%s", className.c_str(), method.c_str());
        return false;
    }
    bool ok = false;
    jclass cls = findClass(env, className.c_str());
    if (!cls) {
        log("host has no class %s", className.c_str());
    } else {
        jmethodID mid = findStaticMethod(env, cls, method.c_str(), signature.c_str());
        if (!mid) {
            log("host class %s has no static method %s%s", className.c_str(), method.c_str(), signature.c_str());
        } else {
            ok = invokeStatic(env, cls, mid, args, nullptr, className + "." + method);
        }
    }
    env->PopLocalFrame(nullptr);
    return ok;
}

}  // namespace fw::jni
