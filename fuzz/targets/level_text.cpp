// The level reader: any text is read or refused with one line that names the source, never a crash; what
// it reads keeps the format's limits and reads back the same when written out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "rules/LevelFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelLayout layout;
    std::string error;
    if (!levelformat::parseLevelText(text, "t", layout, error)) {
        FUZZ_CHECK(error.rfind("t", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(layout.rows >= 1 && layout.rows <= rules::kMaxLevelRows);
    for (int8_t k : layout.cells) FUZZ_CHECK(k >= 0 && k <= rules::kBubbleKinds);
    FUZZ_CHECK(layout.bubbleCount() >= 1);
    LevelLayout again;
    FUZZ_CHECK(levelformat::parseLevelText(levelformat::levelText(layout), "t", again, error));
    FUZZ_CHECK(again == layout);
    return 0;
}
