// The editor's model of a level being made: cells painted and erased on the play field's grid (twelve
// rows of nine at most), the rows growing as a lower row is painted and shrinking as the lowest ones are
// emptied, and an undo history of strokes (a tap or a drag is one stroke). Pure data: the editor screen
// shows it and feeds it touches.
#pragma once

#include <string>
#include <vector>

#include "rules/LevelFormat.h"

class LevelDraft {
public:
    LevelDraft();
    explicit LevelDraft(const LevelLayout& layout);

    // Paints between these two are one stroke: one undo takes all of them back.
    void beginStroke();
    void endStroke();
    // Paints `kind` (1 to 6; 0 erases) into a cell; false when the cell is off the grid (rows 0 to 11,
    // columns 0 to 8) or already holds that kind. A paint outside a stroke is a stroke of its own.
    bool paint(int row, int col, int kind);
    // Takes back the last stroke that changed something; false when there is none.
    bool undo();
    bool canUndo() const { return !m_history.empty(); }

    // The level as it stands: rows down to the lowest that holds a bubble (one row when none does).
    const LevelLayout& layout() const { return m_layout; }
    // Whether it is a level the game plays (the format's layout rules); `error` says why not.
    bool playable(std::string& error) const;

private:
    struct Change {
        int row, col, before;
    };
    void fitRows();
    LevelLayout m_layout;
    std::vector<std::vector<Change>> m_history;
    bool m_inStroke = false;
};
