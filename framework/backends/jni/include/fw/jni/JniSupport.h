// Native-interface support: the Java VM, the calling thread's environment and the host's classes.
//
// JNI_OnLoad hands the VM over with onLoad(). At that moment the loading thread can see the application's
// classes (the library belongs to the class loader that loaded it); onLoad keeps that class loader, taken
// from a class the application is known to have, so that later lookups find application classes from any
// thread. A native thread attached later would otherwise see only the system class loader, which does not
// know them (as on a phone).
//
// getEnv() returns the calling thread's environment, attaching a thread the VM does not know yet; such a
// thread is detached again when it exits.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "fw/HostBridge.h"

namespace fw::jni {

// Keeps the VM and captures the class loader of `anchorClass` ("com/example/App"), or the loading thread's
// context class loader when that class cannot be found (one log line). Call once, from JNI_OnLoad.
void onLoad(JavaVM* vm, const char* anchorClass);
JavaVM* javaVM();

// The calling thread's environment, or null (one log line) when there is no VM or attaching fails.
JNIEnv* getEnv();

// A class by its slash name, looked up through the captured class loader (or FindClass when none was
// captured). A new local reference, or null when the class is missing; any pending exception is cleared.
jclass findClass(JNIEnv* env, const char* slashName);

// A static method of `cls` by its name and signature ("(Ljava/lang/String;)V"), or null when the class has
// no such method; any pending exception is cleared.
jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature);

// Clears a pending Java exception; true when there was one.
bool clearPendingException(JNIEnv* env);

// A Java string as UTF-8 (modified UTF-8, as the VM gives it). Empty for null.
std::string toStdString(JNIEnv* env, jstring text);

// Calls a static method that was looked up already, with `args` converted (texts as new Java strings).
// `intResult` null: a void method; else an int method, whose answer lands there. False when an argument
// cannot be made (nothing is called); a method that threw was called: its exception is cleared with one
// log line naming `what`. Needs room for one local reference per argument.
bool invokeStatic(JNIEnv* env, jclass cls, jmethodID method, const std::vector<HostArg>& args, jint* intResult,
                  const std::string& what);

// The host bridge over the native interface: every call looks the class and the static method up afresh.
// A missing class or method clears the pending exception and answers false; an exception thrown by the
// method itself is cleared with one log line.
class JniHostBridge : public HostBridge {
public:
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;
};

}  // namespace fw::jni
