// What a renderer draws of a frame, decided once for every renderer (the GL one and the CPU one alike).
//
//   skip      a list equal to the last one drawn (and nothing else changed: the fit, the colours, a lost
//             picture) is not drawn again;
//   damage    otherwise only the boxes of pixels where the two lists differ are drawn again (each with the
//             commands that reach it), when the renderer still holds the last picture; boxes that cover
//             more than kWholeFrameShare of the design area make the frame whole; a picture's box is
//             narrowed to what its texels can change (TexelReach);
//   bands     the surface beside the design is the band colour with a lighter rim along the design;
//   textures  a texture not drawn for kLetGoAfterFrames frames is let go (looked at every
//             kLetGoEveryFrames frames).
//
// The plan holds the last list drawn and retains its textures, so an equal list always means the same
// pictures. Plain data, no GL and no pixels: tested on its own.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/Types.h"
#include "fw/Viewport.h"

namespace fw::render {

// A box of pixels, x0/y0 included, x1/y1 not.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    double area() const { return empty() ? 0.0 : double(x1 - x0) * double(y1 - y0); }
    bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
PixelBox intersect(const PixelBox& a, const PixelBox& b);

// Damage boxes that together cover more than this share of the design area make the frame whole.
inline constexpr double kWholeFrameShare = 0.6;
// A texture not drawn for this many frames is let go; whether any is due is looked at this often.
inline constexpr uint64_t kLetGoAfterFrames = 600;  // ten seconds of frames
inline constexpr uint64_t kLetGoEveryFrames = 120;

// A texel coordinate as the CPU rasteriser takes it from a corner: the texture coordinate times the
// picture's size, held to 1/256 of a texel. Two frames of an animation at whole texels from each other in
// their texture are then sampled at exactly the same places, a whole number of texels apart.
double texelCoordinate(float uv, int size);

// What a picture's texels let it change of the pixels under it, narrower than its quad:
//   - a picture blended over or added changes nothing where its texels are clear (alpha 0: a clear sample
//     leaves the pixel as it is), so it reaches only as far as its texels that are not, and the texel
//     beside them that bilinear sampling mixes in;
//   - a picture that shows another part of its texture of the same shape (the next frame of an
//     animation), at the same corners, in the same colour and blend, changes only the pixels whose
//     samples meet texels that differ between the two parts.
// Each part of a texture (and each pair of parts) is looked at once, while the texture holds its decoded
// pixels; a texture that does not (GL lets them go), a command whose corners or texture coordinates do not
// form a parallelogram, any other blend, or a small picture (looking costs more than the few pixels it
// could save: a bubble, a spark) reaches its whole quad. Design points, as damageBetween.
class TexelReach {
public:
    // Pictures whose box is smaller than this (square design points) count whole.
    static constexpr float kSmallestLooked = 64.f * 64.f;

