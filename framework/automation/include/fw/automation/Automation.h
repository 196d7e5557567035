// The automation contract shared by every backend that can be driven by a script: the command line.
//
// The command line is the core's (fw/LaunchOptions.h); RunOptions is its old name here.
//
// The script language and its player are in fw/automation/Script.h, the state dump in
// fw/automation/StateDump.h (both included here for the callers that use all three).
#pragma once

#include <string>

#include "fw/LaunchOptions.h"
#include "fw/automation/Script.h"
#include "fw/automation/StateDump.h"

namespace fw::automation {

// ----- the command line (fw/LaunchOptions.h)

using RunOptions = fw::LaunchOptions;
// The script commands and exit statuses part of the --help text.
std::string scriptUsageText();

}  // namespace fw::automation
