// The desktop's own drawing where the machine has no graphics hardware: the draw list rasterised on
// the CPU into a picture in memory, which the window then shows (only the parts that changed).
//
// A GL context on such a machine is itself a software rasteriser, and a costly one to keep: it loads a
// shader compiler, starts threads that wake for every frame and holds tens of megabytes. Drawing the
// game's quads here needs none of it: most of what a frame redraws is pictures at their own size, which
// are copied row by row; pictures that are turned, scaled or placed between pixels are sampled
// bilinearly with edges clamped, as GL samples them, and the triangles follow GL's fill rule (pixel
// centres, top-left edges owned, 8 bits below the pixel), so a picture matches the GL renderer's to
// within rounding.
//
// It behaves as GlesRenderer with skipUnchanged and partial redraws: a list equal to the last one is not
// drawn again; otherwise only the boxes of damage since the last frame are drawn (each with the commands
// that reach it), or the whole design area when they cover most of it. The bands beside the design are
// the band colour with a lighter rim, as on GL. The picture's alpha is always opaque (a window has none),
// so destination-alpha blends see 1.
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

namespace fw::sdl2 {

class SoftRenderer : public Renderer {
public:
    SoftRenderer();
    ~SoftRenderer() override;
    SoftRenderer(const SoftRenderer&) = delete;
    SoftRenderer& operator=(const SoftRenderer&) = delete;

    // The drawable (pixels) and where the design lands on it. A new size draws the next frame whole.
    void setFit(const Viewport& fit);
    const Viewport& fit() const { return m_fit; }
    void setClearColor(Color4B color);
    void setBandColor(Color4B color);
    // The next frame is drawn whole even when its list is unchanged.
    void markDirty() { m_dirty = true; }

    void drawFrame(const DrawList& list) override;

    // Whether the last drawFrame drew (false when its list was unchanged).
    bool frameDrawn() const { return m_frameDrawn; }
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // The share of the design area's pixels the last drawn frame drew again (1 when whole).
    float redrawnShare() const { return m_redrawnShare; }
    // The pixels the last drawn frame changed (origin top left): the window needs only these.
    const std::vector<PixelRect>& changedPixels() const { return m_changed; }
    const DrawList& lastDrawList() const { return m_lastList; }

    // The picture: RGBA bytes (alpha 255), rows top to bottom, fit().surfaceWidth wide.
    const uint8_t* picture() const { return reinterpret_cast<const uint8_t*>(m_canvas.data()); }
    int pictureWidth() const { return m_fit.surfaceWidth; }
    int pictureHeight() const { return m_fit.surfaceHeight; }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // How many textures hold decoded pixels for this renderer now.
    size_t texturesHeld() const { return m_textures.size(); }

    // A box of pixels, x0/y0 included, x1/y1 not.
    struct Box {
        int x0, y0, x1, y1;
    };

private:
    void fillBox(const Box& b, uint32_t color);
    void drawBands();
    void drawCommand(const DrawCommand& c, const Box& clip);
    const uint32_t* texelsOf(const Texture& texture);
    void evictUnused();

    Viewport m_fit;
    Color4B m_clear{0, 0, 0, 255};
    Color4B m_band{18, 22, 40, 255};
    std::vector<uint32_t> m_canvas;  // RGBA bytes in memory order, one word a pixel
    bool m_dirty = true;
    bool m_frameDrawn = false;
    uint64_t m_framesDrawn = 0;
    uint64_t m_frameCounter = 0;
    float m_redrawnShare = 0;
    std::vector<PixelRect> m_changed;
    DrawList m_lastList;
    DrawList m_boxList;

    struct Held {
        RefPtr<Texture> texture;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<uint32_t, Held> m_textures;
};

}  // namespace fw::sdl2
