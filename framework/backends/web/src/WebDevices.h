// The browser's store medium and the player's documents in localStorage, and the page's clipboard.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fw/Clipboard.h"
#include "fw/Documents.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace fw::web {

// The store's text under one localStorage key. A browser that refuses storage (private modes, blocked
// site data) puts the store in no-save mode; a full quota gets one log line per failed write. A flush
// reads the key again just before writing it (a page runs on one thread, so nothing comes in between),
// and the page's storage event brings another tab's writes into this tab's store (watchOtherTabs).
class LocalStorageMedium : public StoreMedium {
public:
    explicit LocalStorageMedium(std::string key) : m_key(std::move(key)) {}
    StoreRead read() override;
    bool update(const Merge& merge) override;
    // The damaged text moves to key + ".corrupt.N", N one more than the highest kept; the oldest of more
    // than kKeptDamagedCopies are removed.
    std::string setAside() override;
    // Calls Store::refresh whenever another tab changes the key.
    void watchOtherTabs();
    static constexpr int kKeptDamagedCopies = 8;
    std::string describe() const override { return "localStorage[\"" + m_key + "\"]"; }

private:
    std::string m_key;
};

// The player's documents as localStorage keys PREFIX + name.
class LocalStorageDocuments : public Documents {
public:
    explicit LocalStorageDocuments(std::string prefix) : m_prefix(std::move(prefix)) {}
    std::vector<std::string> list() override;
    std::optional<std::string> read(const std::string& name, size_t limit) override;
    bool write(const std::string& name, const std::string& text) override;
    bool remove(const std::string& name) override;
    std::string describe() const override { return "localStorage[\"" + m_prefix + "...\"]"; }

private:
    std::string m_prefix;
};

class WebClipboard : public Clipboard {
public:
    WebClipboard();
    bool setText(const std::string& text) override;
    std::optional<std::string> text() override;
};

}  // namespace fw::web
