// The desktop's small devices: the user's data folder, SDL's clipboard.
#pragma once

#include <string>

#include "fw/Clipboard.h"
#include "fw/HostBridge.h"
#include "fw/Platform.h"

namespace fw::sdl2 {

// $XDG_DATA_HOME/NAME, else ~/.local/share/NAME, NAME being the application's file name (fw::appInfo);
// empty when neither can be found.
std::string defaultDataFolder();

// The desktop's clipboard through SDL (its video subsystem must be up).
class SdlClipboard : public Clipboard {
public:
    bool setText(const std::string& text) override;
    std::optional<std::string> text() override;
};

}  // namespace fw::sdl2
