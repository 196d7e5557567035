// The levels the player made or imported, kept as level files (rules/LevelFormat.h) in the platform's
// documents (fw/Documents.h: "levels/NAME.txt" in the data folder, localStorage in the browser), what
// each has won (the store keys of its share code) and whether the planner won it.
#pragma once

#include <string>
#include <vector>

#include "rules/LevelFormat.h"

namespace playerlevels {

struct Level {
    std::string file;  // its document's name ("First steps.txt")
    LevelLayout layout;
};

struct Listing {
    std::vector<Level> levels;          // by file name
    std::vector<std::string> problems;  // one line for each file that is not a sound level (kept as it is)
};

// The document name of a level's name: letters, digits, spaces, '-' and '_' kept, anything else '_',
// spaces at either end dropped, at most levelformat::kMaxNameChars characters, ".txt" after it ("level.txt"
// for a name with nothing left). Never a path.
std::string fileNameFor(const std::string& name);
// "STEM 1", "STEM 2", ...: the first name whose document name none of the levels has.
std::string unusedName(const std::vector<Level>& levels, const std::string& stem);

// Every level in the documents, read and checked; the damaged ones named in `problems`, never removed.
Listing list();
// Writes the level (its name and author included) as fileNameFor(its name); false with `error` set.
bool save(const LevelLayout& layout, std::string& error);
// Removes a level's document; false with `error` set.
bool remove(const std::string& file, std::string& error);

// The shots the planner won the level in, 0 when it found no win (worked out once a layout).
int plannerShots(const LevelLayout& layout);
// The best stars and score won on the level (by its share code), 0 when none.
int bestStars(const LevelLayout& layout);
int bestScore(const LevelLayout& layout);
// Makes the level the player's level the play scene plays (levels::setCustomLevel with its shots).
void setAsPlayersLevel(const LevelLayout& layout);

}  // namespace playerlevels
