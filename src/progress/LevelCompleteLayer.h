// The overlay shown over the play scene when a level is won (placeholder declaration).
#pragma once

#include "fw/Layer.h"

class LevelCompleteLayer : public fw::Layer {
public:
    static LevelCompleteLayer* create(int shotCount, int levelNumber, int score);
};