    // False: `c` changes no pixel at all (every texel it samples is clear). Else its box in `out`.
    bool reach(const DrawCommand& c, Rect& out);
    // Whether `before` becoming `after` is such a change of part; if so, `changes` tells whether any pixel
    // changes, and `out` holds their box.
    bool changedInPlace(const DrawCommand& before, const DrawCommand& after, bool& changes, Rect& out);
    size_t looked() const { return m_found.size(); }

private:
    // Texels of one texture from (x0, y0) to (x1, y1), included and not clamped; dx/dy 0 and `differ`
    // false: the texels that are not clear; `differ`: those that differ from the ones dx, dy further.
    struct Key {
        uint32_t texture;
        int x0, y0, x1, y1, dx, dy;
        bool differ;
        bool operator==(const Key& o) const;
    };
    struct Found {
        bool any = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // included
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    const Found& find(const Texture& texture, const Key& key);
    std::unordered_map<Key, Found, KeyHash> m_found;
};

// The parts of the picture that differ between two frames, in design points: the bounding boxes of the
// commands that the two lists do not share, old and new places alike (with `texels`, narrowed to what
// their texels change). The lists are walked side by side; at a difference a short look ahead finds
// commands taken away or put in, otherwise the command changed in place. Boxes that touch or nearly touch
// are merged, and the closest ones are merged until at most `maxRects` are left. Empty when the lists are
// equal.
std::vector<Rect> damageBetween(const DrawList& before, const DrawList& after, size_t maxRects = 8,
                                TexelReach* texels = nullptr);

// The commands of `list` whose bounding boxes reach `clip` (design points; touching counts), in their
// order, into `out` (cleared first). Drawn clipped to that box, they give the same pixels as the whole
// list.
void commandsWithin(const DrawList& list, const Rect& clip, DrawList& out);

// The bands beside the design: the whole surface in the band colour, then the rim (the design's rectangle
// widened by kRimPixels, within the surface) in a lighter shade; the design area is drawn over both.
struct Bands {
    static constexpr int kRimPixels = 2;
    Color4B band, rim;
    PixelBox rimBox;  // surface pixels, rows from the top
};
// Whether the fit leaves bands at all is fit.hasBands().
Bands bandsOf(const Viewport& fit, Color4B band);

// One frame's decision.
struct FrameWork {
    bool draw = false;   // false: the frame equals the last one and is not drawn
    bool whole = false;  // the whole design area
    bool bands = false;  // the bands and the rim too (nothing of the last picture is kept)
    // The boxes to clear and draw again, in the design area's pixels (origin at its top left corner, rows
    // downwards); one box of the whole area when the frame is whole.
    std::vector<PixelBox> boxes;
    // The share of the design area's pixels the boxes cover (1 when whole).
    double share = 0;
};

class FramePlan {
public:
    // The next frame is drawn whole even when its list is unchanged (the window was exposed, the fit,
    // a colour or the surface changed).
    void markDirty() { m_dirty = true; }
    bool dirty() const { return m_dirty; }

    // What to draw of `list` on `fit`. `skipUnchanged`: an unchanged list is not drawn. `pictureKept`: the
    // renderer's picture still holds the last list's (so the damage alone can be drawn again).
    const FrameWork& plan(const DrawList& list, const Viewport& fit, bool skipUnchanged, bool pictureKept);
    // The commands of `list` that reach `box` (design-area pixels, a pixel wider on each side for
    // rounding), into `out`.
    static void commandsReaching(const DrawList& list, const Viewport& fit, const PixelBox& box, DrawList& out);
    // The planned frame was drawn: `list` becomes the last one (its textures retained).
    void drawn(const DrawList& list);

    const DrawList& lastList() const { return m_lastList; }
    // The number of the frame being drawn (from 1; planned to be drawn, that is), which textures are
    // stamped with when they are drawn.
    uint64_t frame() const { return m_frame; }
    // Whether the frame just drawn is one at which unused textures are looked for.
    bool letGoDue() const { return m_frame % kLetGoEveryFrames == 0; }
    // Whether a texture last drawn at frame `lastUsed` is to be let go now.
    bool unused(uint64_t lastUsed) const { return lastUsed + kLetGoAfterFrames < m_frame; }

private:
    bool m_dirty = true;
    uint64_t m_frame = 0;
    FrameWork m_work;
    TexelReach m_texels;
    DrawList m_lastList;
    std::vector<RefPtr<Texture>> m_lastTextures, m_spareTextures;
};

// Let go of the textures of `held` (a map of texture id to an entry with `lastUsed`) that `plan` finds
// unused, calling `release(entry)` for each, when the frame just drawn is one that looks.
template <class Map, class Release>
void letGoUnused(const FramePlan& plan, Map& held, Release&& release) {
    if (!plan.letGoDue()) return;
    for (auto it = held.begin(); it != held.end();) {
        if (plan.unused(it->second.lastUsed)) {
            release(it->second);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace fw::render
