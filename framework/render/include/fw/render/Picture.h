// A picture of a draw list, made by the CPU rasteriser (CpuRenderer.h): headless screenshots, the
// browser's test hook and every reference picture a test compares with.
//
// The design area (480 x 800 points, origin lower left) is mapped onto the whole picture, each axis on its
// own (a 240 x 400 picture is the design at half scale), cleared to `clear` and drawn as the window draws
// it, so the picture is opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Types.h"

namespace fw::render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;          // rows top to bottom
    Color4B pixel(int x, int y) const;  // (0, 0) is the top-left pixel
    // The pixel under a design point (origin lower left).
    Color4B pixelAtDesign(float x, float y, const Size& design = Size(480.f, 800.f)) const;
};

// Rasterises `list` into a width x height picture cleared to `clear`; an empty picture when a side or
// the design has no size.
Image rasterize(const DrawList& list, int width = 480, int height = 800, Color4B clear = Color4B(0, 0, 0, 255),
                const Size& design = Size(480.f, 800.f));

}  // namespace fw::render
