// Placeholder bodies until the bridge lands: every operation reaches the host through the framework.
#include "shell/AAABridge.h"

#include "fw/HostBridge.h"

namespace {
// Slash-separated, as JNI names classes. NativeEntries.cpp holds the same path in kActivityClass,
// so a renamed Java class means changing both.
const char* const kHostClass = "com/pellomirca/quorvantile/TopActivity";
}

extern "C" void callStaticJavaFunctionByName(const char* name) {
    fw::callHostStaticVoid(kHostClass, name, "()V", {});
}
extern "C" void callStaticJavaFunctionByNameINT(const char* name, int value) {
    // The descriptor must match the Java method exactly: (I)V takes one int and returns nothing.
    // On a mismatch the method is not found and the call does nothing.
    fw::callHostStaticVoid(kHostClass, name, "(I)V", {fw::HostArg::ofInt(value)});
}
extern "C" void callStaticJavaFunctionByNameSTRING(const char* name, const char* text) {
    // A null text goes out as an empty string, so the Java method still runs.
    fw::callHostStaticVoid(kHostClass, name, "(Ljava/lang/String;)V", {fw::HostArg::ofString(text ? text : "")});
}

void AAABridge::startBanner() { callStaticJavaFunctionByName("CPP_startBanner"); }
void AAABridge::showBanner() { callStaticJavaFunctionByName("CPP_showBanner"); }
void AAABridge::resetBannerPosition(int position) { callStaticJavaFunctionByNameINT("CPP_resetBannerPosition", position); }
void AAABridge::showOfferWall() { callStaticJavaFunctionByName("CPP_showOfferWall"); }
void AAABridge::showMoreGames(const char* packageName) {
    callStaticJavaFunctionByNameSTRING("CPP_showMoreGames", packageName ? packageName : "");
}
std::string AAABridge::getID(int) { return "ERROR:OOPS!empty"; }
