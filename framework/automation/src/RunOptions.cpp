// The command line shared by the headless runner and the desktop window.
#include <string>

#include "TextParse.h"
#include "fw/Session.h"
#include "fw/automation/Automation.h"

namespace fw::automation {

std::string usageText() {
    return "usage: " + appInfo().name + " [options]\n"
           "\n"
           "  --headless            run without a window: virtual clock, recording devices\n"
           "  --sample              run the small sample scene instead of the game\n"
           "  --data-dir DIR        folder of the store file (created when missing);\n"
           "                        headless default: a fresh temporary folder\n"
           "  --resources DIR       folder of the game's pictures, sheets and sounds\n"
           "  --clock-start SECONDS the wall clock's start, seconds since the epoch (default 1700000000)\n"
           "  --level N             go straight to the play scene of level N\n"
           "  --script FILE|-       play a script of input commands (- reads standard input)\n"
           "  --frames N            run N more frames after the script\n"
           "  --dump FILE|-         write the state as JSON at the end (- writes standard output)\n"
           "  --screenshot FILE     write a PNG of the last frame (the window's whole drawable)\n"
           "  --verbose             print the debug log lines too (warnings are always printed)\n"
           "  --window-size WxH     the window's first size, e.g. 1280x800 (desktop)\n"
           "  --fullscreen          start fullscreen; F11 switches (desktop)\n"
           "  --stretch             stretch the picture over the whole window instead of keeping\n"
           "                        its shape between bands (desktop)\n"
           "  --hd                  headless: show the double-resolution pictures, on a surface (and\n"
           "                        screenshot) of twice the pixels\n"
           "  --host KIND           headless: play under a phone host (default), or as the desktop\n"
           "                        or the browser would (no phone pages; no quitting in a browser)\n"
           "  --autoplay FIRST-LAST --report FILE   play levels by themselves (when built in)\n"
           "  --help, --version\n"
           "\n"
           "Script commands, one a line ('#' starts a comment):\n"
           "  frames N | wait SECONDS | down X Y | move X Y | up X Y | cancel X Y | tap X Y\n"
           "  back | background | foreground | dump FILE\n"
           "  keydown NAME | keyup NAME | key NAME | wheel X Y DY\n"
           "  (NAME: left right up down space return tab escape shift; DY: notches, positive up)\n"
           "Exit status: 0 success, 1 failure while running, 2 bad arguments or a bad script line.\n";
}

namespace {

constexpr long long kMinWindowSide = 64;
constexpr long long kMaxWindowSide = 16384;

// "1280x800" (an x or X between two whole numbers in range).
bool parseWindowSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseCount(text.substr(0, x), kMaxWindowSide, w) || !parseCount(text.substr(x + 1), kMaxWindowSide, h))
        return false;
    if (w < kMinWindowSide || h < kMinWindowSide) return false;
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace

bool parseRunOptions(int argc, char** argv, RunOptions& out, std::string& error) {
    RunOptions opts;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        auto takeValue = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                error = arg + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto takeText = [&](std::string& target, const char* what) {
            if (!takeValue(what)) return false;
            if (value.empty()) {
                error = arg + " needs " + what;
                return false;
            }
            target = value;
            return true;
        };

        if (arg == "--headless") {
            if (!flag(opts.headless)) return false;
        } else if (arg == "--hd") {
            if (!flag(opts.hd)) return false;
        } else if (arg == "--sample") {
            if (!flag(opts.sample)) return false;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag(opts.help)) return false;
        } else if (arg == "--version") {
            if (!flag(opts.version)) return false;
        } else if (arg == "--verbose") {
            if (!flag(opts.verbose)) return false;
        } else if (arg == "--fullscreen") {
            if (!flag(opts.fullscreen)) return false;
        } else if (arg == "--stretch") {
            if (!flag(opts.stretch)) return false;
        } else if (arg == "--window-size") {
            if (!takeValue("a size WxH")) return false;
            if (!parseWindowSize(value, opts.windowWidth, opts.windowHeight)) {
                error = "--window-size needs a size WxH from " + std::to_string(kMinWindowSide) + " to " +
                        std::to_string(kMaxWindowSide) + " on each side, like 1280x800, not '" + value + "'";
                return false;
            }
        } else if (arg == "--host") {
            if (!takeValue("phone, desktop or browser")) return false;
            if (value != "phone" && value != "desktop" && value != "browser") {
                error = "--host needs phone, desktop or browser, not '" + value + "'";
                return false;
            }
            opts.host = value;
        } else if (arg == "--data-dir") {
            if (!takeText(opts.dataDir, "a folder")) return false;
        } else if (arg == "--resources") {
            if (!takeText(opts.resources, "a folder")) return false;
        } else if (arg == "--script") {
            if (!takeText(opts.scriptPath, "a file (or -)")) return false;
        } else if (arg == "--dump") {
            if (!takeText(opts.dumpPath, "a file (or -)")) return false;
        } else if (arg == "--screenshot") {
            if (!takeText(opts.screenshotPath, "a file")) return false;
        } else if (arg == "--clock-start") {
            if (!takeValue("a number of seconds")) return false;
            double v = 0;
            if (!parseReal(value, v) || v < 0) {
                error = "--clock-start needs a number of seconds since the epoch, not '" + value + "'";
                return false;
            }
            opts.clockStart = v;
        } else if (arg == "--level") {
            if (!takeValue("a level number")) return false;
            long long v = 0;
            if (!parseCount(value, 1000000, v) || v < 1) {
                error = "--level needs a level number of 1 or more, not '" + value + "'";
                return false;
            }
            opts.level = int(v);
        } else if (arg == "--frames") {
            if (!takeValue("a number of frames")) return false;
            long long v = 0;
            if (!parseCount(value, 100000000, v)) {
                error = "--frames needs a number of frames (0 to 100000000), not '" + value + "'";
                return false;
            }
            opts.frames = int(v);
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    out = opts;
    return true;
}

}  // namespace fw::automation
