// The key-value store: values in memory, the text format and the merge of a flush (the file medium is
// in FileStoreMedium.cpp).
//
//   serialize / parse  the text format described in Store.h
//   merge              what a flush writes onto the stored copy
//   Store              getters/setters, load (missing -> empty, corrupt -> set aside, unreadable ->
//                      no-save mode), flush
#include "fw/Store.h"

#include <cstdio>
#include <vector>

#include "fw/Log.h"
#include "fw/Platform.h"

namespace fw {

namespace {

// Keeps integers and booleans in memory by key and stores them as text that is checked in full
// when read back. Setters touch only the memory map and note the key as changed. A flush hands the
// medium a callback that parses the copy stored at that moment, merges the memory values onto it
// and returns the new text; the merged map then replaces the memory map. Once saving is disabled,
// flushes write nothing until clear, which load also calls, lifts it.
constexpr const char* kHeaderLine = "quorvantile-store 1";

bool plainKeyChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Writes every byte outside the plain set as '%' and two hex digits, so "a b" becomes "a%20b". An
// escaped key therefore holds no space or newline, which the splitting into lines and words in
// parse depends on.
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    // The byte is taken as unsigned so that c >> 4 stays within 0 to 15 for bytes above 127 too.
    for (unsigned char c : key) {
        if (plainKeyChar(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The reverse of escapeKey, accepting lower-case hex digits as well. A raw byte that escapeKey
// would have escaped is refused, and so is an empty key. On false, key may hold the part read so
// far.
bool unescapeKey(const std::string& text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be present: in "a%2" the '%' is at 1 and 1 + 2 reaches the size 3,
            // so it is refused.
            if (i + 2 >= text.size()) return false;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            key += char(hi * 16 + lo);
            i += 2;
        } else if (plainKeyChar((unsigned char)c)) {
            key += c;
        } else {
            return false;
        }
    }
    return !key.empty();
}

// A decimal 32-bit integer: optional '-', then 1 to 10 digits, within range.
bool parseInt32(const std::string& text, int& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Refuses an empty text or a lone '-'. The limit of ten digits keeps v below 10^10, so the
    // loop cannot overflow a long long.
    if (i == text.size() || text.size() - i > 10) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    // Checked after the sign is applied, because -2147483648 is valid while 2147483648 is not.
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = int(v);
    return true;
}

// Splits at every single space without merging neighbours: "int a  5" gives four words, one of
// them empty, and an empty line gives one empty word. The word counts in parse thus refuse stray
// spacing.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t sp = line.find(' ', start);
        words.push_back(line.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
        if (sp == std::string::npos) break;
        start = sp + 1;
    }
    return words;
}

}  // namespace

// ----- the text format

std::string Store::serialize(const std::map<std::string, Value>& values) {
    std::string out = kHeaderLine;
    out += '\n';
    // The map iterates in key order, so equal contents give identical text. A single integer
    // "lives" of 3 gives the header, "int lives 3" and "end 1".
    for (const auto& entry : values) {
        const Value& v = entry.second;
        if (v.type == Value::Type::Int)
            out += "int " + escapeKey(entry.first) + " " + std::to_string(v.i) + "\n";
        else
            out += "bool " + escapeKey(entry.first) + (v.b ? " true\n" : " false\n");
    }
    // The count lets parse notice entry lines that were lost or added.
    out += "end " + std::to_string(values.size()) + "\n";
    return out;
}

// Accepts a text completely or not at all: entries gather in a local map, and out stays empty
// unless the last check passes.
bool Store::parse(const std::string& text, std::map<std::string, Value>& out) {
    out.clear();
    std::map<std::string, Value> values;
    size_t pos = 0;
    bool sawHeader = false, sawEnd = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return false;  // every line ends with a newline, the last one too
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (sawEnd) return false;  // nothing after "end"
        if (!sawHeader) {
            if (line != kHeaderLine) return false;
            sawHeader = true;
            continue;
        }
        std::vector<std::string> w = splitWords(line);
        if (w.size() == 2 && w[0] == "end") {
            int count = 0;
            if (!parseInt32(w[1], count) || count < 0 || size_t(count) != values.size()) return false;
            sawEnd = true;
            continue;
        }
        if (w.size() != 3) return false;
        std::string key;
        // Duplicates are compared after unescaping, so "a" and "%61" count as the same key and the
        // text is refused.
        if (!unescapeKey(w[1], key) || values.count(key)) return false;
        Value v;
        if (w[0] == "int") {
            v.type = Value::Type::Int;
            if (!parseInt32(w[2], v.i)) return false;
        } else if (w[0] == "bool") {
            v.type = Value::Type::Bool;
            if (w[2] == "true")
                v.b = true;
            else if (w[2] == "false")
                v.b = false;
            else
                return false;
        } else {
            return false;
        }
        values.emplace(std::move(key), v);
    }
    // Catches a text cut off at a line boundary, and an empty one, for which the loop never runs.
    if (!sawEnd) return false;
    out = std::move(values);
    return true;
}

