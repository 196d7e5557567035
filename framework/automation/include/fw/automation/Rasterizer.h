// A small software rasteriser that turns a draw list into an RGBA picture, for screenshots of headless
// runs and for tests of what was drawn.
//
// The design area (480 x 800 points, origin lower left) is mapped onto the whole picture, each axis on its
// own (a 240 x 400 picture is the design at half scale). Quads are drawn as two triangles with a top-left
// fill rule, so neighbouring quads and the two halves of one quad never cover a pixel twice. Textures are
// sampled bilinearly at the pixel centres (edges clamped), multiplied by the command's colour and blended
// into the picture with the command's blend factors, as the GLES2 renderer does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Types.h"

namespace fw::automation {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    Color4B pixel(int x, int y) const;  // (0, 0) is the top-left pixel
    // The pixel under a design point (origin lower left).
    Color4B pixelAtDesign(float x, float y, const Size& design = Size(480.f, 800.f)) const;
};

// Rasterises `list` into a width x height picture cleared to `clear`.
Image rasterize(const DrawList& list, int width = 480, int height = 800, Color4B clear = Color4B(0, 0, 0, 255),
                const Size& design = Size(480.f, 800.f));
// Writes the picture as an opaque PNG (alpha dropped, as a screen shows it). False with one log line.
bool writePng(const Image& image, const std::string& path);

}  // namespace fw::automation
