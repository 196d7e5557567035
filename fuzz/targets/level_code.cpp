// The share code decoder: any text is decoded or refused with one line, never a crash or an unbounded
// inflate; a decoded level's own code decodes to the same rows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "rules/LevelFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // Half the inputs are given the prefix, so the fuzzer reaches the base64url and zlib layers at once.
    std::string code(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1)) code = levelformat::kCodePrefix + code.substr(1);
    LevelLayout layout;
    std::string error;
    if (!levelformat::decodeCode(code, layout, error)) {
        FUZZ_CHECK(error.rfind("level code", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(layout.rows >= 1 && layout.rows <= rules::kMaxLevelRows);
    FUZZ_CHECK(layout.name.empty() && layout.author.empty());
    LevelLayout again;
    FUZZ_CHECK(levelformat::decodeCode(levelformat::encodeCode(layout), again, error));
    FUZZ_CHECK(again == layout);
    return 0;
}
