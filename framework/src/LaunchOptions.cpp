// The one parser of the command line (fw/LaunchOptions.h).
#include "fw/LaunchOptions.h"

#include <set>

#include "fw/NumberText.h"
#include "fw/Session.h"

namespace fw {

// The name comes from appInfo(); the rest of the text is fixed. An option or limit changed in the
// parser below must be changed here by hand too, such as the 4096 that kMaxWindowSide also holds.
std::string launchOptionsUsage() {
    return "usage: " + appInfo().name +
           " [options]\n"
           "\n"
           "  --headless            run without a window: virtual clock, recording devices\n"
           "  --sample              run the small sample scene instead of the game\n"
           "  --data-dir DIR        folder of the store file (created when missing);\n"
           "                        headless default: a fresh temporary folder\n"
           "  --resources DIR       folder of the game's pictures, sheets and sounds\n"
           "  --clock-start SECONDS the wall clock's start, seconds since the epoch (default 1700000000)\n"
           "  --level N             go straight to the play scene of level N\n"
           "  --level-file FILE     go straight to the play scene of a level file\n"
           "  --level-code CODE     go straight to the play scene of a level's share code (Q1-...)\n"
           "  --check-level FILE|CODE  print whether the level can be won, and in how many shots\n"
           "                        (exit status 0: winnable, 1: no win found, 2: not a sound level)\n"
           "  --script FILE|-       play a script of input commands (- reads standard input)\n"
           "  --frames N            run N more frames after the script\n"
           "  --dump FILE|-         write the state as JSON at the end (- writes standard output)\n"
           "  --screenshot FILE     write a PNG of the last frame (the window's whole drawable)\n"
           "  --verbose             print the debug log lines too (warnings are always printed)\n"
           "  --window-size WxH     the window's first size, e.g. 1280x800, at most 4096 a side and\n"
           "                        what the display shows (desktop)\n"
           "  --fullscreen          start fullscreen; F11 switches (desktop)\n"
           "  --stretch             stretch the picture over the whole window instead of keeping\n"
           "                        its shape between bands (desktop)\n"
           "  --hd                  headless: show the double-resolution pictures, on a surface (and\n"
           "                        screenshot) of twice the pixels\n"
           "  --host KIND           headless: play under a phone host (default), or as the desktop\n"
           "                        or the browser would (no phone pages; no quitting in a browser)\n"
           "  --autoplay FIRST-LAST --report FILE   play levels by themselves (when built in)\n"
           "  --help, --version\n";
}

namespace {

// Both window limits are inclusive, so 64x64 and 4096x4096 are accepted. The error text for
// --window-size is built from these constants and follows a change to them.
constexpr long long kMinWindowSide = 64;
// A window's pixels are drawn and kept on the CPU for some ways of drawing: 4096 a side is 64 MiB.
constexpr long long kMaxWindowSide = 4096;
// The wall clock's start: from the epoch to the last second of the year 9999 (finite, and whole seconds
// of it fit every seed computation).
constexpr double kLatestClockStart = 253402300799.0;
// The upper limit handed to parseCount for --level and for both ends of --autoplay. It lies well
// inside the range of int, which the casts after parsing rely on.
constexpr long long kMostLevel = 1000000;

// "1280x800" (an x or X between two whole numbers in range).
bool parseWindowSize(const std::string& text, int& width, int& height) {
    // The split is at the first x: in "1280x800" it is at index 4, which leaves "1280" and "800".
    // Text without an x is refused.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    // parseCount is given just the upper limit; the lower one is checked on the next step.
    if (!parseCount(text.substr(0, x), kMaxWindowSide, w) || !parseCount(text.substr(x + 1), kMaxWindowSide, h))
        return false;
    if (w < kMinWindowSide || h < kMinWindowSide) return false;
    // Written only after both sides have passed, so a refused size leaves the caller's width and
    // height as they were.
    width = int(w);
    height = int(h);
    return true;
}

// "3-17" (two level numbers, the first not above the second) or "7" (one level).
bool parseLevelRange(const std::string& text, int& first, int& last) {
    // "3-17" has its dash at index 1 and gives a = 3 and b = 17. "7" has no dash, so the one
    // number becomes both ends.
    const size_t dash = text.find('-');
    long long a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!parseCount(text, kMostLevel, a)) return false;
        b = a;
    } else if (!parseCount(text.substr(0, dash), kMostLevel, a) || !parseCount(text.substr(dash + 1), kMostLevel, b)) {
        return false;
    }
    // One test of the low end is enough, since a >= 1 and a <= b make b at least 1 as well. "0-5"
    // fails the first half and "9-3" the second.
    if (a < 1 || a > b) return false;
    first = int(a);
    last = int(b);
    return true;
}

