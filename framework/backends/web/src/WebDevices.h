// The browser's store medium in localStorage.
#pragma once

#include <optional>
#include <string>

#include "fw/Platform.h"
#include "fw/Store.h"

namespace fw::web {

// The store's text under one localStorage key. A browser that refuses storage (private modes, blocked
// site data, a full quota) gets one log line per failed operation and the store lives in memory.
class LocalStorageMedium : public StoreMedium {
public:
    explicit LocalStorageMedium(std::string key) : m_key(std::move(key)) {}
    std::optional<std::string> load() override;
    bool save(const std::string& text) override;
    // The damaged text moves to the key with ".corrupt" appended.
    void setAside() override;
    std::string describe() const override { return "localStorage[\"" + m_key + "\"]"; }

private:
    std::string m_key;
};

}  // namespace fw::web
