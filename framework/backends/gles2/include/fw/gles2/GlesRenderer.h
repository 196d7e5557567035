// The renderer on the OpenGL ES 2.0 subset, shared by the desktop window, the browser and the phone.
//
// It draws the framework's draw list with one shader pair (GLSL ES 1.00): texel times vertex colour,
// straight alpha, linear filtering, edges clamped. Consecutive commands with the same texture and blend
// are one draw call (see Batches.h). Textures are uploaded when first drawn, from Texture::pixels(),
// keyed by Texture::id(), and a texture loaded from a file then lets its decoded pixels go (GL keeps the
// copy that is drawn); one that has not been drawn for a while is let go (it is decoded and uploaded
// again if it comes back). The design area (480 x 800 by default) is drawn into the pixels its fit gives it
// (fw/Viewport.h); the bands the fit leaves beside it are a dark frame of the band colour with a lighter
// rim along the design's edge, and nothing of the scene reaches them.
//
// The colour channels blend with the command's factors; the framebuffer's alpha is kept opaque, so a
// surface that is composited with the page or the phone's window stays solid.
//
// Every call needs the caller's GL context current. invalidateDeviceObjects() forgets every GL object
// without deleting it (the context that owned them is gone: the phone's surface was re-created); they
// are rebuilt on the next frame. releaseDeviceObjects() deletes them while the context still lives.
//
// What a frame draws is the frame plan's decision (fw/render/FramePlan.h), as on the CPU. Partial
// redraws: a frame draws again only the parts that differ from the last one, clipped with the scissor. Two ways to keep
// the rest of the picture:
//   Screen: the screen's buffer keeps its picture from one presented frame to the next (the backend
//           checks that with drawKeepMark / keepMarkSurvived before it chooses this);
//   Canvas: the picture lives in an offscreen canvas (a framebuffer object) that is copied to the screen
//           every frame; where the canvas cannot be made, every frame is drawn whole.
// On a software rasteriser a small change then costs a small box instead of a whole picture.
//
// With skipUnchanged set, a frame whose list equals the one drawn last (and nothing else changed: the
// viewport, the clear colour, a lost surface) is not drawn again; frameDrawn() tells the backend whether
// there is anything new to present.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/Viewport.h"
#include "fw/gles2/Batches.h"
#include "fw/render/FramePlan.h"

namespace fw::gles2 {

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t quads = 0;
    uint32_t textureUploads = 0;
    float redrawnShare = 0;  // share of the viewport's pixels drawn again (1 for a whole frame)
};

class GlesRenderer : public Renderer {
public:
    GlesRenderer();
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // The drawable (the window or canvas, pixels) and where the design lands on it.
    void setFit(const Viewport& fit);
    const Viewport& fit() const { return m_fit; }
    // The design stretched over a drawable of this size.
    void setViewport(int widthPixels, int heightPixels);
    int viewportWidth() const { return m_fit.surfaceWidth; }
    int viewportHeight() const { return m_fit.surfaceHeight; }
    // The design area's own background, under the scene.
    void setClearColor(Color4B color);
    // The bands beside the design (the rim along its edge is a lighter shade of it).
    void setBandColor(Color4B color);
    Color4B bandColor() const { return m_band; }
    void setSkipUnchanged(bool on) { m_skipUnchanged = on; }
    enum class PartialRedraw { Off, Screen, Canvas };
    void setPartialRedraw(PartialRedraw mode);
    // The check whether the screen keeps its picture across presents, in two rounds (0 and 1): draw the
    // round's mark, present, then ask whether the mark is still there. Both rounds must pass; a screen
    // that rotates two or three buffers fails one of them.
    void drawKeepMark(int round);
    // Screen mode: the screen's buffer holds the picture of lastDrawList(), built up by partial redraws.
    bool screenHoldsLastList() const {
        return m_partialRedraw == PartialRedraw::Screen && m_screenValid && !m_plan.dirty();
    }
    bool keepMarkSurvived(int round) const;
    // The next frame is drawn even when its list is unchanged (the window was exposed, say).
    void markDirty() { m_plan.markDirty(); }

    void drawFrame(const DrawList& list) override;
    void invalidateDeviceObjects() override;
    void releaseDeviceObjects();
    // In a new context, after the old one was lost: forgets the old objects, builds the program and the
    // buffers, and uploads every texture `inUse` draws, so nothing is missing from the next frame. False
    // (with one log line) when the shaders cannot be built. Called while the old context is still
    // current (its objects are alive), it keeps them and only uploads what `inUse` lacks. Shaders that
    // could not be built before (no context was current, say) are tried again here.
    bool restoreDeviceObjects(const DrawList& inUse);
    // Whether the current context holds the picture of a texture (by Texture::id()), whole or (uploaded
    // ahead) in part.
    bool hasDeviceTexture(uint32_t textureId) const;

