// The level text reader and writer, and the share code (zlib, base64url).
#include "rules/LevelFormat.h"

#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <vector>

#if defined(QV_HAVE_ZLIB)
#include <zlib.h>
#else
// Without zlib (the browser build, the phone's library) the same streams come from stb's coder.
#include "rules/StbZlib.h"
#endif

// ----- LevelLayout

int LevelLayout::cell(int row, int col) const {
    // A row at or past `rows` reads as empty even if the array holds something there. setCell is
    // bounded by kMaxLevelRows instead, because the readers write a row before they count it.
    if (row < 0 || row >= rows || col < 0 || col >= rules::kLevelColumns) return 0;
    return cells[size_t(row * rules::kLevelColumns + col)];
}

void LevelLayout::setCell(int row, int col, int kind) {
    if (row < 0 || row >= rules::kMaxLevelRows || col < 0 || col >= rules::kLevelColumns) return;
    cells[size_t(row * rules::kLevelColumns + col)] = int8_t(kind);
}

int LevelLayout::bubbleCount() const {
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < rules::kLevelColumns; ++c) n += cell(r, c) != 0;
    return n;
}

bool LevelLayout::operator==(const LevelLayout& o) const {
    return name == o.name && author == o.author && rows == o.rows && cells == o.cells;
}

namespace levelformat {

namespace {

struct Line {
    std::string text;
    int number;  // 1 first
};

// Splits text into lines ('\n', a '\r' before it dropped).
std::vector<Line> splitLines(const std::string& text) {
    std::vector<Line> out;
    size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back({line, number++});
        start = end + 1;
    }
    return out;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Characters of well-formed UTF-8 text without control characters; -1 when it is not such text.
long utf8Chars(const std::string& s) {
    long n = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so it starts a two-byte
        // character. A continuation byte in lead position gets 0 and makes the result -1.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return -1;
        if (len == 1 && (c < 0x20 || c == 0x7f)) return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
        i += len;
        ++n;
    }
    return n;
}

std::string at(const std::string& where, int lineNumber) { return where + " line " + std::to_string(lineNumber); }

// One row's nine cells into the layout; false with the message for a bad one.
bool readRow(const std::string& text, int row, LevelLayout& out, std::string& problem) {
    if (text.size() != size_t(rules::kLevelColumns)) {
        problem = "row has " + std::to_string(text.size()) + " cells, want " + std::to_string(rules::kLevelColumns);
        return false;
    }
    for (int c = 0; c < rules::kLevelColumns; ++c) {
        const char ch = text[size_t(c)];
        if (ch < '0' || ch > '0' + rules::kBubbleKinds) {
            problem = std::string("cell ") + std::to_string(c + 1) + " is '" +
                      (ch >= 0x20 && ch < 0x7f ? std::string(1, ch) : "?") + "', want 0 to " +
                      std::to_string(rules::kBubbleKinds);
            return false;
        }
        // Cells before a bad one are already written by the time it is found, so both callers read
        // into a local layout and copy it out only on success.
        out.setCell(row, c, ch - '0');
    }
    return true;
}

// The rows' own rules, naming a row by `rowName(r)`.
template <class RowName>
bool checkRows(const LevelLayout& layout, const std::string& where, RowName rowName, std::string& error) {
    // Returning here also keeps rowName(0) from being asked about a row that does not exist: the
    // text parser's version indexes its list of line numbers.
    if (layout.rows < 1) {
        error = where + ": no rows";
        return false;
    }
    bool top = false;
    for (int c = 0; c < rules::kLevelColumns; ++c) top = top || layout.cell(0, c) != 0;
    if (!top) {
        error = rowName(0) + ": the top row holds no bubble";
        return false;
    }
    const int last = rules::kLevelColumns - 1;
    // r counts from 0, so 1, 3, 5 and so on are the shifted rows. There "000000001" is refused and
    // "000000011" passes, because only the cell just before the last one matters.
    for (int r = 1; r < layout.rows; r += 2) {
        if (layout.cell(r, last) != 0 && layout.cell(r, last - 1) == 0) {
            error = rowName(r) + ": the last cell of a shifted row holds a bubble with none before it";
            return false;
        }
    }
    return true;
}

}  // namespace

bool checkLayout(const LevelLayout& layout, const std::string& where, std::string& error) {
    // This has to come before checkRows, whose reads through cell() are bounded by layout.rows
    // alone: a count of 14 would index past the twelve rows of the array.
    if (layout.rows > rules::kMaxLevelRows) {
        error = where + ": more than " + std::to_string(rules::kMaxLevelRows) + " rows";
        return false;
    }
    return checkRows(
        layout, where, [&](int r) { return where + " row " + std::to_string(r + 1); }, error);
}

