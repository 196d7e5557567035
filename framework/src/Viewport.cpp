// The design's fit on a drawing surface (see fw/Viewport.h).
#include "fw/Viewport.h"

#include <algorithm>
#include <cmath>

#include "fw/Log.h"

namespace fw {

namespace {

// The side of the design at `scale`, in whole pixels: at least one, at most what the surface has.
int scaledSide(float designSide, double scale, int surfaceSide) {
    // Rounds to the nearest pixel. The clamp needs surfaceSide to be at least 1, which fitDesign
    // ensures before calling.
    const long pixels = std::lround(double(designSide) * scale);
    return int(std::clamp<long>(pixels, 1, surfaceSide));
}

// The part of a surface side left between two insets; the whole side when they leave no pixel (or are
// negative, which no host means).
void innerSpan(int side, int before, int after, int& start, int& length) {
    start = 0;
    length = side;
    if (before < 0 || after < 0 || long(before) + long(after) >= long(side)) return;
    start = before;
    length = side - before - after;
}

}  // namespace

Viewport fitDesign(const Size& design, int surfaceWidth, int surfaceHeight, bool stretch, const Insets& insets) {
    FW_ASSERT(design.width > 0 && design.height > 0, "the design size must be positive");
    Viewport v;
    v.design = design;
    v.surfaceWidth = std::max(surfaceWidth, 1);
    v.surfaceHeight = std::max(surfaceHeight, 1);
    PixelRect inner;
    innerSpan(v.surfaceWidth, insets.left, insets.right, inner.x, inner.width);
    innerSpan(v.surfaceHeight, insets.top, insets.bottom, inner.y, inner.height);
    if (stretch) {
        v.rect = inner;
        return v;
    }
    const double scale = std::min(double(inner.width) / design.width, double(inner.height) / design.height);
    const int width = scaledSide(design.width, scale, inner.width);
    const int height = scaledSide(design.height, scale, inner.height);
    v.rect = PixelRect{inner.x + (inner.width - width) / 2, inner.y + (inner.height - height) / 2, width, height};
    return v;
}

// Pixel y grows downwards and design y upwards, so y is measured from the rectangle's bottom edge.
// In the 900x600 example, pixel (500, 150) becomes (240, 240).
Vec2 Viewport::pixelToDesign(const Vec2& pixel) const {
    return Vec2((pixel.x - float(rect.x)) * design.width / float(rect.width),
                (float(rect.y + rect.height) - pixel.y) * design.height / float(rect.height));
}

Vec2 Viewport::designToPixel(const Vec2& point) const {
    return Vec2(float(rect.x) + point.x * float(rect.width) / design.width,
                float(rect.y + rect.height) - point.y * float(rect.height) / design.height);
}

// All four edges count as inside.
bool Viewport::showsPixel(const Vec2& pixel) const {
    return pixel.x >= float(rect.x) && pixel.x <= float(rect.x + rect.width) && pixel.y >= float(rect.y) &&
           pixel.y <= float(rect.y + rect.height);
}

Vec2 windowPointToPixel(const Vec2& windowPoint, const Size& windowPoints, int surfaceWidth, int surfaceHeight) {
    // A window without a size would mean dividing by zero, so the point is returned unscaled.
    if (windowPoints.width <= 0 || windowPoints.height <= 0) return windowPoint;
    return Vec2(windowPoint.x * float(surfaceWidth) / windowPoints.width,
                windowPoint.y * float(surfaceHeight) / windowPoints.height);
}

}  // namespace fw