// ----- the merge of a flush

namespace {

// Gives both types one numeric order for merge: true counts as 1 and false as 0.
int asInt(const Store::Value& v) { return v.type == Store::Value::Type::Int ? v.i : (v.b ? 1 : 0); }

}  // namespace

// Starts from the stored copy and decides key by key. For a key under the keepsHigher rule, stored
// 5 and mine 7 give 7, while stored 9 and mine 7 give 9 even if the key was changed here. Without
// that rule, an unchanged key takes the stored value.
std::map<std::string, Store::Value> Store::merge(const std::map<std::string, Value>& stored,
                                                 const std::map<std::string, Value>& mine,
                                                 const std::set<std::string>& changed, const KeyRule& keepsHigher) {
    std::map<std::string, Value> out = stored;
    for (const auto& [key, value] : mine) {
        auto it = out.find(key);
        if (it == out.end()) {
            out.emplace(key, value);  // only this process knows the key
        } else if (keepsHigher && keepsHigher(key)) {
            // On a tie the stored value stays, together with its type.
            if (asInt(value) > asInt(it->second)) it->second = value;
        } else if (changed.count(key)) {
            it->second = value;  // this process's own write wins; others' keys are left as stored
        }
    }
    return out;
}

// ----- the store

Store& Store::instance() {
    static Store store;
    return store;
}

int Store::getInt(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : asInt(it->second);
}

bool Store::getBool(const std::string& key, bool defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    return it->second.type == Value::Type::Bool ? it->second.b : it->second.i != 0;
}

void Store::setInt(const std::string& key, int value) {
    // An empty key would be written as "int  5", and parse would then refuse the whole text, not
    // just that entry.
    FW_ASSERT(!key.empty(), "store keys must not be empty");
    Value v;
    v.type = Value::Type::Int;
    v.i = value;
    m_values[key] = v;
    // Marked even when the value is the same as before; merge needs the mark to let this write win
    // over the stored one.
    m_changed.insert(key);
}

void Store::setBool(const std::string& key, bool value) {
    FW_ASSERT(!key.empty(), "store keys must not be empty");
    Value v;
    v.type = Value::Type::Bool;
    v.b = value;
    m_values[key] = v;
    m_changed.insert(key);
}

bool Store::has(const std::string& key) const { return m_values.count(key) != 0; }

namespace {
// For the log and the player: why nothing is saved.
std::string unreadable(const StoreMedium& medium, const StoreRead& r) {
    return "progress cannot be saved: " + medium.describe() + " cannot be read (" + r.error + ")";
}
}  // namespace

void Store::disableSaving(const std::string& why) {
    // The first reason is kept and the warning appears once, however many later calls fail.
    if (m_savingDisabled) return;
    m_savingDisabled = true;
    m_saveProblem = why;
    warn("store: %s; the game plays on without saving and leaves the file as it is", why.c_str());
}

