// Placeholder until the play scene lands.
#include "gameplay/GameScene.h"

#include <new>

#include "fw/Log.h"

// Levels outside 1 to 75 are logged and refused. levelNumber is assigned only after init succeeds,
// so init still sees the default 1.
GameScene* GameScene::create(int level) {
    if (level < 1 || level > 75) {
        fw::log("no play scene for level %d", level);
        return nullptr;
    }
    GameScene* scene = new (std::nothrow) GameScene();
    if (scene && scene->init()) {
        scene->levelNumber = level;
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}
