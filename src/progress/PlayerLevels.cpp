/*
 * Keeps the player's levels as text documents and ties each to its results through its share code.
 * Saving checks the layout, derives a file name from the level's name and writes the text; listing
 * reads the documents back and sorts them into levels and problems. Stars, scores and the
 * planner's answer are looked up by the encoded layout, so the file's name plays no part in them.
 */
#include "progress/PlayerLevels.h"

#include <map>

#include "fw/Documents.h"
#include "fw/Store.h"
#include "rules/LevelCheck.h"
#include "rules/Levels.h"

namespace playerlevels {

namespace {

constexpr const char* kSuffix = ".txt";

bool keptInName(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-' ||
           ch == '_';
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string fileNameFor(const std::string& name) {
    std::string stem;
    for (size_t i = 0; i < name.size() && stem.size() < levelformat::kMaxNameChars; ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        // The first byte of a multi-byte UTF-8 character takes its continuation bytes with it, so
        // a two-byte accented letter becomes one '_' and not two.
        if (ch >= 0x80) {
            while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
            stem += '_';
        } else {
            stem += keptInName(char(ch)) ? char(ch) : '_';
        }
    }
    // Trimming comes after the length cap, so outer spaces count towards the cap and the result
    // may be shorter. A stem of spaces alone ends up empty and falls back to "level".
    const size_t first = stem.find_first_not_of(' ');
    stem = first == std::string::npos ? std::string() : stem.substr(first, stem.find_last_not_of(' ') - first + 1);
    return (stem.empty() ? std::string("level") : stem) + kSuffix;
}

std::string unusedName(const std::vector<Level>& levels, const std::string& stem) {
    for (int n = 1;; ++n) {
        const std::string name = stem + " " + std::to_string(n);
        const std::string file = fileNameFor(name);
        bool taken = false;
        // Compares document names, not display names, because different names can share a
        // document: "a?b" and "a*b" both become "a_b.txt".
        for (const Level& level : levels) taken = taken || level.file == file;
        if (!taken) return name;
    }
}

Listing list() {
    Listing out;
    fw::Documents* docs = fw::documents();
    if (!docs) return out;
    for (const std::string& file : docs->list()) {
        if (!endsWith(file, kSuffix)) continue;
        const std::string where = "level file " + file;
        const std::optional<std::string> text = docs->read(file, levelformat::kMaxFileBytes);
        Level level;
        level.file = file;
        std::string error;
        // A failure is recorded and the loop goes on, so one damaged file does not hide the
        // others.
        if (!text) {
            out.problems.push_back(where + ": cannot be read (or larger than 64 KiB)");
        } else if (!levelformat::parseLevelText(*text, where, level.layout, error)) {
            out.problems.push_back(error);
        } else {
            // A level text without a name takes its file's, minus the suffix: "First steps.txt"
            // gives "First steps".
            if (level.layout.name.empty())
                level.layout.name = file.substr(0, file.size() - std::string(kSuffix).size());
            out.levels.push_back(std::move(level));
        }
    }
    return out;
}

bool save(const LevelLayout& layout, std::string& error) {
    // Checked before the documents are touched, so a layout that fails cannot replace a stored
    // level.
    if (!levelformat::checkLayout(layout, "level", error)) return false;
    fw::Documents* docs = fw::documents();
    if (!docs) {
        error = "this game keeps no levels here";
        return false;
    }
    const std::string file = fileNameFor(layout.name);
    if (!docs->write(file, levelformat::levelText(layout))) {
        error = "level " + file + " could not be written to " + docs->describe();
        return false;
    }
    return true;
}

bool remove(const std::string& file, std::string& error) {
    fw::Documents* docs = fw::documents();
    if (!docs || !docs->remove(file)) {
        error = "level " + file + " could not be removed";
        return false;
    }
    return true;
}

int plannerShots(const LevelLayout& layout) {
    // The planner is pure and seeded: one answer a layout for the whole run.
    static std::map<std::string, int> known;
    // Layouts with equal codes share one answer, and the planner runs only for a code not met
    // before.
    const std::string code = levelformat::encodeCode(layout);
    auto it = known.find(code);
    if (it != known.end()) return it->second;
    const levelcheck::CheckResult check = levelcheck::checkLevel(layout);
    // No win is remembered as 0 too, so a fruitless search is not repeated either.
    const int shots = check.won ? check.shots : 0;
    known.emplace(code, shots);
    return shots;
}

int bestStars(const LevelLayout& layout) {
    return fw::Store::instance().getInt(levels::starsKeyOfCode(levelformat::encodeCode(layout)), 0);
}

int bestScore(const LevelLayout& layout) {
    return fw::Store::instance().getInt(levels::scoreKeyOfCode(levelformat::encodeCode(layout)), 0);
}

// The first call for a layout may run the planner here, before the level is set.
void setAsPlayersLevel(const LevelLayout& layout) { levels::setCustomLevel(layout, plannerShots(layout)); }

}  // namespace playerlevels
