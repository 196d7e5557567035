// The key-value store: values in memory, the text format and the merge of a flush (the file medium is
// in FileStoreMedium.cpp).
//
//   serialize / parse  the text format described in Store.h
//   merge              what a flush writes onto the stored copy
//   Store              getters/setters, load (missing -> empty, corrupt -> set aside, unreadable ->
//                      no-save mode), flush (held store -> tried again on later frames; too large ->
//                      non-progress keys refused first), what other writers stored taken in
#include "fw/Store.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "fw/Log.h"
#include "fw/Platform.h"

namespace fw {

namespace {

// Written by serialize and demanded by parse as the exact first line, so changing this text makes
// parse refuse stores already written, and load then treats them as corrupt.
constexpr const char* kHeaderLine = "quorvantile-store 1";

// The characters a key may show unescaped. escapeKey and unescapeKey both rely on this set, so
// removing a character from it makes parse reject stores that already hold that character plain.
bool plainKeyChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Every byte outside the plain set becomes '%' and two hex digits, so "a b" turns into "a%20b". A
// key can then never contain the space or newline that separate words and lines, and '%' itself
// becomes "%25".
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    // Reading the bytes as unsigned keeps c >> 4 within 0 to 15; a negative char would index
    // outside the hex table.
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

// Lower-case digits are accepted too, although escapeKey writes upper case only. The result -1
// marks a character that is no hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The strict inverse of escapeKey: a raw character that should have been escaped, a cut-off escape
// or an empty key gives false. On false, `key` may hold the part decoded so far, so callers must
// not use it.
bool unescapeKey(const std::string& text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must exist: in "%4" i is 0 and i + 2 equals the size, so it is refused,
            // while "%41" has size 3 and passes.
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
    // Refuses an empty text and a lone "-". The cap of 10 digits also keeps v far inside a long
    // long, so the sum below cannot overflow before the range check.
    if (i == text.size() || text.size() - i > 10) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    // The sign is applied before this check because the range is lopsided: "-2147483648" is
    // accepted and "2147483648" is not.
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = int(v);
    return true;
}

// Splits at every single space and keeps empty words, so a doubled space adds a word and an empty
// line gives one empty word. parse counts the words and so refuses both.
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
    // The map iterates in key order, so equal contents give equal text. mergeOnto depends on that
    // when it compares the new text with the stored one to skip a needless write.
    for (const auto& entry : values) {
        const Value& v = entry.second;
        if (v.type == Value::Type::Int)
            out += "int " + escapeKey(entry.first) + " " + std::to_string(v.i) + "\n";
        else
            out += "bool " + escapeKey(entry.first) + (v.b ? " true\n" : " false\n");
    }
    // The entry count lets parse notice lost lines: a store of two values ends in "end 2", and an
    // empty one is the header followed by "end 0".
    out += "end " + std::to_string(values.size()) + "\n";
    return out;
}

// All or nothing: `out` is emptied at the start and filled only once the whole text has passed, so
// a failed parse leaves it empty. mergeOnto uses this to treat a damaged copy as one without
// values. Empty text fails as well, because no "end" line was seen.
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
        // Duplicates are looked for after decoding, so "A" and "%41" count as the same key and the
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
    if (!sawEnd) return false;
    out = std::move(values);
    return true;
}

// ----- the merge of a flush

namespace {

// Lets values of either type be compared and read as numbers: false is 0 and true is 1.
int asInt(const Store::Value& v) { return v.type == Store::Value::Type::Int ? v.i : (v.b ? 1 : 0); }

// The type counts too: int 1 and bool true differ here, although asInt gives 1 for both.
bool sameValue(const Store::Value& a, const Store::Value& b) {
    return a.type == b.type && (a.type == Store::Value::Type::Int ? a.i == b.i : a.b == b.b);
}

}  // namespace

