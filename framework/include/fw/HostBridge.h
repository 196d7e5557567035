// Calls from the game to static methods of the host application (the Java activity on a phone).
//
// The backend installs a HostBridge: the native-interface one on a phone and under the Java host test, a
// recording one headless, none elsewhere (then every call is a no-op with a debug line). A call names
// the class, the method and its signature; it returns false when the host has no such class or method.
#pragma once

#include <string>
#include <vector>

namespace fw {

struct HostArg {
    enum class Type { Int, Bool, String } type = Type::Int;
    int i = 0;  // Int, and Bool as 0 or 1
    std::string s;
    static HostArg ofInt(int v) {
        HostArg a;
        a.type = Type::Int;
        a.i = v;
        return a;
    }
    static HostArg ofBool(bool v) {
        HostArg a;
        a.type = Type::Bool;
        a.i = v ? 1 : 0;
        return a;
    }
    static HostArg ofString(std::string v) {
        HostArg a;
        a.type = Type::String;
        a.s = std::move(v);
        return a;
    }
};

// What the host around the game can do for it; the screens ask before they offer a button that needs it.
struct HostOffers {
    // A phone host: its market, offer wall and promotions (the more-games page, the promotion on the exit
    // page, the More buttons).
    bool phonePages = true;
    // The application can close itself (a browser page cannot).
    bool quit = true;
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    virtual bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                                const std::vector<HostArg>& args) = 0;
    // A bridge to a phone host offers everything.
    virtual HostOffers offers() const { return HostOffers{}; }
};

// The bridge of a platform that has no phone host (the desktop, the browser): every call is a no-op with
// one debug line naming the platform, and reports the method absent.
// It offers no phone pages; `canQuit` says whether the application can close itself there.
class NoHostBridge : public HostBridge {
public:
    explicit NoHostBridge(std::string platformName, bool canQuit = true)
        : m_platformName(std::move(platformName)), m_canQuit(canQuit) {}
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;
    HostOffers offers() const override { return HostOffers{false, m_canQuit}; }

private:
    std::string m_platformName;
    bool m_canQuit;
};

// What the platform's bridge offers; without a bridge: no phone pages, and the application can quit.
HostOffers hostOffers();

// Through the platform's bridge (or the logged no-op).
bool callHostStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args);

}  // namespace fw
