// The automation script reader: any text is either refused with a message naming a line (and nothing
// kept), or read into commands with sane values that a player could run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "fw/automation/Automation.h"

using fw::automation::Script;
using fw::automation::ScriptCommand;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!Script::parse(text, script, error)) {
        FUZZ_CHECK(script.empty());
        FUZZ_CHECK(error.rfind("script line ", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(error.empty());
    uint64_t frames = 0;
    int lastLine = 0;
    for (const ScriptCommand& c : script.commands()) {
        FUZZ_CHECK(c.line >= 1 && c.line >= lastLine);
        lastLine = c.line;
        switch (c.kind) {
            case ScriptCommand::Kind::Frames:
                FUZZ_CHECK(c.frames >= 0);
                frames += uint64_t(c.frames);
                break;
            case ScriptCommand::Kind::Down:
            case ScriptCommand::Kind::Move:
            case ScriptCommand::Kind::Up:
            case ScriptCommand::Kind::Cancel: FUZZ_CHECK(std::isfinite(c.point.x) && std::isfinite(c.point.y)); break;
            case ScriptCommand::Kind::Dump: FUZZ_CHECK(!c.file.empty()); break;
            default: break;
        }
    }
    FUZZ_CHECK(script.totalFrames() == frames);
    return 0;
}
