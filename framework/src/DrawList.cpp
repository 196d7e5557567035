// Draw commands.
#include "fw/DrawList.h"

namespace fw {

bool DrawCommand::operator==(const DrawCommand& o) const {
    if (texture != o.texture || !(color == o.color) || blendSrc != o.blendSrc || blendDst != o.blendDst) return false;
    for (int i = 0; i < 4; ++i)
        if (corners[i] != o.corners[i] || uvs[i] != o.uvs[i]) return false;
    return true;
}

bool isBlendFactor(int f) {
    return f == kBlendZero || f == kBlendOne || (f >= kBlendSrcColor && f <= kBlendOneMinusDstColor);
}

}  // namespace fw
