// The renderer on the OpenGL ES 2.0 subset, shared by the desktop window, the browser and the phone.
//
// It draws the framework's draw list with one shader pair (GLSL ES 1.00): texel times vertex colour,
// straight alpha, linear filtering, edges clamped. Consecutive commands with the same texture and blend
// are one draw call (see Batches.h). Textures are uploaded when first drawn, from Texture::pixels(),
// keyed by Texture::id(); one that has not been drawn for a while is let go (it is uploaded again if it
// comes back). The design area (480 x 800 by default) is stretched over the whole viewport: exact fit.
//
// The colour channels blend with the command's factors; the framebuffer's alpha is kept opaque, so a
// surface that is composited with the page or the phone's window stays solid.
//
// Every call needs the caller's GL context current. invalidateDeviceObjects() forgets every GL object
// without deleting it (the context that owned them is gone: the phone's surface was re-created); they
// are rebuilt on the next frame. releaseDeviceObjects() deletes them while the context still lives.
//
// With skipUnchanged set, a frame whose list equals the one drawn last (and nothing else changed: the
// viewport, the clear colour, a lost surface) is not drawn again; frameDrawn() tells the backend whether
// there is anything new to present. The textures of the last list are retained, so an equal list always
// means the same pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/gles2/Batches.h"

namespace fw::gles2 {

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t quads = 0;
    uint32_t textureUploads = 0;
};

class GlesRenderer : public Renderer {
public:
    GlesRenderer();
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // The viewport in pixels (the drawable size of the window or canvas).
    void setViewport(int widthPixels, int heightPixels);
    int viewportWidth() const { return m_viewportWidth; }
    int viewportHeight() const { return m_viewportHeight; }
    void setDesignSize(const Size& design);
    void setClearColor(Color4B color);
    void setSkipUnchanged(bool on) { m_skipUnchanged = on; }
    // The next frame is drawn even when its list is unchanged (the window was exposed, say).
    void markDirty() { m_dirty = true; }

    void drawFrame(const DrawList& list) override;
    void invalidateDeviceObjects() override;
    void releaseDeviceObjects();

    // Whether the last drawFrame drew (false when it was skipped as unchanged, or failed).
    bool frameDrawn() const { return m_frameDrawn; }
    const FrameStats& lastFrameStats() const { return m_stats; }
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // False (with one log line, once) when the shaders could not be built; nothing is drawn then.
    bool usable() const { return !m_broken; }
    const DrawList& lastDrawList() const { return m_lastList; }

    // The current context's version and renderer, for one log line at start.
    static std::string contextDescription();

    // Reads the framebuffer (call before presenting it): RGBA rows top to bottom, viewport-sized.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

private:
    struct GpuTexture {
        unsigned name = 0;
        uint64_t lastUsed = 0;
    };
    bool ensureDeviceObjects();
    unsigned textureFor(const Batch& batch);
    void evictUnused();
    void drawBatches();

    int m_viewportWidth = 480, m_viewportHeight = 800;
    Size m_design{480.f, 800.f};
    Color4B m_clear{0, 0, 0, 255};
    bool m_skipUnchanged = false;
    bool m_dirty = true;
    bool m_frameDrawn = false;
    bool m_broken = false;
    uint64_t m_framesDrawn = 0;
    uint64_t m_frameCounter = 0;
    FrameStats m_stats;

    // Device objects (0 when not made yet).
    unsigned m_program = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_whiteTexture = 0;
    int m_projectionLocation = -1;
    int m_samplerLocation = -1;
    std::unordered_map<uint32_t, GpuTexture> m_textures;

    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    DrawList m_lastList;
    std::vector<RefPtr<Texture>> m_lastTextures;
};

}  // namespace fw::gles2
