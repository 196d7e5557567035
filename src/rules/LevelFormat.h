// A level as text, and its share code.
//
// Level text (UTF-8): lines starting with '#' are comments, blank lines are skipped; optional header
// lines "name: TEXT" (at most 40 characters) and "author: TEXT" come before the rows; then 1 to 12 rows
// from the top, each exactly nine characters '0' to '6' (0: no bubble, 1 to 6: the bubble's kind). The
// layout's rules: row 1 (the top) holds a bubble; the last cell of an odd row (rows 2, 4, ... counted
// from 1) sits half a bubble past the others and may hold a bubble only beside one in the cell before it.
//
// Share code: "Q1-" and then, in base64url without padding, the zlib stream of the rows (one line each,
// '\n' after each; no header, no comments). At most kMaxCodeBytes of code and kMaxFileBytes of file.
//
// Every reader refuses bad input with one line that names what is wrong:
//   "level file x.txt line 4: row has 8 cells, want 9", "level code: not valid base64url".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/Rules.h"

struct LevelLayout {
    std::string name;
    std::string author;
    int rows = 0;
    std::array<int8_t, rules::kMaxLevelRows * rules::kLevelColumns> cells{};  // row-major; 0 = no bubble

    int cell(int row, int col) const;
    void setCell(int row, int col, int kind);
    int bubbleCount() const;
    bool operator==(const LevelLayout& o) const;
};

namespace levelformat {

constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxCodeBytes = 4 * 1024;
constexpr size_t kMaxNameChars = 40;
constexpr const char* kCodePrefix = "Q1-";

// Parses level text. `where` starts every message ("level file x.txt"); line numbers follow it.
bool parseLevelText(const std::string& text, const std::string& where, LevelLayout& out, std::string& error);
// Reads and parses a level file (at most kMaxFileBytes).
bool loadLevelFile(const std::string& path, LevelLayout& out, std::string& error);
// The layout's rules alone (rows, row 1, the odd rows' last cells); `rowLine(r)` names row r (0 first).
bool checkLayout(const LevelLayout& layout, const std::string& where, std::string& error);

// The rows as text, '\n' after each.
std::string rowsText(const LevelLayout& layout);
// The whole file: header lines for a name and an author that are set, then the rows.
std::string levelText(const LevelLayout& layout);

// The share code of a layout (its rows only).
std::string encodeCode(const LevelLayout& layout);
// Decodes a share code into a layout without name or author.
bool decodeCode(const std::string& code, LevelLayout& out, std::string& error);

// A level file or a share code, told apart by the code's prefix: what --check-level takes.
bool loadFileOrCode(const std::string& fileOrCode, LevelLayout& out, std::string& error);

// zlib streams (the share code's body). inflateBounded reads one whole stream, checksum included, of at
// most `limit` bytes.
enum class InflateResult { Ok, Damaged, TooLong };
std::string deflateBytes(const std::string& raw);
InflateResult inflateBounded(const std::string& packed, size_t limit, std::string& out);
// base64url without padding.
std::string encodeBase64Url(const std::string& bytes);
bool decodeBase64Url(const std::string& text, std::string& out);

}  // namespace levelformat