// Which options may go with the runs that take only a few.
bool checkCombinations(const LaunchOptions& o, const std::set<std::string>& given, std::string& error) {
    // Help and version win over every clash below, so --help together with --report still
    // succeeds. An option that is malformed in itself has already failed in the parse loop before
    // this point.
    if (o.help || o.version) return true;
    // An empty text stands for "not given" throughout these checks. That works because takeText
    // refuses empty values.
    if (!o.levelFile.empty() && !o.levelCode.empty()) {
        error = "--level-file and --level-code both name the level to play: give one";
        return false;
    }
    // The parser refuses level numbers under 1, so a level above 0 serves as the mark that --level
    // was given.
    if (o.level > 0 && (!o.levelFile.empty() || !o.levelCode.empty())) {
        // The check above has ruled out file and code together, so if the file is empty it must be
        // the code that clashes.
        error = std::string("--level and ") + (o.levelFile.empty() ? "--level-code" : "--level-file") +
                " both name the level to play: give one";
        return false;
    }
    if (o.sample && (o.level > 0 || !o.levelFile.empty() || !o.levelCode.empty())) {
        // By now at most one of the three ways to name a level is set, so the first one found is
        // the one to report.
        error = std::string(o.level > 0            ? "--level"
                            : !o.levelFile.empty() ? "--level-file"
                                                   : "--level-code") +
                " plays a level of the game, not of --sample";
        return false;
    }
    // This run goes with --verbose and nothing else. The set is sorted, so with several misfits
    // the error names the alphabetically first: --frames before --script, whatever their order on
    // the command line.
    if (!o.checkLevel.empty()) {
        for (const std::string& name : given)
            if (name != "--check-level" && name != "--verbose") {
                error = "unknown option '" + name + "' with --check-level";
                return false;
            }
        return true;
    }
    // This has to come before the --report check further down: an autoplay run returns from inside
    // this block, so that check sees just the runs without autoplay.
    if (o.autoplay()) {
        const std::set<std::string> allowed = {"--autoplay",  "--report",      "--headless", "--data-dir",
                                               "--resources", "--clock-start", "--verbose"};
        for (const std::string& name : given)
            if (!allowed.count(name)) {
                error = "unknown option '" + name + "' with --autoplay";
                return false;
            }
        // The pair is enforced in both directions: autoplay without a report fails here, a report
        // without autoplay fails below.
        if (o.reportPath.empty()) {
            error = "--autoplay needs --report FILE";
            return false;
        }
        return true;
    }
    if (!o.reportPath.empty()) {
        error = "--report goes with --autoplay";
        return false;
    }
    return true;
}

}  // namespace

// Goes through the arguments once, filling a local copy, and stops at the first error. The
// caller's out is assigned only after the combinations have been checked too, so on false it is
// unchanged and error holds the reason. An option given twice keeps its last value.
bool parseLaunchOptions(int argc, char** argv, LaunchOptions& out, std::string& error) {
    LaunchOptions opts;
    std::set<std::string> given;
    // Index 0 is the program's own name. takeValue also moves i forward when an option's value is
    // the next argument.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        // rfind with position 0 is a test for the prefix "--". "--level=5" becomes the name
        // "--level" and the value "5". The split is at the first equals sign, so "--data-dir=a=b"
        // keeps "a=b" as its value.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Recorded after the split, so checkCombinations compares bare names whichever way the
        // value was written.
        given.insert(arg);
        // The flag and value helpers capture by reference and work on this turn's arg and value.
        // Since the test is for the equals sign and not for text after it, "--headless=" is
        // refused just like "--headless=1".
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // An inline value is used as it is, even when empty. Otherwise the next argument is
        // consumed, so that the loop does not read it as an option. It is taken even if it begins
        // with a dash, which lets "--script -" mean standard input.
        auto takeValue = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                error = arg + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Adds the refusal of an empty value, which both "--dump=" and an empty next argument
        // would give. Without it such an option would later look as if it had not been given.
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
            // The match is exact, so "Phone" is refused. The text itself is stored, and code that
            // reads host can count on one of these spellings when the option was given.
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
        } else if (arg == "--level-file") {
            if (!takeText(opts.levelFile, "a level file")) return false;
        } else if (arg == "--level-code") {
            if (!takeText(opts.levelCode, "a level code")) return false;
        } else if (arg == "--check-level") {
            if (!takeText(opts.checkLevel, "a level file or code")) return false;
        } else if (arg == "--report") {
            if (!takeText(opts.reportPath, "a file")) return false;
        } else if (arg == "--autoplay") {
            if (!takeValue("a range of levels FIRST-LAST")) return false;
            if (!parseLevelRange(value, opts.autoplayFirst, opts.autoplayLast)) {
                error = "--autoplay needs a range of levels FIRST-LAST with 1 <= FIRST <= LAST, not '" + value + "'";
                return false;
            }
        } else if (arg == "--clock-start") {
            if (!takeValue("a number of seconds")) return false;
            double v = 0;
            // The range test is written as a negated "inside" so that a NaN is refused: every
            // comparison with NaN is false, and asking for v < 0 or v > limit would let it
            // through.
            if (!parseReal(value, v) || !(v >= 0 && v <= kLatestClockStart)) {
                error =
                    "--clock-start needs a number of seconds since the epoch (0 to 253402300799), not '" + value + "'";
                return false;
            }
            opts.clockStart = v;
        } else if (arg == "--level") {
            if (!takeValue("a level number")) return false;
            long long v = 0;
            if (!parseCount(value, kMostLevel, v) || v < 1) {
                error = "--level needs a level number of 1 or more, not '" + value + "'";
                return false;
            }
            opts.level = int(v);
        } else if (arg == "--frames") {
            if (!takeValue("a number of frames")) return false;
            long long v = 0;
            // Zero frames is accepted here, unlike level zero above. The limit of 100000000 fits
            // an int, so the cast below keeps the number.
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
    // Runs after the loop because the rules concern the whole set of options; their order on the
    // command line makes no difference.
    if (!checkCombinations(opts, given, error)) return false;
    out = opts;
    return true;
}

}  // namespace fw
