// The script part of the --help text (the options part is the core's, fw/LaunchOptions.h).
#include "fw/automation/Automation.h"

namespace fw::automation {

std::string scriptUsageText() {
    return "\n"
           "Script commands, one a line ('#' starts a comment):\n"
           "  frames N | wait SECONDS | down X Y | move X Y | up X Y | cancel X Y | tap X Y\n"
           "  back | background | foreground | dump FILE\n"
           "  keydown NAME | keyup NAME | key NAME | wheel X Y DY\n"
           "  clipboard TEXT    (another program copies TEXT)\n"
           "  (NAME: left right up down space return tab escape shift; DY: notches, positive up)\n"
           "Exit status: 0 success, 1 failure while running, 2 bad arguments or a bad script line.\n";
}

}  // namespace fw::automation
