/*
 * Edits a level layout cell by cell while recording what each changed cell held before.
 * beginStroke opens an entry in the history, paint adds to the newest entry, and undo plays that
 * entry back. Both paint and undo end with fitRows, so the row count follows the cells.
 */
#include "rules/LevelDraft.h"

LevelDraft::LevelDraft() { fitRows(); }

LevelDraft::LevelDraft(const LevelLayout& layout) : m_layout(layout) { fitRows(); }

void LevelDraft::beginStroke() {
    endStroke();
    m_history.emplace_back();
    m_inStroke = true;
}

void LevelDraft::endStroke() {
    if (m_inStroke && !m_history.empty() && m_history.back().empty()) m_history.pop_back();
    m_inStroke = false;
}

bool LevelDraft::paint(int row, int col, int kind) {
    if (row < 0 || row >= rules::kMaxLevelRows || col < 0 || col >= rules::kLevelColumns || kind < 0 ||
        kind > rules::kBubbleKinds)
        return false;
    const int before = m_layout.cells[size_t(row * rules::kLevelColumns + col)];
    if (before == kind) return false;
    const bool own = !m_inStroke;
    if (own) beginStroke();
    m_history.back().push_back({row, col, before});
    m_layout.setCell(row, col, kind);
    fitRows();
    if (own) endStroke();
    return true;
}

bool LevelDraft::undo() {
    endStroke();
    if (m_history.empty()) return false;
    const std::vector<Change> stroke = m_history.back();
    m_history.pop_back();
    // Newest change first: a cell painted from 0 to 2 and then to 5 in one stroke ends at 0, not
    // 2.
    for (auto it = stroke.rbegin(); it != stroke.rend(); ++it) m_layout.setCell(it->row, it->col, it->before);
    fitRows();
    return true;
}

bool LevelDraft::playable(std::string& error) const { return levelformat::checkLayout(m_layout, "level", error); }

void LevelDraft::fitRows() {
    int rows = 1;
    // Reads the array itself, since cell() would report a row just painted below the old `rows` as
    // empty.
    for (int r = 0; r < rules::kMaxLevelRows; ++r)
        for (int c = 0; c < rules::kLevelColumns; ++c)
            if (m_layout.cells[size_t(r * rules::kLevelColumns + c)] != 0) rows = r + 1;
    m_layout.rows = rows;
}
