// The overlay that slides over the play scene when a level is lost: why it was lost, the level number and
// its score, home, replay, and (under a phone host) the more button that opens and closes a more-games
// page inside the overlay. Its only store write is the reset of "highcol".
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/Menu.h"

class LayerMoreGames;

class LevelFailedLayer : public fw::Layer {
public:
    static constexpr int kMorePageDepth = 100000;

    static constexpr int kScoreTag = 17;
    static constexpr float kButtonsY = 283.f;  // as on the level-complete panel, so the score fits above

    // A new scene holding one overlay for the level (the scene holds no overlay if it cannot be built).
    static fw::Scene* scene(int levelNumber, int score = 0);
    static LevelFailedLayer* create(int levelNumber, int score = 0);
    // The pictures it opens with (sprite frames or image files): what the screen before it decodes ahead.
    static std::vector<std::string> pictures();
    bool init() override;
    void onEnter() override;

    void mainMenuFun(fw::Ref* sender);
    void restartFun(fw::Ref* sender);
    void gotoLevelSelect(fw::Ref* sender);
    // Slides the more-games page away (with the click); nothing when none is up. While the page slides
    // away, it clicks again and starts the slide again from where the page is.
    void closeShowMoreGames();
    void removeShowMoreGames(fw::Node* node);
    // The same slide without the click (for the Back key, which the play scene beneath already clicks).
    void slideMoreGamesAway();
    void saveHighCol(int value);

    int m_levelnumber = 1;
    int m_score = 0;                        // the level's score when it was lost
    LayerMoreGames* m_moreGames = nullptr;  // child while open
    fw::Menu* m_homeMenu = nullptr;         // child
    fw::Menu* m_replayMenu = nullptr;       // child
    fw::Menu* m_moreMenu = nullptr;         // child; null where the host has no phone pages

protected:
    LevelFailedLayer() = default;
};
