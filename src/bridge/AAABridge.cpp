// The bridge to the host application's activity. Each operation calls one static void method of the host
// class through the framework's host bridge (the native interface on a phone), which looks the method up
// afresh every time; a host without the class or the method makes the call a silent no-op.
#include "bridge/AAABridge.h"

#include "bridge/BridgeConfig.h"
#include "fw/HostBridge.h"
#include "fw/Log.h"

namespace {
const char* const kHostClass = "com/pellomirca/quorvantile/TopActivity";
}

extern "C" void callStaticJavaFunctionByName(const char* name) {
    FW_ASSERT(name != nullptr, "a host call needs a method name");
    fw::callHostStaticVoid(kHostClass, name, "()V", {});
}
extern "C" void callStaticJavaFunctionByNameINT(const char* name, int value) {
    FW_ASSERT(name != nullptr, "a host call needs a method name");
    fw::callHostStaticVoid(kHostClass, name, "(I)V", {fw::HostArg::ofInt(value)});
}
extern "C" void callStaticJavaFunctionByNameSTRING(const char* name, const char* text) {
    FW_ASSERT(name != nullptr, "a host call needs a method name");
    fw::callHostStaticVoid(kHostClass, name, "(Ljava/lang/String;)V", {fw::HostArg::ofString(text ? text : "")});
}

void AAABridge::startBanner() { callStaticJavaFunctionByName("CPP_startBanner"); }
void AAABridge::showBanner() { callStaticJavaFunctionByName("CPP_showBanner"); }
void AAABridge::resetBannerPosition(int position) {
    callStaticJavaFunctionByNameINT("CPP_resetBannerPosition", position);
}
void AAABridge::showOfferWall() { callStaticJavaFunctionByName("CPP_showOfferWall"); }
void AAABridge::showMoreGames(const char* packageName) {
    callStaticJavaFunctionByNameSTRING("CPP_showMoreGames", packageName ? packageName : "");
}
bool AAABridge::offersHostPages() { return fw::hostOffers().phonePages; }
bool AAABridge::canQuit() { return fw::hostOffers().quit; }
std::string AAABridge::getID(int id) { return bridgeConfigText(builtInBridgeConfig(), id); }