// Runs inside the medium's update, on the copy as it is then and not as load saw it. With an
// unreadable copy it disables saving and returns before merged is filled.
StoreWrite Store::mergeOnto(const StoreRead& current, std::map<std::string, Value>& merged) {
    StoreWrite write;
    StoreMedium* medium = platform().storeMedium.get();
    if (current.status == StoreRead::Status::Unreadable) {
        disableSaving(unreadable(*medium, current));
        return write;
    }
    // Stays empty when there is no copy or it fails to parse; the merge then yields all the values
    // in memory.
    std::map<std::string, Value> stored;
    if (current.status == StoreRead::Status::Loaded && !parse(current.text, stored)) {
        warn("store %s was damaged since it was read: set aside, this run's values written", medium->describe().c_str());
        write.setAsideFirst = true;
    }
    merged = merge(stored, m_values, m_changed, m_keepsHigher);
    write.text = serialize(merged);
    return write;
}

bool Store::flush() {
    ++m_flushes;
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium) return true;  // memory only
    if (m_savingDisabled) return false;
    std::map<std::string, Value> merged;
    bool ok = medium->update([&](const StoreRead& current) { return mergeOnto(current, merged); });
    m_lastFlushFailed = !ok;
    if (!ok) {
        // mergeOnto may have disabled saving during the update and recorded a more exact reason,
        // which must not be overwritten.
        if (!m_savingDisabled) m_saveProblem = "progress could not be saved to " + medium->describe();
        return false;
    }
    if (!m_savingDisabled) m_saveProblem.clear();
    m_values = std::move(merged);  // other writers' progress comes in with every flush
    // Reached only after a successful update, so a failed flush keeps its marks and the next one
    // tries the same keys again.
    m_changed.clear();
    return true;
}

void Store::load() {
    // Drops unsaved changes and lifts an earlier saving ban, so each load judges the medium
    // afresh.
    clear();
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium) return;
    StoreRead r = medium->read();
    if (r.status == StoreRead::Status::Unreadable) {
        disableSaving(unreadable(*medium, r));
        return;
    }
    if (r.status == StoreRead::Status::Loaded) {
        std::map<std::string, Value> values;
        if (parse(r.text, values)) {
            m_values = std::move(values);
        } else {
            // The damaged copy is kept, and the line says where, so nothing of it is lost to the player.
            std::string kept = medium->setAside();
            if (!kept.empty())
                warn("store %s is corrupt: kept as %s, starting with an empty store", medium->describe().c_str(),
                     kept.c_str());
        }
    }
    // Asked after the reading, so stored values are still available when only writing is
    // impossible.
    std::string problem = medium->writeProblem();
    if (!problem.empty()) disableSaving("progress cannot be saved: " + problem);
}

// Brings in other writers' progress without writing. The changed marks stay, so this process's own
// writes survive the merge and still reach the medium at the next flush.
void Store::refresh() {
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium || m_savingDisabled) return;
    StoreRead r = medium->read();
    std::map<std::string, Value> stored;
    if (r.status != StoreRead::Status::Loaded || !parse(r.text, stored)) return;  // the next flush sees to it
    m_values = merge(stored, m_values, m_changed, m_keepsHigher);
}

// The flush counter and the keepsHigher rule are left as they are.
void Store::clear() {
    m_values.clear();
    m_changed.clear();
    m_savingDisabled = false;
    m_lastFlushFailed = false;
    m_saveProblem.clear();
}

// ----- the medium's conveniences

std::optional<std::string> StoreMedium::load() {
    StoreRead r = read();
    // A missing copy and an unreadable one look the same to the caller here.
    if (r.status != StoreRead::Status::Loaded) return std::nullopt;
    return std::move(r.text);
}

// Replaces the whole text without looking at the current copy, so nothing is merged.
bool StoreMedium::save(const std::string& text) {
    return update([&](const StoreRead&) {
        StoreWrite w;
        w.text = text;
        return w;
    });
}

}  // namespace fw
