// The desktop's small devices (see DesktopDevices.h).
#include "DesktopDevices.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "fw/Log.h"
#include "fw/Session.h"

namespace fw::sdl2 {

std::string defaultDataFolder() {
    // The XDG base-directory rules: a relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + appInfo().name;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.local/share/" + appInfo().name;
}

}  // namespace fw::sdl2
