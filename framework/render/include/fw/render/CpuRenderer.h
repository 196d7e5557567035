// The one CPU rasteriser: the draw list drawn on the CPU into a picture in memory. The desktop shows it
// where the machine has no graphics hardware, and every screenshot and reference picture is made by it
// (Picture.h).
//
// A GL context on such a machine is itself a software rasteriser, and a costly one to keep: it loads a
// shader compiler, starts threads that wake for every frame and holds tens of megabytes. Drawing the
// game's quads here needs none of it: most of what a frame redraws is pictures at their own size, which
// are copied row by row; pictures that are turned, scaled or placed between pixels are sampled
// bilinearly with edges clamped, as GL samples them, and the triangles follow GL's fill rule (pixel
// centres, top-left edges owned, 8 bits below the pixel), so a picture matches the GL renderer's to
// within rounding.
//
// What it draws of a frame is the frame plan's decision (FramePlan.h), as on GL: a list equal to the last
// one is not drawn again; otherwise only the boxes of damage since the last frame are drawn, or the whole
// design area. The picture's alpha is always opaque (a window has none), so destination-alpha blends
// see 1; a factor that is none of fw::BlendFactor is drawn as fw::drawnBlendFactor says.
//
// A frame whose top command is a plain colour over the whole design area (the fade between two screens)
// keeps the picture of what lies beneath it: while the colour changes from frame to frame, only what
// changes beneath is drawn there and the colour is blended over it, the very bytes a whole draw gives;
// once the colour goes, the picture beneath is the frame.
//
// A large box (a whole frame on a big window) is drawn in bands of rows on a few threads of one small
// pool that lives as long as the process; every pixel's arithmetic depends on its own position only, so
// the picture is the very one a single thread draws.
//
// Pixels of textures loaded from files are decoded on their first draw and kept while they are drawn;
// those not drawn for a while are let go (decoded again should they come back).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/Viewport.h"
#include "fw/render/FramePlan.h"

namespace fw::render {

struct PreparedCommand;

class CpuRenderer : public Renderer {
public:
    // Boxes of at least this many pixels are drawn in bands on several threads.
    static constexpr double kBandedPixels = 600000;

    CpuRenderer();
    ~CpuRenderer() override;
    CpuRenderer(const CpuRenderer&) = delete;
    CpuRenderer& operator=(const CpuRenderer&) = delete;

    // The drawable (pixels) and where the design lands on it. A new size draws the next frame whole.
    void setFit(const Viewport& fit);
    const Viewport& fit() const { return m_fit; }
    void setClearColor(Color4B color);
    void setBandColor(Color4B color);
    // How many threads draw a large box (1: this one alone). The default is what the machine offers, at
    // most four.
    void setThreads(int threads);
    int threads() const { return m_threads; }
    // The next frame is drawn whole even when its list is unchanged.
    void markDirty() { m_plan.markDirty(); }

    void drawFrame(const DrawList& list) override;

    // Whether the last drawFrame drew (false when its list was unchanged).
    bool frameDrawn() const { return m_frameDrawn; }
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // The share of the design area's pixels the last drawn frame drew again (1 when whole).
    float redrawnShare() const { return m_redrawnShare; }
    // The pixels the last drawn frame changed (origin top left): the window needs only these.
    const std::vector<PixelRect>& changedPixels() const { return m_changed; }
    const DrawList& lastDrawList() const { return m_plan.lastList(); }
    // Whether the last drawn frame was made from the picture kept beneath a plain colour over the whole
    // design area (a fade's colour blended over it, or the fade just gone), not drawn whole.
    bool lastFrameFromBeneath() const { return m_fromBeneath; }
    Color4B bandColor() const { return m_band; }

    // The picture: RGBA bytes (alpha 255), rows top to bottom, fit().surfaceWidth wide.
    const uint8_t* picture() const { return reinterpret_cast<const uint8_t*>(m_canvas.data()); }
    int pictureWidth() const { return m_fit.surfaceWidth; }
    int pictureHeight() const { return m_fit.surfaceHeight; }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // How many textures hold decoded pixels for this renderer now.
    size_t texturesHeld() const { return m_textures.size(); }

private:
    void fillBox(const PixelBox& b, uint32_t color);
    void drawBands();
    // On this thread: the commands' pictures, blends and corners, ready for any thread to draw.
    void prepare(const DrawList& list);
    // `box` (surface pixels) cleared and drawn with the prepared commands, in bands where it is large.
    void drawBox(const PixelBox& box);
    const uint32_t* texelsOf(const Texture& texture);
    // The frame, when its top command is a plain colour over the whole design area or the last frame's
    // was, and the picture is kept (`fresh`: made again): made from the picture beneath. False (nothing
    // drawn) otherwise.
    bool drawCoverOver(const DrawList& list, bool fresh);
    void letGoOfBeneath();

    Viewport m_fit;
    Color4B m_clear{0, 0, 0, 255};
    Color4B m_band{18, 22, 40, 255};
    int m_threads = 1;
    std::vector<uint32_t> m_canvas;  // RGBA bytes in memory order, one word a pixel
    FramePlan m_plan;
    bool m_frameDrawn = false;
    uint64_t m_framesDrawn = 0;
    float m_redrawnShare = 0;
    std::vector<PixelRect> m_changed;
    DrawList m_boxList;
    std::vector<PreparedCommand> m_prepared;
    std::vector<uint32_t> m_clearRow;  // a row of the clear colour that a box's first command is drawn on
    bool m_fromBeneath = false;
    // While a colour covers the design area: the picture without it, and what that picture holds.
    bool m_beneathKept = false;
    std::vector<uint32_t> m_beneath;
    FramePlan m_beneathPlan;
    DrawList m_beneathList;

    struct Held {
        RefPtr<Texture> texture;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<uint32_t, Held> m_textures;
};

}  // namespace fw::render
