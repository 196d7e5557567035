// The play scene (placeholder declaration; the gameplay engineer fills it in).
#pragma once

#include "fw/Layer.h"

class GameScene : public fw::Layer {
public:
    // Null (with a log line) when the level has no layout or the scene cannot be built.
    static GameScene* create(int level);
    int levelNumber = 1;
};
