// The play scene: one level, from the build to a win or a loss. The layer itself is shown as the screen.
//
// Where things are:
//   GameScene.cpp         construction, the build, the layout, music, clock, touches, Back key, the
//                         per-frame step with the landing sequence
//   GameSceneShot.cpp     the ready and waiting bubbles, swapping, the next colour, aiming, flight,
//                         collisions, snapping and landing
//   GameSceneClear.cpp    bursting, falling, the score and their animations
//   GameSceneAdvance.cpp  the timed advance of the field, the warning, the fail check, win and loss
//   GameSceneFeedback.cpp what helps the player read the game: the aiming guide, the warning before the
//                         field moves down, the points floating up from a landing
//   GameSceneKeys.cpp     the keyboard and the pad: Left / Right or the stick aim, Space / Return fire,
//                         Tab swaps, the pause on a lost focus
// The rules themselves (neighbours, flood fills, snapping choice, score) are free functions in
// Grid.h and BoardRules.h.
#pragma once

#include <vector>

#include "fw/Layer.h"
#include "rules/BoardRules.h"
#include "rules/Grid.h"
#include "rules/Rules.h"
#include "widgets/Bubble.h"

class AFENumber4;
class AimGuide;
class DescentWarning;
class ScorePopups;
class ControlLayer;
class FirePop;

class GameScene : public fw::Layer {
public:
    // Depths and tags of the scene's children.
    static constexpr int kBubbleDepth = 5, kBubbleTag = 5;
    static constexpr int kCeilingTag = 150;
    static constexpr int kSwapDepth = 118, kSwapTag = 118;
    static constexpr int kNumberDepth = 180, kNumberTag = 180;
    static constexpr int kControlDepth = 1216, kControlTag = 216;
    static constexpr int kWarningDepth = 15, kWarningTag = 321;
    static constexpr int kOverlayDepth = 2001, kOverlayTag = 1001;
    static constexpr int kJumpActionTag = 77;
    // The play feedback: the descent warning over the ceiling (depth 2) and under the frame, the aiming
    // guide over the bubbles, the floating points under the score and the control bar.
    static constexpr int kDescentWarningDepth = 3, kDescentWarningTag = 190;
    static constexpr int kAimGuideDepth = 6, kAimGuideTag = 191;
    static constexpr int kScorePopupsDepth = 170, kScorePopupsTag = 192;

    // Field constants of the advance, the warning and the fail line, and the touch guard (rules/Rules.h).
    static constexpr int kAdvanceStep = rules::kAdvanceStep;
    static constexpr float kAdvanceInterval = rules::kAdvanceInterval;
    static constexpr float kWarningY = rules::kWarningY;
    static constexpr float kFailY = rules::kFailY;
    static constexpr float kTouchGuardMs = rules::kTouchGuardMs;

    // Null when the level has no layout (one log line for a number without a layout) or the build fails.
    static GameScene* create(int level);
    ~GameScene() override;
    // The pictures the scene of `level` opens with (its background, its frame): what the level list
    // decodes ahead; and those of the overlays it opens, which it decodes ahead itself.
    static std::vector<std::string> pictures(int level);
    static std::vector<std::string> overlayPictures();
    static const char* backgroundOf(int level);  // null for a level past the last theme
    static constexpr const char* kFrame = "gameplayk.png";

    // ----- build (GameScene.cpp)
    bool init() override;
    bool initBoard();
    Bubble* addBubble(int kind);
    // Puts a new bubble of the kind into cell (r, c) of the field and the live list, as the level's
    // layout does; null, with the cell as it was, when the bubble cannot be built.
    Bubble* placeBubble(int r, int c, int kind);
    int getHighCol() const;
    void saveHighCol(int value);
    void setEnable();
    void setDisableEnable();
    void bgsnd();
    float millisecondNow() const;

    // ----- input and the frame loop (GameScene.cpp)
    bool onTouchBegan(fw::Touch* touch) override;
    void onTouchMoved(fw::Touch* touch) override;
    void onTouchEnded(fw::Touch* touch) override;
    void onTouchCancelled(fw::Touch* touch) override;
    void onBackKey() override;
    // The per-frame step, scheduled from a shot to its landing.
    void update(float dt) override;

    // ----- shooter (GameSceneShot.cpp)
    bool initReadyBubble();
    bool initWaitBubble();
    void changeWaitToReady();
    void changeBubble(fw::Ref* sender);
    Bubble* randomBubble();
    BUBBLE_COLOR getLeftBubbleColor();
    void changeFirePop(float x, float y);
    void fireAt(const fw::Vec2& point);
    bool isCollisionWithBorder();
    bool isCollision();
    bool isCollisionWithBubble(const fw::Vec2& a, float ra, const fw::Vec2& b, float rb);
    RowCol GetRowColByPosQ(int x, int y, Bubble* hit);
    void adjustBubblePosition();
    void popBubbleAttack(Bubble* b);

