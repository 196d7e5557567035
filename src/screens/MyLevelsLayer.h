// "My levels": the player's own levels (rules/PlayerLevels.h), five a page, each with its name, the
// stars won on it and a tick when the planner won it. A tap on a level chooses it and says what it is,
// another tap on it asks for its new name (widgets/TextField.h); New, Play, Edit, Share, Delete (tapped
// twice: the second tap deletes) and Import (the code on the clipboard, else a code typed) act on the
// list, and a message line under it says what happened. The keys start on the chosen level, else on New.
// Back (the button, the Back key) returns to the page of the player's levels on theme selection. Every
// control is an ordinary menu item.
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/Menu.h"
#include "rules/PlayerLevels.h"

class GlyphText;

class MyLevelsLayer : public fw::Layer {
public:
    static constexpr int kRowsPerPage = 5;
    // Where things are (design points): the rows' centres from the top one down, the message lines, the
    // two rows of buttons.
    static constexpr float kRowX = 240.f, kFirstRowY = 640.f, kRowPitch = 72.f;
    static constexpr float kMessageY = 280.f;
    static constexpr float kButtonsY1 = 218.f, kButtonsY2 = 152.f;
    static constexpr float kButtonX[3] = {88.f, 240.f, 392.f};
    static constexpr float kPreviousPageX = 330.f, kNextPageX = 420.f, kPageButtonsY = 48.f;
    static constexpr int kRowTagBase = 500;  // row i of the page has tag kRowTagBase + i
    static constexpr int kLitTag = 7;        // the light on the chosen row's item

    static fw::Scene* scene();
    static MyLevelsLayer* create();
    bool init() override;
    void onBackKey() override;

    // The level chosen (a document name) kept while the game runs, so coming back shows it chosen.
    static std::string& chosenFile();

    void newLevel(fw::Ref* sender);
    void playLevel(fw::Ref* sender);
    void editLevel(fw::Ref* sender);
    void shareLevel(fw::Ref* sender);
    void deleteLevel(fw::Ref* sender);
    void importLevel(fw::Ref* sender);
    // Imports a level code (named what is wrong with it, or that it is here already).
    void importCode(const std::string& code);
    // Renames the chosen level (its file too), refusing an empty name and one another level has.
    void renameLevel(const std::string& name);
    void previousPage(fw::Ref* sender);
    void nextPage(fw::Ref* sender);
    void menuBack(fw::Ref* sender);

    const std::vector<playerlevels::Level>& levelsShown() const { return m_levels; }
    int chosenIndex() const { return m_chosen; }
    // The message lines as they show.
    std::vector<std::string> messageLines() const;

protected:
    MyLevelsLayer() = default;
    void reload();
    void showPage();
    void choose(int index);
    void askName();
    // Shows text over up to three lines (cut where the lines run out).
    void say(const std::string& text);
    const playerlevels::Level* chosen() const;
    fw::Node* buildRow(int index);

    std::vector<playerlevels::Level> m_levels;
    int m_chosen = -1;
    int m_page = 0;
    bool m_deleteArmed = false;
    bool m_chosenSaid = false;          // the chosen level was tapped and its line shows: the next tap renames it
    fw::Node* m_rows = nullptr;         // child: the page's rows
    std::vector<GlyphText*> m_message;  // children
    fw::Node* m_prev = nullptr;         // child menus, shown with more than one page
    fw::Node* m_next = nullptr;
};
