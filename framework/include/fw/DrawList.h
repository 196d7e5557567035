// The backend-neutral list of draw commands that the scene graph emits every frame.
//
// Each command is one textured quad in design points (480 x 800, origin lower left): four corners after
// the node's full transform, the matching texture coordinates (0..1, v down the image as stored), a
// colour that multiplies the texel (its alpha carries the node's opacity) and a blend. A null texture
// means a solid colour. Straight (not premultiplied) alpha everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "fw/Types.h"

namespace fw {

class Texture;

enum BlendFactor : int {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColor = 0x0300,
    kBlendOneMinusSrcColor = 0x0301,
    kBlendSrcAlpha = 0x0302,
    kBlendOneMinusSrcAlpha = 0x0303,
    kBlendDstAlpha = 0x0304,
    kBlendOneMinusDstAlpha = 0x0305,
    kBlendDstColor = 0x0306,
    kBlendOneMinusDstColor = 0x0307,
};

// Whether `f` is one of the factors above (a renderer draws any other as ordinary alpha blending).
bool isBlendFactor(int f);
// The factor a renderer draws for `f`: `f` itself when it is one of the factors above, else `fallback`
// (the matching side of ordinary alpha blending), with one log line per unknown value naming `renderer`.
int drawnBlendFactor(int f, int fallback, const char* renderer);

struct DrawCommand {
    const Texture* texture = nullptr;
    Vec2 corners[4];  // bottom-left, bottom-right, top-right, top-left of the picture
    Vec2 uvs[4];
    Color4B color;
    int blendSrc = kBlendSrcAlpha;
    int blendDst = kBlendOneMinusSrcAlpha;

    bool operator==(const DrawCommand& o) const;
};

class DrawList {
public:
    void clear() { m_commands.clear(); }
    void add(const DrawCommand& c) { m_commands.push_back(c); }
    const std::vector<DrawCommand>& commands() const { return m_commands; }
    size_t size() const { return m_commands.size(); }
    bool operator==(const DrawList& o) const { return m_commands == o.m_commands; }
    bool operator!=(const DrawList& o) const { return !(*this == o); }

private:
    std::vector<DrawCommand> m_commands;
};

// A renderer draws one frame's list. Backends provide one (GLES2 on screens, the recording renderer
// headless).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawFrame(const DrawList& list) = 0;
    // The drawing surface was lost: forget every GPU object, rebuild on demand.
    virtual void invalidateDeviceObjects() {}
};

}  // namespace fw
