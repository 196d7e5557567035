// Placeholder until the control bar lands.
#include "shell/ControlLayer.h"

#include <new>

ControlLayer* ControlLayer::create(int level) {
    ControlLayer* layer = new (std::nothrow) ControlLayer();
    if (layer && layer->init()) {
        layer->m_levelNumber = level;
        layer->autorelease();
        return layer;
    }
    // Reached after a failed allocation or a failed init(); deleting null is harmless, so one path
    // serves both.
    delete layer;
    return nullptr;
}

void ControlLayer::backPauseCallback() {}