std::map<std::string, Store::Value> Store::merge(const std::map<std::string, Value>& stored,
                                                 const std::map<std::string, Value>& mine,
                                                 const std::set<std::string>& changed, const KeyRule& keepsHigher,
                                                 const KeyRule& keepsOwn) {
    // Starting from the stored copy keeps keys this process has never seen. The order of the tests
    // below matters: a key under both rules follows keepsOwn, and an unset rule applies to no key.
    std::map<std::string, Value> out = stored;
    for (const auto& [key, value] : mine) {
        auto it = out.find(key);
        if (it == out.end()) {
            out.emplace(key, value);  // only this process knows the key
        } else if (keepsOwn && keepsOwn(key)) {
            it->second = value;  // this copy's live state is its own
        } else if (keepsHigher && keepsHigher(key)) {
            // The higher number stays whether or not this process changed the key: stored 10
            // against 7 here keeps 10, and 12 here replaces it. On a tie the stored value and its
            // type remain.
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
    // The default is for missing keys only; a value stored as a bool is converted rather than
    // replaced by the default.
    return it == m_values.end() ? defaultValue : asInt(it->second);
}

bool Store::getBool(const std::string& key, bool defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    return it->second.type == Value::Type::Bool ? it->second.b : it->second.i != 0;
}

// A set that leaves the value as it is is no write of ours: a flush then keeps what another copy stored.
void Store::set(const std::string& key, const Value& value) {
    FW_ASSERT(!key.empty(), "store keys must not be empty");
    auto it = m_values.find(key);
    if (it != m_values.end() && sameValue(it->second, value)) return;
    m_values[key] = value;
    m_changed.insert(key);
}

void Store::setInt(const std::string& key, int value) {
    Value v;
    v.type = Value::Type::Int;
    v.i = value;
    set(key, v);
}

void Store::setBool(const std::string& key, bool value) {
    Value v;
    v.type = Value::Type::Bool;
    v.b = value;
    set(key, v);
}

bool Store::has(const std::string& key) const { return m_values.count(key) != 0; }

namespace {
// For the log and the player: why nothing is saved.
std::string unreadable(const StoreMedium& medium, const StoreRead& r) {
    return "progress cannot be saved: " + medium.describe() + " cannot be read (" + r.error + ")";
}
}  // namespace

void Store::disableSaving(const std::string& why) {
    // The first reason stands and is logged once; later calls change nothing until clear() resets
    // the state.
    if (m_savingDisabled) return;
    m_savingDisabled = true;
    m_saveProblem = why;
    warn("store: %s; the game plays on without saving and leaves the file as it is", why.c_str());
}

// Runs inside the medium's update, on the copy just read there. `merged` is handed back for
// takeIn, and `unchanged` tells flushOnce that an empty-handed return is a success rather than a
// refusal.
StoreWrite Store::mergeOnto(const StoreRead& current, std::map<std::string, Value>& merged, bool& unchanged) {
    unchanged = false;
    StoreWrite write;
    StoreMedium* medium = platform().storeMedium.get();
    if (current.status == StoreRead::Status::Unreadable) {
        disableSaving(unreadable(*medium, current));
        return write;
    }
    std::map<std::string, Value> stored;
    // A missing copy is not damaged: `stored` is empty in both cases, but only a damaged one is
    // set aside before the write.
    const bool damaged = current.status == StoreRead::Status::Loaded && !parse(current.text, stored);
    merged = merge(stored, m_values, m_changed, m_keepsHigher, m_keepsOwn);
    std::string text;
    // The size is checked before setting aside is asked for, so a save that does not fit leaves
    // even a damaged copy where it is.
    if (!fitToMedium(stored, merged, text)) return write;
    if (damaged) {
        write.setAsideFirst = true;
    } else if (current.status == StoreRead::Status::Loaded && text == current.text) {
        unchanged = true;  // nothing new to store: the copy stays as it is
        return write;
    }
    write.text = std::move(text);
    return write;
}

namespace {
// The keys of `merged` that are not progress and that `stored` lacks (newOnly) or has (!newOnly).
std::vector<std::string> keysToRefuse(const std::map<std::string, Store::Value>& stored,
                                      const std::map<std::string, Store::Value>& merged, bool newOnly,
                                      const Store::KeyRule& progress) {
    std::vector<std::string> out;
    for (const auto& entry : merged) {
        if (progress && progress(entry.first)) continue;
        const bool isNew = !stored.count(entry.first);
        // The keys in `merged` but not in `stored` are picked with newOnly true, the others with
        // false. The second kind can therefore be looked up in `stored` without failing.
        if (isNew == newOnly) out.push_back(entry.first);
    }
    return out;
}
}  // namespace

// Shrinks `merged` in up to two steps until its text fits, and leaves that text in `text`. The
// keepsHigher rule decides what counts as progress; with no such rule every key may be refused.
// False means that even the reduced text is too large.
bool Store::fitToMedium(const std::map<std::string, Value>& stored, std::map<std::string, Value>& merged,
                        std::string& text) {
    StoreMedium* medium = platform().storeMedium.get();
    const size_t limit = medium->maxBytes();
    text = serialize(merged);
    if (text.size() <= limit) return true;
    // New keys that are not progress go first; the player's progress is never what is dropped.
    std::vector<std::string> refused = keysToRefuse(stored, merged, true, m_keepsHigher);
    // Erasing from `merged` does not lose the values for this run: takeIn puts back the keys that
    // `merged` lacks, and the next merge offers them again as keys the stored copy does not know.
    for (const std::string& key : refused) merged.erase(key);
    text = serialize(merged);
    if (text.size() > limit) {
        // Then this run's other non-progress changes fall back to what is stored.
        for (const std::string& key : keysToRefuse(stored, merged, false, m_keepsHigher)) merged[key] = stored.at(key);
        text = serialize(merged);
    }
    if (text.size() > limit) {
        warn(
            "store %s: this save would make it larger than %zu bytes; nothing written, the file keeps its "
            "last good contents",
            medium->describe().c_str(), limit);
        return false;
    }
    // m_refused remembers the keys already reported, so a full store does not repeat the same
    // names at every flush. The length check keeps the line short, and long keys are cut to 40
    // characters.
    std::string named;
    for (const std::string& key : refused)
        if (m_refused.insert(key).second && named.size() < 200)
            named += (named.empty() ? "" : ", ") + (key.size() > 40 ? key.substr(0, 40) + "..." : key);
    if (!named.empty())
        warn("store %s is full (%zu bytes at most): new keys not saved: %s", medium->describe().c_str(), limit,
             named.c_str());
    return true;
}

void Store::takeIn(std::map<std::string, Value> merged) {
    // Gathered before m_values is touched, since it is the difference between the old values here
    // and the merged ones.
    std::set<std::string> changedElsewhere;
    for (auto& [key, value] : merged) {
        if (m_keepsOwn && m_keepsOwn(key)) continue;
        auto it = m_values.find(key);
        if (it == m_values.end() || !sameValue(it->second, value)) changedElsewhere.insert(key);
    }
    // This copy's own live state, and keys a full store refused, stay as this copy has them.
    for (auto& [key, value] : m_values)
        if ((m_keepsOwn && m_keepsOwn(key)) || !merged.count(key)) merged[key] = value;
    // Own-state keys that came from the stored copy and that this process lacks belong to another
    // copy, so they are not adopted. They stay in the stored copy, because merge starts from it.
    for (auto it = merged.begin(); it != merged.end();) {
        if (m_keepsOwn && m_keepsOwn(it->first) && !m_values.count(it->first))
            it = merged.erase(it);
        else
            ++it;
    }
    // The new values are in place before the callback runs, so a listener that reads the store
    // sees them.
    m_values = std::move(merged);
    if (!changedElsewhere.empty() && m_onChangedElsewhere) m_onChangedElsewhere(changedElsewhere);
}

// One attempt at saving, waiting at most `wait` for the lock. Callers must have checked that there
// is a medium. Written is also returned when the stored copy already held everything, and Failed
// covers every other outcome except Busy.
StoreMedium::UpdateStatus Store::flushOnce(std::chrono::milliseconds wait) {
    StoreMedium* medium = platform().storeMedium.get();
    std::map<std::string, Value> merged;
    bool unchanged = false;  // the stored copy already says all: nothing to write
    bool setAside = false;
    const StoreMedium::UpdateStatus status = medium->tryUpdate(
        [&](const StoreRead& current) {
            StoreWrite w = mergeOnto(current, merged, unchanged);
            setAside = w.setAsideFirst;
            return w;
        },
        wait);
    // Busy leaves the pending flag, the changed keys and the last result untouched, so the caller
    // can decide whether to retry or give up.
    if (status == StoreMedium::UpdateStatus::Busy) return status;
    m_flushPending = false;
    const bool ok = status == StoreMedium::UpdateStatus::Written || unchanged;
    m_lastFlushFailed = !ok;
    if (!ok) {
        // With saving disabled, the more exact reason set by disableSaving is kept. m_changed is
        // not cleared on this path, so the next flush still counts those keys as this run's
        // writes.
        if (!m_savingDisabled) m_saveProblem = "progress could not be saved to " + medium->describe();
        return StoreMedium::UpdateStatus::Failed;
    }
    if (!m_savingDisabled) m_saveProblem.clear();
    // Said only now that both were done.
    if (setAside)
        warn("store %s was damaged since it was read: set aside, this run's values written",
             medium->describe().c_str());
    // Cleared before takeIn, because its callback may set values; clearing afterwards would forget
    // those new writes.
    m_changed.clear();
    takeIn(std::move(merged));  // other writers' values come in with every flush
    return StoreMedium::UpdateStatus::Written;
}

void Store::giveUpHeldFlush(const char* when) {
    StoreMedium* medium = platform().storeMedium.get();
    // Ends the retries but keeps m_changed, so the values go out with the next flush. The failure
    // flag makes flushBeforeExit try once more.
    m_flushPending = false;
    m_lastFlushFailed = true;
    m_saveProblem = "progress could not be saved: " + medium->describe() + " is held by another program";
    warn(
        "store %s: its lock is held by another copy of the game or another program (%lld ms waited %s); "
        "this save is kept for the next one",
        medium->describe().c_str(), (long long)kLockPatience.count(), when);
}

bool Store::flush() {
    ++m_flushes;
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium) return true;  // memory only
    if (m_savingDisabled) return false;
    const StoreMedium::UpdateStatus status = flushOnce(kFrameLockWait);
    // The start time is taken only for the first busy attempt. Further flushes while one is
    // pending do not move it, so they cannot postpone giving up.
    if (status == StoreMedium::UpdateStatus::Busy && !m_flushPending) {
        m_flushPending = true;  // tried again on the next frames (retryPendingFlush)
        m_pendingSince = std::chrono::steady_clock::now();
    }
    // A busy store gives false here even though the save may still succeed on a later frame.
    return status == StoreMedium::UpdateStatus::Written;
}

void Store::retryPendingFlush() {
    if (!m_flushPending) return;
    if (!platform().storeMedium || m_savingDisabled) {
        m_flushPending = false;
        return;
    }
    // Any outcome but Busy has already cleared the pending flag inside flushOnce.
    if (flushOnce(kFrameLockWait) != StoreMedium::UpdateStatus::Busy) return;
    if (std::chrono::steady_clock::now() - m_pendingSince >= kLockPatience) giveUpHeldFlush("over the frames");
}

bool Store::flushBeforeExit() {
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium) return true;
    if (m_savingDisabled) return false;
    // Nothing changed and the last flush did not fail, so the exit need not wait for the lock.
    if (!hasPendingWrites() && !m_lastFlushFailed) return true;
    ++m_flushes;
    // No later frame will retry, so the whole patience is spent in this one wait.
    const StoreMedium::UpdateStatus status = flushOnce(kLockPatience);
    if (status == StoreMedium::UpdateStatus::Busy) giveUpHeldFlush("on the way out");
    return status == StoreMedium::UpdateStatus::Written;
}

