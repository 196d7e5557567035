// The registry of the game's own blocks of the automation state dump.
#include "fw/DumpSections.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace fw {

namespace {
std::vector<std::pair<std::string, DumpSectionFn>>& sections() {
    static auto* s = new std::vector<std::pair<std::string, DumpSectionFn>>();
    return *s;
}
}  // namespace

void registerDumpSection(const std::string& name, DumpSectionFn producer) {
    for (auto& s : sections()) {
        if (s.first == name) {
            s.second = std::move(producer);
            return;
        }
    }
    sections().emplace_back(name, std::move(producer));
}

void unregisterDumpSection(const std::string& name) {
    auto& s = sections();
    s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& e) { return e.first == name; }), s.end());
}

void forEachDumpSection(const std::function<void(const std::string& name, const std::string& json)>& fn) {
    auto copy = sections();  // a producer may register or unregister
    for (const auto& s : copy) {
        if (!s.second) continue;
        std::string json = s.second();
        if (!json.empty()) fn(s.first, json);
    }
}

}  // namespace fw