bool parseLevelText(const std::string& text, const std::string& where, LevelLayout& out, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = where + ": larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
        return false;
    }
    LevelLayout layout;
    std::vector<int> rowLines;
    bool seenName = false, seenAuthor = false;
    std::vector<Line> lines = splitLines(text);
    // A byte-order mark before the first line is not part of it.
    if (!lines.empty() && lines[0].text.rfind("\xEF\xBB\xBF", 0) == 0) lines[0].text.erase(0, 3);
    for (const Line& line : lines) {
        const std::string& s = line.text;
        if (blank(s) || s[0] == '#') continue;
        const bool isName = s.rfind("name:", 0) == 0, isAuthor = s.rfind("author:", 0) == 0;
        if (isName || isAuthor) {
            if (layout.rows > 0) {
                error = at(where, line.number) + ": header line after the rows";
                return false;
            }
            if ((isName && seenName) || (isAuthor && seenAuthor)) {
                error = at(where, line.number) + ": a second " + (isName ? "name" : "author") + " line";
                return false;
            }
            // 5 and 7 are the lengths of "name:" and "author:". Spaces around the value are
            // dropped, so a value of spaces alone leaves the name empty but still counts as its
            // one header line.
            const std::string value = trimmed(s.substr(isName ? 5 : 7));
            const long chars = utf8Chars(value);
            if (chars < 0) {
                error = at(where, line.number) + ": not UTF-8 text";
                return false;
            }
            // The limit is in characters, not bytes, so a letter of two bytes counts once. The
            // author has no limit of its own beyond the size of the text.
            if (isName && size_t(chars) > kMaxNameChars) {
                error = at(where, line.number) + ": name longer than " + std::to_string(kMaxNameChars) + " characters";
                return false;
            }
            (isName ? layout.name : layout.author) = value;
            (isName ? seenName : seenAuthor) = true;
            continue;
        }
        // Tested before the row is read: setCell would drop a thirteenth row silently while the
        // count went on to 13.
        if (layout.rows == rules::kMaxLevelRows) {
            error = at(where, line.number) + ": more than " + std::to_string(rules::kMaxLevelRows) + " rows";
            return false;
        }
        std::string problem;
        if (!readRow(trimmed(s), layout.rows, layout, problem)) {
            error = at(where, line.number) + ": " + problem;
            return false;
        }
        rowLines.push_back(line.number);
        ++layout.rows;
    }
    if (!checkRows(
            layout, where, [&](int r) { return at(where, rowLines[size_t(r)]); }, error))
        return false;
    out = layout;
    return true;
}

bool loadLevelFile(const std::string& path, LevelLayout& out, std::string& error) {
    const std::string where = "level file " + path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = where + ": cannot read it";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = where + ": not a file";
        return false;
    }
    if (size_t(st.st_size) > kMaxFileBytes) {
        error = where + ": larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        char buffer[4096];
        // The last block is usually short: read() then reports failure, but gcount() still holds
        // its bytes. A 5000-byte file comes as 4096 and then 904, and the next try counts 0 and
        // ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, size_t(in.gcount()));
            if (text.size() > kMaxFileBytes) break;
        }
    }
    // Reaching the end of the file is the proof of a full read. A failed open does not set eof, so
    // it is reported here as well.
    if (!in.eof()) {
        error = where + ": cannot read it";
        return false;
    }
    return parseLevelText(text, where, out, error);
}

// Each kind becomes one character, which holds for 0 to 9. The share code packs this same text, so
// changing its form changes the codes and the store keys hashed from them.
std::string rowsText(const LevelLayout& layout) {
    std::string out;
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < rules::kLevelColumns; ++c) out += char('0' + layout.cell(r, c));
        out += '\n';
    }
    return out;
}

std::string levelText(const LevelLayout& layout) {
    std::string out;
    if (!layout.name.empty()) out += "name: " + layout.name + "\n";
    if (!layout.author.empty()) out += "author: " + layout.author + "\n";
    return out + rowsText(layout);
}

// ----- the share code

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kAlphabet, so the ranges have to follow its order: 'a' is 26, '0' is 52. The
// padding sign '=' gives -1, which the decoder refuses.
int alphabetIndex(char ch) {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '-') return 62;
    if (ch == '_') return 63;
    return -1;
}
}  // namespace

std::string encodeBase64Url(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, cut into four groups of six from the top. The text "120" is
    // 0x313230, which gives 12, 19, 8 and 48, and so "MTIw".
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One byte left over makes two characters and two make three, with the missing low bits zero:
    // "1" (0x31) gives 12 and 16, so "MQ". The decoder insists on those zero bits.
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

bool decodeBase64Url(const std::string& text, std::string& out) {
    // A length of 1 more than a multiple of 4 cannot come from whole bytes.
    if (text.size() % 4 == 1) return false;
    std::string bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        const int v = alphabetIndex(ch);
        if (v < 0) return false;
        // Bits already given out stay in acc and move off its top, which an unsigned value allows.
        // At most 12 bits are pending at a time, and the mask below picks out eight.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            // For "MQ" the second character brings the count to 12: the upper eight bits give 0x31
            // and four zero bits stay. "MR" would leave 0001 and is refused after the loop.
            bits -= 8;
            bytes += char((acc >> bits) & 0xff);
        }
    }
    // The bits past the last whole byte are zero in a canonical code.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return false;
    out = bytes;
    return true;
}

