// The in-game control bar with the pause button, and the pause panel (placeholder declaration).
#pragma once

#include "fw/Layer.h"

class ControlLayer : public fw::Layer {
public:
    static ControlLayer* create(int level);
    // The Back key during play: opens or closes the pause panel.
    void backPauseCallback();
    int m_levelNumber = 1;
};
