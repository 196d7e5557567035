/*
 * Answers lookups over the generated theme table, where theme numbers start at 1 and rows at 0;
 * theme() does the range check on which levelCount and levelOf rely for their 0.
 */
#include "rules/Themes.h"

#include "rules/Levels.h"

namespace themes {

int count() { return kThemeCount; }

const Theme* theme(int t) { return t >= 1 && t <= kThemeCount ? &kThemes[t - 1] : nullptr; }

int lastLevel() { return kThemes[kThemeCount - 1].last; }

int themeOfRowCount(int rows) {
    for (int t = 1; t <= kThemeCount; ++t)
        for (int level = kThemes[t - 1].first; level <= kThemes[t - 1].last; ++level)
            if (levels::levelRowCount(level) >= rows) return t;
    return kThemeCount;
}

int themeOfLevel(int level) {
    // A player's level is placed by its row count, not by the ranges below.
    if (level == levels::kCustomLevel && levels::hasLayout(level)) return themeOfRowCount(levels::levelRowCount(level));
    for (int t = 1; t <= kThemeCount; ++t)
        if (level >= kThemes[t - 1].first && level <= kThemes[t - 1].last) return t;
    return 0;
}

int levelCount(int t) {
    const Theme* row = theme(t);
    return row ? row->last - row->first + 1 : 0;
}

int levelOf(int t, int index) {
    const Theme* row = theme(t);
    // With a first level of 11, index 3 gives 13; index itself is not checked.
    return row ? row->first + index - 1 : 0;
}

}  // namespace themes
