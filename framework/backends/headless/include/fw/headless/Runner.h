// The headless automation runner: launches an application on the headless platform, plays the script,
// runs the extra frames and writes the dump and the screenshot.
#pragma once

#include <functional>

#include "fw/LaunchOptions.h"
#include "fw/Platform.h"

namespace fw::headless {

// Returns the process exit status: 0 on success, 2 on a bad script (nothing is run then), 1 when the
// application failed to launch, the data folder could not be made or a dump or screenshot could not be
// written. `afterLaunch` (may be empty) runs once right after the application launched.
int runHeadless(const LaunchOptions& options, const std::function<Application*()>& makeApp,
                const std::function<void()>& afterLaunch);

}  // namespace fw::headless
