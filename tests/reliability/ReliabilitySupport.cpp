// The reliability tests' game session and the walk through every screen (see ReliabilitySupport.h).
#include "ReliabilitySupport.h"

#include <algorithm>

#include "fw/Layer.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/ControlLayer.h"
#include "screens/GameScene.h"
#include "screens/HelpLayer.h"
#include "screens/LayerExitGame.h"
#include "screens/LayerMoreGames.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelCompleteLayer.h"
#include "screens/LevelFailedLayer.h"
#include "screens/LevelSelectLayer.h"
#include "screens/StartLayer.h"

namespace reliability {

GameSession::GameSession(const std::string& resources, const std::string& dataDir) {
    fw::Director::instance().reset();
    fw::headless::HeadlessOptions options;
    options.dataDir = dataDir;
    m_session = fw::headless::setupHeadlessPlatform(options);
    if (!m_session) return;
    fw::setResourceRoot(resources);
    AFEUserDefaultManager::resetForTests();
    fw::SpriteFrameCache::instance().removeAll();
    fw::TextureCache::instance().removeAll();
    fw::clearLog();
    fw::setLogSink(nullptr);
    m_app = std::make_unique<AppDelegate>();
    m_launched = m_app->run();
    if (m_launched) frames(1);
}

GameSession::~GameSession() {
    fw::Director::instance().reset();
    m_app.reset();
    AFEUserDefaultManager::resetForTests();
    fw::SpriteFrameCache::instance().removeAll();
    fw::TextureCache::instance().removeAll();
    fw::Store::instance().clear();
    m_session.reset();
    fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

void GameSession::frames(int n) {
    fw::Director& d = fw::Director::instance();
    for (int i = 0; i < n && !d.isEnded(); ++i) d.mainLoop();
}

void GameSession::push(fw::InputEvent::Type type, float x, float y) {
    fw::InputEvent e;
    e.type = type;
    e.point = fw::Vec2(x, y);
    fw::eventQueue().push(e);
}

void GameSession::tap(float x, float y) {
    push(fw::InputEvent::Type::TouchDown, x, y);
    frames(1);
    push(fw::InputEvent::Type::TouchUp, x, y);
    frames(1);
}

void GameSession::back() { push(fw::InputEvent::Type::Back); }

void GameSession::settle(int limit) {
    for (int n = 0; n < limit && fw::Director::instance().isTransitioning(); ++n) frames(1);
}

bool GameSession::show(fw::Node* scene) {
    if (!scene) return false;
    fw::Director::instance().replaceScene(scene);
    frames(1);
    return true;
}

fw::Node* GameSession::screenNode() {
    fw::Node* s = fw::Director::instance().getRunningScene();
    if (!s) return nullptr;
    if (s->typeName() == "Scene") return s->getChildren().empty() ? s : s->getChildren().front();
    return s;
}

std::string GameSession::screen() {
    const fw::Node* n = screenNode();
    return n ? n->typeName() : "";
}

bool logMentions(const std::string& text) {
    const auto& lines = fw::logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

namespace {

using S = GameSession;

// A layer scene builds when it holds its layer.
fw::Node* layerOf(fw::Scene* scene) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene;
}

// An overlay is shown on an empty scene of its own for a while.
bool runOverlay(fw::Node* overlay) {
    if (!overlay) return false;
    fw::Scene* host = fw::Scene::create();
    host->addChild(overlay);
    S::show(host);
    S::frames(60);
    return true;
}

// A level played the way the game plays it: a burst of the top row (particles of every kind it holds),
// the warning line, a shot, and the pause panel opened and closed.
bool runPlayScene(int level) {
    GameScene* g = GameScene::create(level);
    if (!S::show(g)) return false;
    S::frames(30);
    std::vector<RowCol> top;
    for (int c = 0; c < 9; ++c)
        if (g->m_board[0][c] && g->isLive(g->m_board[0][c])) top.push_back(RowCol(0, c));
    g->clearBubble(top);
    S::frames(45);
    g->appearLine(0.f);
    S::frames(20);
    S::tap(200, 500);  // a shot
    S::frames(90);
    S::tap(385, 676);  // the pause button
    S::frames(40);
    S::back();  // closes the panel again
    S::frames(40);
    return true;
}

}  // namespace

WalkResult walkEveryScreen() {
    WalkResult r;
    auto note = [&](const std::string& name, bool ok) { (ok ? r.built : r.failed).push_back(name); };
    auto showFor = [&](const std::string& name, fw::Node* scene, int frames) {
        bool ok = layerOf(static_cast<fw::Scene*>(scene)) != nullptr;
        note(name, ok);
        if (scene) {
            S::show(scene);
            S::frames(frames);
        }
    };

    // The start screen with its own overlays, opened as the player opens them.
    showFor("StartLayer", StartLayer::scene(), 30);
    S::tap(414, 333);  // more games
    S::frames(60);
    S::back();
    S::frames(60);
    S::back();  // the exit page
    S::frames(60);
    S::back();
    S::frames(60);

    for (int page = 1; page <= 3; ++page)
        showFor("LayerThemeSelect " + std::to_string(page), LayerThemeSelect::scene(page), 40);
    for (int theme = 1; theme <= 3; ++theme)
        showFor("LevelSelectLayer " + std::to_string(theme), LevelSelectLayer::scene(theme), 40);
    showFor("HelpLayer", HelpLayer::scene(), 40);

    note("LayerExitGame", runOverlay(LayerExitGame::create()));
    note("LayerMoreGames", runOverlay(LayerMoreGames::create(LayerMoreGames::kFromStartScreen)));
    note("LevelCompleteLayer", runOverlay(LevelCompleteLayer::create(5, 3, 1200)));
    note("LevelFailedLayer", runOverlay(LevelFailedLayer::create(3)));
    note("ControlLayer", runOverlay(ControlLayer::create(3)));
    note("PauseLayer", runOverlay(PauseLayer::create(3)));

    for (int level : {1, 26, 51}) note("GameScene " + std::to_string(level), runPlayScene(level));

    // The overlays as the play scene raises them at the end of a level.
    if (GameScene* g = GameScene::create(7); S::show(g)) {
        g->levelCompleteFun();
        S::frames(200);
    }
    if (GameScene* g = GameScene::create(8); S::show(g)) {
        g->levelFailedFun();
        S::frames(150);
        S::tap(240, 200);  // wherever the more-games button may be: no harm when it is not there
        S::frames(60);
    }
    S::show(StartLayer::scene());
    return r;
}

}  // namespace reliability
