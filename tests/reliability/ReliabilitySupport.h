// Shared by the reliability tests: a headless game session on a chosen resource folder (real resources,
// no blank stand-in frames), frame and touch helpers, and a walk through every screen and overlay.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Node.h"
#include "fw/Platform.h"
#include "fw/Sprite.h"
#include "fw/Store.h"
#include "fw/Texture.h"
#include "fw/headless/HeadlessPlatform.h"
#include "shell/AppDelegate.h"

namespace reliability {

// One game session: the headless platform with its own data folder (kept across sessions when given),
// the caches emptied, the application launched on `resources`.
class GameSession {
public:
    GameSession(const std::string& resources, const std::string& dataDir = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool launched() const { return m_launched; }
    fw::headless::HeadlessSession& devices() { return *m_session; }

    static void frames(int n);
    static void tap(float x, float y);  // down, a frame, up, a frame
    static void back();                 // the Back key, handled in the next frame
    static void push(fw::InputEvent::Type type, float x = 0, float y = 0);
    // Runs frames until a scene change has finished (at most `limit`).
    static void settle(int limit = 600);
    // Shows a scene at once; false (and nothing shown) for null.
    static bool show(fw::Node* scene);

    // The node that makes the running screen (a play scene, or a scene's first child); null for none.
    static fw::Node* screenNode();
    static std::string screen();  // its type name, "" for none, "Scene" for an empty scene

private:
    std::unique_ptr<fw::headless::HeadlessSession> m_session;
    std::unique_ptr<AppDelegate> m_app;
    bool m_launched = false;
};

// What a walk through the screens found: the screens and overlays that could not be built.
struct WalkResult {
    std::vector<std::string> built;
    std::vector<std::string> failed;
};

// Builds every screen and overlay the game has, shows each and runs it for a while: the start screen, the
// three theme pages, the three level lists, how-to-play, the exit page, both more-games pages, a play
// scene of each theme with a burst (particles), the warning line, the pause panel, and the level-complete
// and level-failed overlays as the play scene raises them.
WalkResult walkEveryScreen();

bool logMentions(const std::string& text);

}  // namespace reliability
