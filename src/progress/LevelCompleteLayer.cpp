// Placeholder until the level-complete overlay lands.
#include "progress/LevelCompleteLayer.h"

#include <new>

// Allocates and initialises an autoreleased overlay, ignoring the three numbers; a failed init
// deletes it and returns null.
LevelCompleteLayer* LevelCompleteLayer::create(int, int, int) {
    LevelCompleteLayer* layer = new (std::nothrow) LevelCompleteLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}
