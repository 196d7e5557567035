// Turning a draw list into a handful of draw calls: plain data, no GL, so it is tested on its own.
//
// Consecutive commands that use the same texture (a null texture is the solid-colour one) and the same
// blend factors go into one batch. Every command becomes four vertices (position in design points,
// texture coordinates, colour) in one interleaved array; a batch is a run of whole quads in that array,
// drawn with the shared quad index buffer. A batch never holds more than kMaxQuadsPerBatch quads, so
// 16-bit indices suffice (WebGL 1 and ES 2.0 have no 32-bit indices without an extension).
#pragma once

#include <cstdint>
#include <vector>

#include "fw/DrawList.h"

namespace fw::gles2 {

struct Vertex {
    float x, y;  // design points
    float u, v;  // texture coordinates, v down the image as stored
    uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex) == 20, "the vertex layout is shared with the shader's attributes");

struct Batch {
    uint32_t textureId = 0;  // fw::Texture::id(), 0 for the solid-colour texture
    const Texture* texture = nullptr;
    int blendSrc = kBlendSrcAlpha;
    int blendDst = kBlendOneMinusSrcAlpha;
    uint32_t firstQuad = 0;  // index of its first quad in the vertex array (4 vertices each)
    uint32_t quadCount = 0;
};

constexpr uint32_t kMaxQuadsPerBatch = 16384;  // 65536 vertices: the reach of a 16-bit index

// Fills `vertices` and `batches` (both cleared first) from `list`.
void buildBatches(const DrawList& list, std::vector<Vertex>& vertices, std::vector<Batch>& batches);

// The index array for `quads` quads: two triangles a quad (0 1 2, 2 3 0 and so on).
std::vector<uint16_t> quadIndices(uint32_t quads);

}  // namespace fw::gles2
