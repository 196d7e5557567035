// The themes, one table read by every screen, the star rules, the store helpers and the autoplayer:
// which levels each holds, its play background and music, its page on theme selection (and that page's
// lock picture) and its star band (rules::kStarBands). Made at build time from resources/levels/themes.txt.
#pragma once

namespace themes {

struct Theme {
    int first;               // its first level
    int last;                // its last level
    const char* background;  // sprite frame of the play scene's background
    const char* music;       // the play scene's music
    const char* page;        // sprite frame of its page on theme selection
    const char* lock;        // sprite frame shown on the page while it is locked ("" for none)
    int band;                // its star band, 1 for rules::kStarBands[0]
};

// The generated table (its definitions are in the build's generated source).
extern const int kThemeCount;
extern const Theme kThemes[];

int count();
// Theme t (1 to count()), or null.
const Theme* theme(int t);
// The last built-in level of the last theme.
int lastLevel();
// The theme a level plays in: the built-in level's own; a player's level (levels::kCustomLevel) takes
// the first theme whose built-in levels have as many rows as it or more (the last theme when none
// has); 0 for a number without a layout.
int themeOfLevel(int level);
// The theme whose levels have at least `rows` rows at the start, as themeOfLevel takes it.
int themeOfRowCount(int rows);
// Levels in theme t (0 for a theme outside the table).
int levelCount(int t);
// The level at position `index` (1 first) of theme t.
int levelOf(int t, int index);

}  // namespace themes
