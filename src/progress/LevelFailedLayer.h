// The overlay shown over the play scene when a level is lost (placeholder declaration).
#pragma once

#include "fw/Layer.h"

class LevelFailedLayer : public fw::Layer {
public:
    // A new scene holding one overlay for the level (the scene holds no overlay if it cannot be built).
    static fw::Scene* scene(int levelNumber);
    static LevelFailedLayer* create(int levelNumber);
};
