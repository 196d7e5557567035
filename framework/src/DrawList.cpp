// Draw commands.
#include "fw/DrawList.h"

#include <mutex>
#include <set>

#include "fw/Log.h"

namespace fw {

// Compares draw commands field by field, and replaces unknown blend factors with a fallback before
// drawing.
bool DrawCommand::operator==(const DrawCommand& o) const {
    if (texture != o.texture || !(color == o.color) || blendSrc != o.blendSrc || blendDst != o.blendDst) return false;
    for (int i = 0; i < 4; ++i)
        if (corners[i] != o.corners[i] || uvs[i] != o.uvs[i]) return false;
    return true;
}

bool isBlendFactor(int f) {
    return f == kBlendZero || f == kBlendOne || (f >= kBlendSrcColor && f <= kBlendOneMinusDstColor);
}

int drawnBlendFactor(int f, int fallback, const char* renderer) {
    if (isBlendFactor(f)) return f;
    static std::mutex guard;
    static std::set<int> reported;
    std::lock_guard<std::mutex> lock(guard);
    // insert succeeds only for a value not seen before, so a bad factor drawn every frame warns
    // once per process, naming the renderer that met it first.
    if (reported.insert(f).second) warn("%s: unknown blend factor %d, drawn as alpha blending", renderer, f);
    return fallback;
}

}  // namespace fw
