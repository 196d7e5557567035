// Where the design area lands on a drawing surface, and the mapping between the two.
//
// fitDesign is the one rule every backend uses: give it the design size (points), the drawable's size in
// pixels and whether to stretch, and it says which pixels show the design and how a pixel of the surface
// maps to a design point (for touches) and back (for drawing).
//
//   uniform (the default): one scale for both axes, the largest whole-pixel size that fits, centred; what
//            is left of the surface is two bands, beside or above and below, that show no design point.
//   stretch:  each axis on its own, the design covers every pixel (the phone's exact fit).
//
// Insets are pixels along the surface's edges that the design keeps clear of (a phone's status and gesture
// bars, its camera cut-outs): the design is fitted into what is left, and the inset pixels are band.
//
// Pixels count from the surface's top left corner, as windows, pictures and pointer events do. A window
// whose pixels are denser than its points (a HiDPI screen) reports pointer positions in points: turn them
// into drawable pixels with windowPointToPixel first.
#pragma once

#include "fw/Types.h"

namespace fw {

// A rectangle of whole pixels; origin top left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Pixels along each edge of a surface that the design keeps clear of.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct Viewport {
    Size design{480.f, 800.f};  // design points
    int surfaceWidth = 480;     // the whole drawable, pixels
    int surfaceHeight = 800;
    PixelRect rect{0, 0, 480, 800};  // the pixels that show the design area

    // A point of the surface (pixels, origin top left) in design points (origin lower left). Points in
    // the bands map outside the design area.
    Vec2 pixelToDesign(const Vec2& pixel) const;
    // A design point (origin lower left) on the surface (pixels, origin top left).
    Vec2 designToPixel(const Vec2& point) const;
    // Whether a point of the surface shows the design (edges included), not a band.
    bool showsPixel(const Vec2& pixel) const;
    bool hasBands() const { return rect.width < surfaceWidth || rect.height < surfaceHeight; }
    // The bottom of `rect` counted from the surface's bottom edge, as GL's viewport and scissor want it.
    int rectBottomUp() const { return surfaceHeight - rect.y - rect.height; }
    bool operator==(const Viewport& o) const {
        return design == o.design && surfaceWidth == o.surfaceWidth && surfaceHeight == o.surfaceHeight &&
               rect == o.rect;
    }
};

// The fit of a design (points, both sides positive) on a drawable of the given pixels, inside `insets`. A
// surface side below one pixel (a minimised window) counts as one pixel, and insets that leave less than
// a pixel are ignored on that axis, so the result is always usable.
Viewport fitDesign(const Size& design, int surfaceWidth, int surfaceHeight, bool stretch, const Insets& insets = {});

// A pointer position in window points (origin top left) in drawable pixels: the two differ by the
// screen's pixel density. A window of no size leaves the point as it is.
Vec2 windowPointToPixel(const Vec2& windowPoint, const Size& windowPoints, int surfaceWidth, int surfaceHeight);

}  // namespace fw