    // Uploads ahead of their first use (a backend's idle time between frames) the pictures of `pictures`
    // whose pixels are decoded, a band of rows at a time, up to about `bytes` of pixels in all; returns
    // the bytes handed to GL (0 when every one of them is held already). A texture uploaded ahead keeps
    // its decoded pixels until it is first drawn (so the decoder ahead does not decode it again) and
    // stays held while it is named here; one drawn before its last band is in gets the rest at once.
    size_t uploadAhead(const std::vector<const Texture*>& pictures, size_t bytes);

    // The pixels of the screen's buffer the last drawn frame changed, in GL's window coordinates (origin
    // lower left): the whole viewport when it was drawn whole. A window that can present parts of its
    // buffer needs to present only these (meaningful in Screen mode, where the buffer is the picture).
    const std::vector<PixelRect>& changedPixels() const { return m_changed; }
    // Whether the last drawFrame drew (false when it was skipped as unchanged, or failed).
    bool frameDrawn() const { return m_frameDrawn; }
    const FrameStats& lastFrameStats() const { return m_stats; }
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // False (with one log line, once) when the shaders could not be built; nothing is drawn then.
    bool usable() const { return !m_broken; }
    const DrawList& lastDrawList() const { return m_plan.lastList(); }

    // The current context's version and renderer, for one log line at start.
    static std::string contextDescription();

    // Reads the framebuffer (call before presenting it): RGBA rows top to bottom, the whole drawable,
    // bands included.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

private:
    // Where a texture is wholly clear: one flag a block of kClearBlock x kClearBlock texels, rows from the
    // picture's top (empty when not known).
    static constexpr int kClearBlock = 16;
    struct ClearMap {
        int columns = 0, rows = 0;
        std::vector<uint8_t> clear;  // 1: every texel of the block has alpha 0
    };
    struct GpuTexture {
        unsigned name = 0;
        uint64_t lastUsed = 0;
        int rowsUploaded = 0;      // rows handed to GL so far (the texture's height once it is whole)
        bool keepsPixels = false;  // uploaded ahead: the decoded pixels go at the first draw
        std::shared_ptr<const ClearMap> clearMap;
    };
    static std::shared_ptr<const ClearMap> clearMapOf(const Texture& t);
    // Drops from m_boxList the commands that leave the pixels of `area` (design points) as they are:
    // ordinary alpha blending of a colour with alpha 0, or of a part of a texture that is wholly clear there.
    void dropInvisible(const Rect& area);
    // Hands GL rows [from, to) of `t` (its storage made already).
    static void uploadRows(const Texture& t, int from, int to);
    // Samples `texture` once into a pixel of our own: a GL that keeps uploads staged until the texture
    // is first drawn (ANGLE does) takes them in now, not in the frame that first shows it.
    void touchTexture(unsigned texture);
    bool ensureDeviceObjects();
    unsigned textureFor(const Batch& batch);
    // Batches `list` into m_vertices / m_batches and hands the vertices to GL.
    void uploadBatches(const DrawList& list);
    void drawBatches();
    bool ensureCanvas();
    void forgetCanvas();
    void copyCanvasToScreen(int screenFramebuffer);

    void clearBands();

    Viewport m_fit;
    Color4B m_clear{0, 0, 0, 255};
    Color4B m_band{18, 22, 40, 255};
    bool m_skipUnchanged = false;
    PartialRedraw m_partialRedraw = PartialRedraw::Off;
    bool m_screenValid = false;  // Screen mode: the screen holds the last list's picture
    bool m_canvasBroken = false;
    bool m_frameDrawn = false;
    bool m_broken = false;
    uint64_t m_framesDrawn = 0;
    FrameStats m_stats;
    render::FramePlan m_plan;

    // Device objects (0 when not made yet).
    unsigned m_program = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_whiteTexture = 0;
    unsigned m_touchFramebuffer = 0;  // one pixel, for touchTexture
    unsigned m_touchTexture = 0;
    unsigned m_canvasFramebuffer = 0;
    unsigned m_canvasTexture = 0;
    int m_canvasWidth = 0, m_canvasHeight = 0;
    bool m_canvasValid = false;  // holds the last list's picture
    int m_projectionLocation = -1;
    int m_samplerLocation = -1;
    std::unordered_map<uint32_t, GpuTexture> m_textures;

    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    DrawList m_boxList;  // the commands that reach the box being drawn again
    std::vector<PixelRect> m_changed;
};

}  // namespace fw::gles2