void Store::load() {
    // Everything from an earlier load goes first, including a disabled-saving state and unsaved
    // changes.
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
            // Assigned directly and not through set(), so loaded values do not count as this run's
            // writes.
            m_values = std::move(values);
        } else {
            // The damaged copy is kept, and the line says where, so nothing of it is lost to the player.
            std::string kept = medium->setAside();
            if (!kept.empty())
                warn("store %s is corrupt: kept as %s, starting with an empty store", medium->describe().c_str(),
                     kept.c_str());
        }
    }
    // Asked last, so a store that can be read but not written still provides its values; only
    // saving is turned off.
    std::string problem = medium->writeProblem();
    if (!problem.empty()) disableSaving("progress cannot be saved: " + problem);
}

void Store::refresh() {
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium || m_savingDisabled) return;
    StoreRead r = medium->read();
    std::map<std::string, Value> stored;
    if (r.status != StoreRead::Status::Loaded || !parse(r.text, stored)) return;  // the next flush sees to it
    // Nothing is written and m_changed stays, so this run's unsaved writes win here and again at
    // the next flush.
    takeIn(merge(stored, m_values, m_changed, m_keepsHigher, m_keepsOwn));
}

// Resets the values and the saving state only; the key rules, the callback and the flush count
// stay.
void Store::clear() {
    m_values.clear();
    m_changed.clear();
    m_refused.clear();
    m_flushPending = false;
    m_savingDisabled = false;
    m_lastFlushFailed = false;
    m_saveProblem.clear();
}

// ----- the medium's conveniences

std::optional<std::string> StoreMedium::load() {
    StoreRead r = read();
    // A missing and an unreadable copy look the same to the caller; read() tells them apart.
    if (r.status != StoreRead::Status::Loaded) return std::nullopt;
    return std::move(r.text);
}

bool StoreMedium::save(const std::string& text) {
    // The current contents are ignored: the text replaces them whole, without the merge that
    // Store's flush makes.
    return update([&](const StoreRead&) {
        StoreWrite w;
        w.text = text;
        return w;
    });
}

}  // namespace fw
