// Pictures of draw lists, by the CPU rasteriser.
#include "fw/render/Picture.h"

#include <algorithm>
#include <cmath>

#include "fw/Viewport.h"
#include "fw/render/CpuRenderer.h"

namespace fw::render {

// Coordinates outside the image give transparent black, so callers need no bounds check of their
// own.
Color4B Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

Color4B Image::pixelAtDesign(float x, float y, const Size& design) const {
    int px = int(std::floor(x / design.width * float(width)));
    // Design y runs upwards and rows run downwards, hence the flip: with design height 100 and 50
    // rows, y = 100 gives row 0 and y = 0 gives row 50, which the clamp below brings back to 49.
    int py = int(std::floor((design.height - y) / design.height * float(height)));
    return pixel(std::min(px, width - 1), std::min(py, height - 1));
}

Image rasterize(const DrawList& list, int width, int height, Color4B clear, const Size& design) {
    Image image;
    // Written as !(x > 0) so that a NaN design size is turned away as well.
    if (width <= 0 || height <= 0 || !(design.width > 0) || !(design.height > 0)) return image;
    CpuRenderer renderer;
    renderer.setFit(fitDesign(design, width, height, true));
    renderer.setClearColor(clear);
    renderer.drawFrame(list);
    renderer.readPixels(image.rgba, image.width, image.height);
    return image;
}

}  // namespace fw::render
