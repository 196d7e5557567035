// Grouping draw commands into batches of one texture and one blend.
#include "fw/gles2/Batches.h"

#include <algorithm>
#include <limits>

#include "fw/Log.h"
#include "fw/Texture.h"

namespace fw::gles2 {

// Only the last batch is tried for joining, so the drawing order of the list is kept. Textures A,
// A, B, A with one blend give three batches, with firstQuad 0, 2 and 3 and quadCount 2, 1 and 1.
void buildBatches(const DrawList& list, std::vector<Vertex>& vertices, std::vector<Batch>& batches) {
    vertices.clear();
    batches.clear();
    const auto& commands = list.commands();
    vertices.reserve(commands.size() * 4);
    for (const DrawCommand& c : commands) {
        uint32_t textureId = c.texture ? c.texture->id() : 0;
        bool joins = !batches.empty() && batches.back().textureId == textureId &&
                     batches.back().blendSrc == c.blendSrc && batches.back().blendDst == c.blendDst &&
                     batches.back().quadCount < kMaxQuadsPerBatch;
        if (!joins) {
            Batch b;
            b.textureId = textureId;
            b.texture = c.texture;
            b.blendSrc = c.blendSrc;
            b.blendDst = c.blendDst;
            b.firstQuad = uint32_t(vertices.size() / 4);
            batches.push_back(b);
        }
        ++batches.back().quadCount;
        for (int i = 0; i < 4; ++i)
            vertices.push_back(Vertex{c.corners[i].x, c.corners[i].y, c.uvs[i].x, c.uvs[i].y, c.color.r, c.color.g,
                                      c.color.b, c.color.a});
    }
}

std::vector<uint16_t> quadIndices(uint32_t quads) {
    std::vector<uint16_t> out;
    out.reserve(size_t(quads) * 6);
    for (uint32_t q = 0; q < quads; ++q) {
        // With the full 16384 quads the last base is 16383 * 4 = 65532 and the last index 65535.
        // One quad more would wrap round to 0, so callers must stay within kMaxQuadsPerBatch.
        uint16_t base = uint16_t(q * 4);
        for (uint16_t k : {0, 1, 2, 2, 3, 0}) out.push_back(uint16_t(base + k));
    }
    return out;
}

}  // namespace fw::gles2
