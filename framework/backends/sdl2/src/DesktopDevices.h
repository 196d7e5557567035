// The desktop's small devices: the real clock, the absent host, the user's data folder.
#pragma once

#include <chrono>
#include <string>

#include "fw/HostBridge.h"
#include "fw/Platform.h"

namespace fw::sdl2 {

// Monotonic time since the program started and the system's wall clock.
class RealClock : public Clock {
public:
    double monotonicSeconds() const override;
    double wallSeconds() const override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// A desktop has no phone host: every call is a no-op with one debug line and reports the method absent.
class NoHostBridge : public HostBridge {
public:
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;
};

// $XDG_DATA_HOME/quorvantile, else ~/.local/share/quorvantile; empty when neither can be found.
std::string defaultDataFolder();

}  // namespace fw::sdl2
