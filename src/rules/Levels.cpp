/*
 * Answers questions about levels by number from two sources: the constant built-in table and one
 * shared slot for a player's level, which has no layout until setCustomLevel fills it. Filling the
 * slot also computes the share code, and the store keys of that level are hashed from it.
 */
#include "rules/Levels.h"

namespace levels {

namespace {
struct CustomLevel {
    bool set = false;
    LevelLayout layout;
    int plannerShots = 0;
    std::string code;
};
CustomLevel& custom() {
    static CustomLevel level;
    return level;
}
}  // namespace

int builtinCount() { return kBuiltinCount; }

bool isBuiltin(int level) { return level >= 1 && level <= kBuiltinCount; }

bool hasLayout(int level) { return isBuiltin(level) || (level == kCustomLevel && custom().set); }

int levelRowCount(int level) {
    if (isBuiltin(level)) return kBuiltinRows[level - 1];
    if (level == kCustomLevel && custom().set) return custom().layout.rows;
    return 0;
}

int levelCell(int level, int row, int col) {
    // levelRowCount is 0 for a number without a layout, so this test also keeps unknown levels
    // from indexing the table below.
    if (row < 0 || row >= levelRowCount(level) || col < 0 || col >= rules::kLevelColumns) return 0;
    if (level == kCustomLevel) return custom().layout.cell(row, col);
    return kBuiltinCells[level - 1][row * rules::kLevelColumns + col];
}

bool layoutOf(int level, LevelLayout& out) {
    if (!hasLayout(level)) return false;
    if (level == kCustomLevel) {
        out = custom().layout;
        return true;
    }
    LevelLayout layout;
    layout.rows = levelRowCount(level);
    for (int r = 0; r < layout.rows; ++r)
        for (int c = 0; c < rules::kLevelColumns; ++c) layout.setCell(r, c, levelCell(level, r, c));
    out = layout;
    return true;
}

void setCustomLevel(const LevelLayout& layout, int plannerShots) {
    CustomLevel& c = custom();
    c.set = true;
    c.layout = layout;
    c.plannerShots = plannerShots;
    c.code = levelformat::encodeCode(layout);
}

void clearCustomLevel() { custom() = CustomLevel(); }

int customPlannerShots() { return custom().set ? custom().plannerShots : 0; }

// The reference is to the shared slot, so setting or clearing the level changes the text behind
// it.
const std::string& customCode() { return custom().code; }

std::string codeKeySuffix(const std::string& code) {
    // 64-bit FNV-1a.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : code) h = (h ^ ch) * 1099511628211ull;
    static const char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[size_t(i)] = kHex[h & 15];
    return out;
}

namespace {
// The colon keeps a hash made of decimal digits alone from reading like a level number: level 12
// gives "levelscore12".
std::string keyOf(const char* prefix, int level) {
    if (level == kCustomLevel) return std::string(prefix) + ":" + codeKeySuffix(customCode());
    return prefix + std::to_string(level);
}
}  // namespace

std::string scoreKey(int level) { return keyOf("levelscore", level); }
std::string starsKey(int level) { return keyOf("xinxinnumber", level); }
// These two spell the prefixes out again and must match the ones given to keyOf, or a record would
// not be found by its code.
std::string scoreKeyOfCode(const std::string& code) { return "levelscore:" + codeKeySuffix(code); }
std::string starsKeyOfCode(const std::string& code) { return "xinxinnumber:" + codeKeySuffix(code); }

}  // namespace levels
