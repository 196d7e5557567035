// Placeholder until the start screen lands.
#include "menus/StartLayer.h"

#include <new>

StartLayer* StartLayer::create() {
    StartLayer* layer = new (std::nothrow) StartLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Null only when the scene itself cannot be made; if the layer fails, the caller still gets a
// scene, but an empty one.
fw::Scene* StartLayer::scene() {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    if (StartLayer* layer = create()) s->addChild(layer);
    return s;
}
