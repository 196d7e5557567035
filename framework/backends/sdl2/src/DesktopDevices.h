// The desktop's small devices: the absent host, the user's data folder.
#pragma once

#include <string>

#include "fw/HostBridge.h"
#include "fw/Platform.h"

namespace fw::sdl2 {

// A desktop has no phone host: every call is a no-op with one debug line and reports the method absent.
class NoHostBridge : public HostBridge {
public:
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;
};

// $XDG_DATA_HOME/NAME, else ~/.local/share/NAME, NAME being the application's file name (fw::appInfo);
// empty when neither can be found.
std::string defaultDataFolder();

}  // namespace fw::sdl2
