// The script part of the --help text (the options part is the core's, fw/LaunchOptions.h).
#include "fw/automation/Automation.h"

namespace fw::automation {

std::string scriptUsageText() {
    return "\n"
           "Script commands, one a line ('#' starts a comment; X Y in design points, origin lower left):\n" +
           scriptCommandsUsage() +
           "Exit status: 0 success, 1 failure while running, 2 bad arguments or a bad script line.\n";
}

}  // namespace fw::automation
