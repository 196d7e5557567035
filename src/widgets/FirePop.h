// The cannon: a sprite whose picture is a child ("cannon.png", depth 1, tag 1). The play scene turns the
// whole cannon to aim; firing plays the eight-frame shooter animation on the picture.
#pragma once

#include "fw/Sprite.h"

class FirePop : public fw::Sprite {
public:
    static constexpr int kPictureTag = 1;

    static FirePop* create();
    bool init() override;
    // "shooter1.png" to "shooter8.png", 0.1 s each, once; the last frame stays.
    void firePopFun();

protected:
    FirePop() = default;
};
