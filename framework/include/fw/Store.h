// The persistent key-value store of integers and booleans.
//
// Values live in memory; flush() serialises them and hands the text to the platform's StoreMedium, which
// replaces the stored copy atomically (the file medium: temporary file, fsync, rename, fsync of the
// folder; the browser: localStorage). A read of a key that was never written yields the caller's default.
//
// The text format is small and human-readable:
//
//     quorvantile-store 1
//     int maxlevelpop 3
//     bool fdawef true
//     end 2
//
// Keys are written percent-escaped (anything outside [A-Za-z0-9_.-]). "end N" closes the file with the
// number of entries; a file without it, with a malformed line or with a wrong count is corrupt. A corrupt
// file is renamed aside (the medium's setAside) with one log line and the store starts empty; a missing
// file is an empty store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace fw {

class StoreMedium {
public:
    virtual ~StoreMedium() = default;
    // The stored text, or nullopt when there is none yet.
    virtual std::optional<std::string> load() = 0;
    // Replaces the stored text atomically; false (with one log line) when it could not.
    virtual bool save(const std::string& text) = 0;
    // Moves a damaged copy out of the way (renamed with a ".corrupt" suffix) so a fresh one can start.
    virtual void setAside() = 0;
    virtual std::string describe() const = 0;  // for log lines: the path or the storage key
};

// A store file in a folder (created when missing).
class FileStoreMedium : public StoreMedium {
public:
    FileStoreMedium(std::string folder, std::string fileName = "quorvantile.store");
    std::optional<std::string> load() override;
    bool save(const std::string& text) override;
    void setAside() override;
    std::string describe() const override { return m_path; }
    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

class Store {
public:
    static Store& instance();

    // A key written as the other type reads converted (true = 1, any non-zero integer = true).
    int getInt(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    bool has(const std::string& key) const;
    // Writes the values through the platform's medium; false when the medium failed (values stay in
    // memory and the next flush tries again).
    bool flush();
    uint64_t flushCount() const { return m_flushes; }  // flush() calls so far, failed ones included

    // (Re)loads from the platform's medium: called once by the backend after setPlatform, and by tests.
    void load();
    void clear();  // memory only

    struct Value {
        enum class Type { Int, Bool } type = Type::Int;
        int i = 0;
        bool b = false;
    };
    const std::map<std::string, Value>& values() const { return m_values; }

    // The text format (see above), exposed for the fuzzers and tests.
    static std::string serialize(const std::map<std::string, Value>& values);
    // False when the text is corrupt; `out` then holds nothing.
    static bool parse(const std::string& text, std::map<std::string, Value>& out);

private:
    std::map<std::string, Value> m_values;
    uint64_t m_flushes = 0;
};

}  // namespace fw
