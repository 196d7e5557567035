// The picture decoders (PNG and JPEG, whatever the bytes claim to be): a picture is either refused with
// a reason or decoded to exactly its declared size, never beyond the largest texture, and the header
// check alone agrees with the decoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "fw/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    int w = 0, h = 0, headerW = 0, headerH = 0;
    std::vector<uint8_t> rgba;
    std::string error, headerError;
    const bool header = fw::Texture::pictureSize(bytes, headerW, headerH, headerError);
    if (!fw::Texture::decodePixels(bytes, w, h, rgba, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(rgba.empty());
        return 0;
    }
    FUZZ_CHECK(header);  // nothing decodes that the header check refused
    FUZZ_CHECK(w == headerW && h == headerH);
    FUZZ_CHECK(w > 0 && h > 0 && w <= fw::largestTextureSide() && h <= fw::largestTextureSide());
    FUZZ_CHECK(rgba.size() == size_t(w) * size_t(h) * 4);
    return 0;
}
