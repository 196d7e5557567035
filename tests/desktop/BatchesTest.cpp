// Grouping draw commands into draw calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/gles2/Batches.h"

using namespace fw;
using fw::gles2::Batch;
using fw::gles2::Vertex;

namespace {

// The buffer is 2 x 2 pixels of 4 bytes each, hence 16, every byte 255. The contents play no part
// in batching; only the texture's identity does.
RefPtr<Texture> makeTexture(const std::string& name) {
    return RefPtr<Texture>(Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255), name));
}

// Sets just the state that decides where a batch ends and leaves corners, texture coordinates and
// colour at their defaults. The default factors are ordinary alpha blending, so a case names
// factors only when it wants a split.
DrawCommand command(const Texture* t, int src = kBlendSrcAlpha, int dst = kBlendOneMinusSrcAlpha) {
    DrawCommand c;
    c.texture = t;
    c.blendSrc = src;
    c.blendDst = dst;
    return c;
}

}  // namespace

TEST(Batches, RunsOfOneTextureAndBlendBecomeOneBatchInDrawingOrder) {
    RefPtr<Texture> a = makeTexture("a"), b = makeTexture("b");
    struct Case {
        const char* name;
        std::vector<DrawCommand> commands;
        std::vector<uint32_t> quadsPerBatch;
    };
    // The commands hold raw pointers, so a and b must outlive the table and the lists built from
    // it.
    const Texture* ta = a.get();
    const Texture* tb = b.get();
    std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one texture", {command(ta), command(ta), command(ta)}, {3}},
        {"texture change splits", {command(ta), command(ta), command(tb)}, {2, 1}},
        // No reordering: what is drawn later must stay on top.
        {"a b a stays three", {command(ta), command(tb), command(ta)}, {1, 1, 1}},
        {"blend change splits", {command(ta), command(ta, kBlendSrcAlpha, kBlendOne), command(ta)}, {1, 1, 1}},
        {"solid colour quads join", {command(nullptr), command(nullptr), command(ta)}, {2, 1}},
    };
    for (const Case& c : cases) {
        DrawList list;
        for (const DrawCommand& cmd : c.commands) list.add(cmd);
        std::vector<Vertex> vertices;
        std::vector<Batch> batches;
        gles2::buildBatches(list, vertices, batches);
        EXPECT_EQ(vertices.size(), c.commands.size() * 4) << c.name;
        // Fatal on a mismatch, because the loop below indexes quadsPerBatch by batch number.
        ASSERT_EQ(batches.size(), c.quadsPerBatch.size()) << c.name;
        // Running sum of the quads in earlier batches. With {2, 1} it is 0 and then 2, so the
        // second batch must start at quad 2 and carry the state of commands[2], the first one
        // using tb.
        uint32_t first = 0;
        for (size_t i = 0; i < batches.size(); ++i) {
            EXPECT_EQ(batches[i].quadCount, c.quadsPerBatch[i]) << c.name << " batch " << i;
            EXPECT_EQ(batches[i].firstQuad, first) << c.name << " batch " << i;
            const DrawCommand& head = c.commands[first];
            EXPECT_EQ(batches[i].texture, head.texture) << c.name;
            EXPECT_EQ(batches[i].textureId, head.texture ? head.texture->id() : 0u) << c.name;
            EXPECT_EQ(batches[i].blendDst, head.blendDst) << c.name;
            first += batches[i].quadCount;
        }
    }
}

TEST(Batches, AVeryLongRunIsSplitWhereSixteenBitIndicesEnd) {
    DrawList list;
    // Every command has the same state, so only the size limit can split the run: two full batches
    // and the 5 left over.
    for (uint32_t i = 0; i < gles2::kMaxQuadsPerBatch * 2 + 5; ++i) list.add(command(nullptr));
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    gles2::buildBatches(list, vertices, batches);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].quadCount, gles2::kMaxQuadsPerBatch);
    EXPECT_EQ(batches[1].firstQuad, gles2::kMaxQuadsPerBatch);
    EXPECT_EQ(batches[2].quadCount, 5u);
}

TEST(Batches, VerticesCarryCornersTextureCoordinatesAndColourInOrder) {
    DrawCommand c = command(nullptr);
    for (int i = 0; i < 4; ++i) {
        // Each corner gets its own values, so swapped corners or axes would show: corner 1 is (11,
        // 19) with texture coordinates (0.25, 0.75).
        c.corners[i] = Vec2(10.f + float(i), 20.f - float(i));
        c.uvs[i] = Vec2(0.25f * float(i), 1.f - 0.25f * float(i));
    }
    c.color = Color4B(1, 2, 3, 4);
    DrawList list;
    list.add(c);
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    gles2::buildBatches(list, vertices, batches);
    ASSERT_EQ(vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertices[i].x, c.corners[i].x);
        EXPECT_EQ(vertices[i].y, c.corners[i].y);
        EXPECT_EQ(vertices[i].u, c.uvs[i].x);
        EXPECT_EQ(vertices[i].v, c.uvs[i].y);
        EXPECT_EQ(vertices[i].r, 1);
        EXPECT_EQ(vertices[i].a, 4);
    }
}

TEST(Batches, QuadIndicesMakeTwoTrianglesAQuad) {
    std::vector<uint16_t> indices = gles2::quadIndices(2);
    // The second quad repeats the first one's pattern shifted by 4, its vertex count; each quad's
    // six indices end on its first vertex.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    std::vector<uint16_t> all = gles2::quadIndices(gles2::kMaxQuadsPerBatch);
    // That quad's vertices are 65532 to 65535, the last being the largest value a uint16_t holds,
    // so one more quad would wrap round.
    EXPECT_EQ(all.back(), 65532);  // the last quad's first vertex: still inside 16 bits
}
