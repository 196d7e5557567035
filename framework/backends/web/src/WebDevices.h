// The browser's store medium in localStorage.
#pragma once

#include <optional>
#include <string>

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

}  // namespace fw::web
