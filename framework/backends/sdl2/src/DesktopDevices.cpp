// The desktop's small devices (see DesktopDevices.h).
#include "DesktopDevices.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "fw/Log.h"
#include "fw/Session.h"

namespace fw::sdl2 {

// Builds the path of a per-user data folder from the environment, without creating it, and passes
// text to and from SDL's clipboard.
std::string defaultDataFolder() {
    // The XDG base-directory rules: a relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + appInfo().name;
    const char* home = std::getenv("HOME");
    // An unset or relative HOME is replaced by the password database's entry, and that entry must
    // pass the same absolute-path test below before it is used.
    if (!home || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.local/share/" + appInfo().name;
}

bool SdlClipboard::setText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    warn("desktop: the clipboard refused the text: %s", SDL_GetError());
    return false;
}

std::optional<std::string> SdlClipboard::text() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* held = SDL_GetClipboardText();
    if (!held) return std::nullopt;
    // The text is copied before the free, because SDL hands over a buffer that the caller must
    // release with SDL_free.
    std::string text = held;
    SDL_free(held);
    return text;
}

}  // namespace fw::sdl2
