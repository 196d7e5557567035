// Writing screenshots.
#include "fw/automation/Screenshot.h"

#include <cstdint>
#include <vector>

#include "fw/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wshadow=local"
#endif
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace fw::automation {

// Checks that the picture has a size, packs its RGBA pixels into RGB and lets stb_image_write make
// the file; either failure logs one line and returns false.
bool writePng(const render::Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) {
        warn("cannot write the screenshot '%s': the picture is empty", path.c_str());
        return false;
    }
    // Each factor is widened before multiplying, so a large picture does not overflow int.
    std::vector<uint8_t> rgb(size_t(image.width) * size_t(image.height) * 3);
    // Pixel 2 reads bytes 8 to 10 and writes bytes 6 to 8; byte 11, its alpha, is skipped.
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i) {
        rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
        rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    }
    // The last argument is the length of a row in bytes: rows follow each other without padding.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3)) {
        warn("cannot write the screenshot '%s'", path.c_str());
        return false;
    }
    return true;
}

}  // namespace fw::automation
