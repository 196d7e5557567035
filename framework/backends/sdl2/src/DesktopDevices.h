// The desktop's small devices: the user's data folder.
#pragma once

#include <string>

#include "fw/HostBridge.h"
#include "fw/Platform.h"

namespace fw::sdl2 {

// $XDG_DATA_HOME/NAME, else ~/.local/share/NAME, NAME being the application's file name (fw::appInfo);
// empty when neither can be found.
std::string defaultDataFolder();

}  // namespace fw::sdl2
