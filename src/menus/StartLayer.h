// The start screen (placeholder declaration).
#pragma once

#include "fw/Layer.h"

class StartLayer : public fw::Layer {
public:
    static fw::Scene* scene();
    static StartLayer* create();
};
