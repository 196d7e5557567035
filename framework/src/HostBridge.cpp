// Calls to the host application: through the platform's bridge, or a logged no-op without one.
#include "fw/HostBridge.h"

#include "fw/Log.h"
#include "fw/Platform.h"

namespace fw {

// Signature and arguments are ignored; the false result matches what callHostStaticVoid gives with
// no bridge at all, so only the log text tells the two cases apart.
bool NoHostBridge::callStaticVoid(const std::string& className, const std::string& method, const std::string&,
                                  const std::vector<HostArg>&) {
    log("host call %s.%s skipped: the %s has no host", className.c_str(), method.c_str(), m_platformName.c_str());
    return false;
}

HostOffers hostOffers() {
    // Looked up afresh on each call, so the answer follows whichever bridge the platform holds
    // then.
    if (const HostBridge* bridge = platform().hostBridge.get()) return bridge->offers();
    return HostOffers{false, true};
}

bool callHostStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) {
    // The bridge's own result is passed back unchanged.
    if (HostBridge* bridge = platform().hostBridge.get())
        return bridge->callStaticVoid(className, method, signature, args);
    log("host call %s ignored: no host", method.c_str());
    return false;
}

}  // namespace fw