#if defined(QV_HAVE_ZLIB)
std::string deflateBytes(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return "";
    out.resize(size);
    return out;
}

InflateResult inflateBounded(const std::string& packed, size_t limit, std::string& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return InflateResult::Damaged;
    // One byte more than allowed, so that a stream of exactly `limit` bytes can be told from a
    // longer one: with a limit of 120, an output of 121 proves it too long.
    std::string result(limit + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(&result[0]);
    z.avail_out = uInt(result.size());
    const int status = inflate(&z, Z_FINISH);
    const size_t produced = result.size() - z.avail_out;
    const bool consumedAll = z.avail_in == 0;
    inflateEnd(&z);
    // Output past `limit` (the room ran out, or the stream ended beyond it) is too long; otherwise only
    // Z_STREAM_END with every input byte used is one whole, checked stream.
    if (produced > limit || (status == Z_BUF_ERROR && z.avail_out == 0)) return InflateResult::TooLong;
    if (status != Z_STREAM_END || !consumedAll) return InflateResult::Damaged;
    result.resize(produced);
    out = result;
    return InflateResult::Ok;
}
#else
std::string deflateBytes(const std::string& raw) { return stbzlib::deflate(raw); }
InflateResult inflateBounded(const std::string& packed, size_t limit, std::string& out) {
    // Result 0 is taken as a whole stream and 2 as one past the limit; any other value counts as
    // damage.
    const int got = stbzlib::inflate(packed, limit, out);
    return got == 0 ? InflateResult::Ok : got == 2 ? InflateResult::TooLong : InflateResult::Damaged;
}
#endif

// decodeCode undoes these steps in reverse order. Name and author are not in rowsText, so layouts
// that differ only there share one code.
std::string encodeCode(const LevelLayout& layout) {
    return std::string(kCodePrefix) + encodeBase64Url(deflateBytes(rowsText(layout)));
}

bool decodeCode(const std::string& code, LevelLayout& out, std::string& error) {
    const std::string where = "level code";
    if (code.size() > kMaxCodeBytes) {
        error = where + ": longer than " + std::to_string(kMaxCodeBytes / 1024) + " KiB";
        return false;
    }
    if (code.rfind(kCodePrefix, 0) != 0) {
        error = where + ": does not start with " + kCodePrefix;
        return false;
    }
    std::string packed, raw;
    // 3 is the length of kCodePrefix, and the two must change together.
    if (!decodeBase64Url(code.substr(3), packed)) {
        error = where + ": not valid base64url";
        return false;
    }
    // Twelve rows of nine cells and a line end: anything longer has too many rows.
    const size_t most = size_t(rules::kMaxLevelRows * (rules::kLevelColumns + 1));
    switch (inflateBounded(packed, most, raw)) {
        case InflateResult::Ok: break;
        case InflateResult::TooLong:
            error = where + ": more than " + std::to_string(rules::kMaxLevelRows) + " rows";
            return false;
        case InflateResult::Damaged: error = where + ": not valid compressed rows"; return false;
    }
    LevelLayout layout;
    size_t start = 0;
    while (start < raw.size()) {
        const size_t end = raw.find('\n', start);
        const int row = layout.rows;
        const std::string rowName = where + " row " + std::to_string(row + 1);
        // rowsText ends each row with '\n', the last one too, so text left without one is refused
        // rather than read as a row.
        if (end == std::string::npos) {
            error = rowName + ": no line end after it";
            return false;
        }
        if (row == rules::kMaxLevelRows) {
            error = where + ": more than " + std::to_string(rules::kMaxLevelRows) + " rows";
            return false;
        }
        std::string problem;
        if (!readRow(raw.substr(start, end - start), row, layout, problem)) {
            error = rowName + ": " + problem;
            return false;
        }
        ++layout.rows;
        start = end + 1;
    }
    if (!checkRows(
            layout, where, [&](int r) { return where + " row " + std::to_string(r + 1); }, error))
        return false;
    out = layout;
    return true;
}

// The prefix alone decides, without a look at the disk: a file whose name begins with "Q1-" has to
// be given with a path, such as "./Q1-x.txt".
bool loadFileOrCode(const std::string& fileOrCode, LevelLayout& out, std::string& error) {
    if (fileOrCode.rfind(kCodePrefix, 0) == 0) return decodeCode(fileOrCode, out, error);
    return loadLevelFile(fileOrCode, out, error);
}

}  // namespace levelformat
