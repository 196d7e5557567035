// The overlay that slides over the play scene when a level is won: as it enters the stage it stores the
// whole win at once (the stars for the shots needed, the best score, the unlock of the next level), 2.5 s
// later animates the stars; then home, replay or continue, each through a 0.8 s fade.
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/Sprite.h"

class AFENumber3;

class LevelCompleteLayer : public fw::Layer {
public:
    static constexpr int kStarDepth = 21, kStarTag = 21;
    static constexpr float kSaveDelay = 2.5f;
    // Under the stars, their empty slots; below the buttons, the shots fired and the most shots that
    // earn three and two stars on this level.
    static constexpr int kSlotDepth = 20, kSlotTag = 22;
    // The pictures it opens with (sprite frames or image files): what the screen before it decodes ahead.
    static std::vector<std::string> pictures();
    static constexpr int kShotsDepth = 9, kShotsTag = 23, kNeedThreeTag = 24, kNeedTwoTag = 25;

    static LevelCompleteLayer* create(int shotCount, int levelNumber, int score);
    bool init() override;
    void onEnter() override;

    void mainMenuFun(fw::Ref* sender);
    void restartFun(fw::Ref* sender);
    void levelSelectFun(fw::Ref* sender);
    void onBackKey() override;

    // Awards the stars of this attempt (kept for onEnter's flush).
    void setXinXinNumber();
    // The star animation's start, once, 2.5 s after entering the stage.
    void doSomething(float dt);
    void createXinXin();
    void playSound1(fw::Node* node);
    void playSound2(fw::Node* node);
    void playSound3(fw::Node* node);
    void setXinXin(fw::Node* star);

    int getLevelScore();
    void saveLevelScore(int score);
    int getMaxLevel();
    void saveLevel(int level);
    int getXinXinNumber();
    void saveXinXinLevelNumber(int stars);
    void saveHighCol(int value);

    int m_levelnumber = 1;
    int m_score = 0;
    AFENumber3* m_scoreNumber = nullptr;  // child
    int m_xinxinnumber = 1;
    int m_shotCount = 1;

protected:
    LevelCompleteLayer() = default;
    // A star sprite at `position`, blown up to 50 times its size.
    fw::Node* addStar(const fw::Vec2& position, bool hidden);
    // Star `n` (2 or 3) when this attempt earned it: hidden at `position`, shown 0.6 s later as it
    // shrinks into place, then `next` plays its sound.
    void showLaterStar(int n, const fw::Vec2& position, void (LevelCompleteLayer::*next)(fw::Node*));
    void leaveTo(fw::Node* scene);
    // The start screen, or for a player's level the screen that opened it.
    fw::Node* homeScene() const;
    // The three empty star slots and the line of shots (what would have earned more stars).
    void addStarHints();
    void addShotNumber(fw::Sprite* label, float x, int value, int tag);
};
