// The browser's small devices: the clock, the absent host and the store's medium in localStorage.
#pragma once

#include <optional>
#include <string>

#include "fw/HostBridge.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace fw::web {

// The page's monotonic clock (performance.now) and the system's wall clock.
class WebClock : public Clock {
public:
    WebClock();
    double monotonicSeconds() const override;
    double wallSeconds() const override;

private:
    double m_startMs;
};

// A page has no phone host: every call is a no-op with one debug line and reports the method absent.
class WebHostBridge : public HostBridge {
public:
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;
};

// The store's text under one localStorage key. A browser that refuses storage (private modes, blocked
// site data, a full quota) gets one log line per failed operation and the store lives in memory.
class LocalStorageMedium : public StoreMedium {
public:
    explicit LocalStorageMedium(std::string key = "quorvantile.store") : m_key(std::move(key)) {}
    std::optional<std::string> load() override;
    bool save(const std::string& text) override;
    // The damaged text moves to the key with ".corrupt" appended.
    void setAside() override;
    std::string describe() const override { return "localStorage[\"" + m_key + "\"]"; }

private:
    std::string m_key;
};

}  // namespace fw::web
