// The player's own named text files (the levels they made): a folder in the data folder on the desktop,
// the phone and the headless platform, localStorage in the browser.
//
// A name is a plain file name: 1 to kMaxNameBytes bytes of letters, digits, ' ', '-', '_' and '.', not
// starting with '.' or ' ' (so never a path, never a hidden or temporary file). Callers make names safe
// first; a name that is not is refused here too, with one log line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace fw {

// The folder in the data folder that holds them (the game's levels: "levels/NAME.txt").
inline constexpr const char* kDocumentsFolder = "levels";

class Documents {
public:
    static constexpr size_t kMaxNameBytes = 64;

    virtual ~Documents() = default;
    // Every name held, sorted.
    virtual std::vector<std::string> list() = 0;
    // The text of a name; nullopt when it is missing, unreadable or longer than `limit` bytes.
    virtual std::optional<std::string> read(const std::string& name, size_t limit) = 0;
    // Replaces (or makes) the file whole: a reader sees the old text or the new, never a part. False with
    // one log line when nothing was written.
    virtual bool write(const std::string& name, const std::string& text) = 0;
    // False with one log line when it could not be removed (a missing name is removed already: true).
    virtual bool remove(const std::string& name) = 0;
    // Where they live, for log lines and the player.
    virtual std::string describe() const = 0;

    static bool validName(const std::string& name);
};

// The documents in one folder (made when first written). A write goes to a temporary file beside it that is
// synced and renamed over the name.
class FolderDocuments : public Documents {
public:
    explicit FolderDocuments(std::string folder) : m_folder(std::move(folder)) {}
    std::vector<std::string> list() override;
    std::optional<std::string> read(const std::string& name, size_t limit) override;
    bool write(const std::string& name, const std::string& text) override;
    bool remove(const std::string& name) override;
    std::string describe() const override { return m_folder; }

private:
    std::string m_folder;
};

// Through the platform's documents: nothing listed, nothing read and nothing written when it has none.
Documents* documents();

}  // namespace fw
