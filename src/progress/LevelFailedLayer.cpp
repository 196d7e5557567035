// Placeholder until the level-failed overlay lands.
#include "progress/LevelFailedLayer.h"

#include <new>

// Builds an autoreleased overlay, or null if allocation or init fails, and can wrap one in a new
// scene. The level number goes from scene to create, which ignores it.
LevelFailedLayer* LevelFailedLayer::create(int) {
    LevelFailedLayer* layer = new (std::nothrow) LevelFailedLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

fw::Scene* LevelFailedLayer::scene(int levelNumber) {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    if (LevelFailedLayer* layer = create(levelNumber)) s->addChild(layer);
    return s;
}
