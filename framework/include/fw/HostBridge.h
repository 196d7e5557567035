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
    static HostArg ofInt(int v) { HostArg a; a.type = Type::Int; a.i = v; return a; }
    static HostArg ofBool(bool v) { HostArg a; a.type = Type::Bool; a.i = v ? 1 : 0; return a; }
    static HostArg ofString(std::string v) { HostArg a; a.type = Type::String; a.s = std::move(v); return a; }
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    virtual bool callStaticVoid(const std::string& className, const std::string& method,
                                const std::string& signature, const std::vector<HostArg>& args) = 0;
};

// The bridge of a platform that has no phone host (the desktop, the browser): every call is a no-op with
// one debug line naming the platform, and reports the method absent.
class NoHostBridge : public HostBridge {
public:
    explicit NoHostBridge(std::string platformName) : m_platformName(std::move(platformName)) {}
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;

private:
    std::string m_platformName;
};

// Through the platform's bridge (or the logged no-op).
bool callHostStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args);

}  // namespace fw
