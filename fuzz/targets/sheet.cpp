// The sprite-sheet reader: a sheet's text either yields frames whose rectangles are in range and an atlas
// name inside the resources, or is refused with a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "fw/Files.h"
#include "fw/Sprite.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    fw::setResourceRoot("/nonexistent-fuzz-resources");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fw::SpriteFrameCache::Sheet sheet;
    std::string error;
    if (!fw::SpriteFrameCache::parseSheet(text, "sheets/fuzz.plist", sheet, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(sheet.frames.empty());
        return 0;
    }
    FUZZ_CHECK(!sheet.atlasPath.empty());
    // A name that climbs out of the resources resolves to nothing rather than to a file elsewhere.
    std::string resolved = fw::resourcePath(sheet.atlasPath);
    if (!resolved.empty()) FUZZ_CHECK(resolved.rfind(fw::resourceRoot(), 0) == 0);
    for (const auto& f : sheet.frames) {
        FUZZ_CHECK(std::isfinite(f.rect.origin.x) && std::isfinite(f.rect.origin.y));
        FUZZ_CHECK(f.rect.size.width > 0 && f.rect.size.height > 0);
        FUZZ_CHECK(std::isfinite(f.rect.size.width) && std::isfinite(f.rect.size.height));
        FUZZ_CHECK(std::isfinite(f.offset.x) && std::isfinite(f.offset.y));
        FUZZ_CHECK(f.originalSize.width >= 0 && f.originalSize.height >= 0);
    }
    return 0;
}
