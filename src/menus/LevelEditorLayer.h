// The level editor: the play field's grid at its real size (twelve rows of nine, the cells where the play
// scene puts its bubbles), over the background of the theme the level would play in; a palette of the six
// kinds and an eraser; tap or drag over the cells to paint (a drag is one stroke, one Undo takes it back),
// the rows following the lowest bubble (rules/LevelDraft.h). Test plays the level at once and its Back key
// comes back here with the layout as it was; Check runs the planner and says what it found; Save keeps the
// level among the player's levels under its name; Share shows the code and copies it where there is a
// clipboard; Back returns to the list (tapped twice when something is not saved). Every cell, paint and
// button is an ordinary menu item.
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/Menu.h"
#include "fw/Sprite.h"
#include "rules/LevelDraft.h"

class GlyphText;

class LevelEditorLayer : public fw::Layer {
public:
    // Where things are (design points).
    static constexpr float kNameY = 244.f, kPaletteY = 204.f, kMessageY = 164.f;
    static constexpr float kButtonsY1 = 114.f, kButtonsY2 = 48.f;
    static constexpr float kPaletteX0 = 60.f, kPalettePitch = 60.f;  // the eraser first, then kinds 1 to 6
    static constexpr float kButtonX[3] = {88.f, 240.f, 392.f};
    static constexpr int kCellTagBase = 1000;   // the cell (r, c) has tag kCellTagBase + r * 9 + c
    static constexpr int kBubbleTag = 1;        // the bubble on a cell's item
    static constexpr float kPaintReach = 25.f;  // a touch paints the nearest cell this close to it

    // What is being edited; it outlives the screen (a test replaces it for a while).
    struct Session {
        LevelDraft draft;
        std::string name;
        std::string author;
        int paint = 1;  // 0 erases
        bool unsaved = false;
        std::string message;
    };
    static Session& session();

    // The editor on a level (a new session); `saved`: it is one of the player's levels as stored.
    static fw::Scene* sceneFor(const LevelLayout& layout, bool saved);
    // The editor on the session as it stands.
    static fw::Scene* scene();
    static LevelEditorLayer* create();
    bool init() override;
    void onBackKey() override;

    // The cell nearest to a point within kPaintReach; false when none is.
    static bool cellAt(const fw::Vec2& point, int& row, int& col);
    static fw::Vec2 cellPosition(int row, int col);

    void choosePaint(int kind);
    void paintCell(int row, int col);
    void beginStroke();
    void endStroke();

    void undo(fw::Ref* sender);
    void testLevel(fw::Ref* sender);
    void checkLevel(fw::Ref* sender);
    void saveLevel(fw::Ref* sender);
    void shareLevel(fw::Ref* sender);
    void menuBack(fw::Ref* sender);

    // The message line as it shows.
    std::string messageShown() const;

protected:
    LevelEditorLayer() = default;
    bool buildGrid();
    bool buildPalette();
    void refresh();
    void say(const std::string& text);
    // The draft with the session's name and author, as it would be saved.
    LevelLayout levelNow() const;
    bool playableNow();

    fw::Menu* m_grid = nullptr;          // child: one item a cell
    fw::Sprite* m_background = nullptr;  // child
    fw::Sprite* m_ring = nullptr;        // child: around the chosen paint
    GlyphText* m_name = nullptr;         // child
    std::vector<GlyphText*> m_message;   // children
    bool m_backArmed = false;
};