    // ----- matching, falling, score (GameSceneClear.cpp)
    std::vector<RowCol> findSameBubble(Bubble* b);
    std::vector<RowCol> findClearBubble(Bubble* b);
    void execClearBubble(Bubble* b);
    void clearBubble(const std::vector<RowCol>& cells);
    std::vector<RowCol> checkFallBubble();
    void FallBubble(const std::vector<RowCol>& cells);
    void removeBubbleAction(Bubble* b);
    void downBubbleAction(Bubble* b);
    void callbackRemoveBubble(fw::Node* node);

    // ----- advance, warning, end (GameSceneAdvance.cpp)
    void updateBubble(float dt);
    bool isWarning();
    void appearLine(float dt);
    void isFail(float dt);
    void levelFailedFun();
    void levelCompleteFun();
    void winFun();

    // ----- play feedback (GameSceneFeedback.cpp)
    // Adds the guide, the warning and the points; one that cannot be made is left out (the level plays on).
    void initFeedback();
    // Every frame, after the timed advance: the guide follows the finger, the warning counts down.
    void updateFeedback(float dt);
    // Whether a touch ending at `p` would fire (above the cannon's strip).
    bool inFireZone(const fw::Vec2& p) const;
    // Whether the guide shows: a claimed touch is down in the fire zone (or Left / Right turn the cannon),
    // no shot flies, the level goes on; `point` is where the shot would be aimed.
    bool aimPoint(fw::Vec2& point) const;
    // Whether the pause panel is up or on its way (the guide and the warning give way to it).
    bool pausePanelUp() const;
    // The guide's path while it shows, else null.
    const AimPath* shownAim() const;
    // Seconds of game time until the timed advance fires next; -1 once it is stopped (the level ended).
    double nextAdvanceIn() const;
    // Whether the next timed advance will move the field (no shot flies, no touch has put it off, the
    // level goes on).
    bool nextAdvanceMovesField() const;
    AimGuide* aimGuide() const { return m_aimGuide; }
    DescentWarning* descentWarning() const { return m_descentWarning; }
    ScorePopups* scorePopups() const { return m_scorePopups; }

    // ----- the keyboard and the game pad (GameSceneKeys.cpp)
    // How long the guide stays after the last key or stick aim (unless a shot or a touch comes first).
    static constexpr float kKeyGuideHold = 3.f;
    void onKeyDown(fw::Key key) override;
    // While the level is played (not paused, not ended) the scene takes every key but Escape.
    bool takesKey(fw::Key key) const override;
    // The left stick aims the cannon straight along its angle.
    void onStick(const fw::Vec2& stick) override;
    // Turns the cannon while Left or Right is held, every frame.
    void keyAim(float dt);
    // Space or Return: the touch rules, as if a finger were put down and lifted along the cannon.
    void keyFire();
    // The window lost the focus or the pad's Start was pressed: opens the pause panel as the Back key
    // does, when the level is being played and not paused already. True when it opened it.
    bool pauseForFocusLoss();
    // Seconds the guide still stays after the last key aim.
    float keyGuideSeconds() const { return m_keyGuideSeconds; }

    // ----- helpers
    // The kinds on the field as plain data for the rules.
    FieldGrid fieldGrid() const;
    bool isLive(const Bubble* b) const;
    void removeLive(Bubble* b);
    bool isFlying() const { return m_flying; }
    FirePop* cannon() const { return m_cannon; }

    // ----- members, in the order the game's description lists them (non-owning: the layer owns every
    // sprite it makes)
    FirePop* m_cannon = nullptr;
    ControlLayer* m_controlLayer = nullptr;
    float m_firstTouchMs = 0;
    float m_secondTouchMs = 0;
    Bubble* m_board[grid::kRows][grid::kCols] = {};
    Bubble* m_curWait = nullptr;
    Bubble* m_curReady = nullptr;
    Bubble* m_hitBubble = nullptr;
    std::vector<Bubble*> m_liveBubbles;  // in order of arrival
    int m_fireLineY = 1;
    fw::Vec2 m_direction;
    int levelNumber = 1;
    int m_rowCount = 0, m_colCount = 0;
    int m_score = 0;
    int m_combo = 0;
    AFENumber4* m_scoreLabel = nullptr;
    AFENumber4* m_levelLabel = nullptr;
    bool m_gameOver = false;
    int m_shotCount = 1;
    int m_advanceState = 0;
    fw::Vec2 _visibleOrigin;
    // Where the ready bubble (on the cannon) and the waiting bubble (the swap button) sit.
    fw::Vec2 readyHome() const;
    fw::Vec2 waitHome() const;

private:
    GameScene();
    bool m_flying = false;                       // the per-frame step is scheduled
    AimGuide* m_aimGuide = nullptr;              // child
    DescentWarning* m_descentWarning = nullptr;  // child
    ScorePopups* m_scorePopups = nullptr;        // child
    bool m_aimTouchDown = false;                 // a claimed touch is down at m_aimTouchAt
    fw::Vec2 m_aimTouchAt;
    float m_keyGuideSeconds = 0;  // the guide stays this long after a key aim
    bool keysAnswered() const;
    void refreshAimGuide();
    void refreshDescentWarning();
    void showLandingPoints(int points);
    void land();
};
