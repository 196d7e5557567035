// Hooks by which the game adds its own blocks to the automation state dump (see the headless runner).
#pragma once

#include <functional>
#include <string>

namespace fw {

// A producer returns the block as JSON text, or an empty string when the block is absent right now
// (for example the "game" block while no play scene runs).
using DumpSectionFn = std::function<std::string()>;
void registerDumpSection(const std::string& name, DumpSectionFn producer);
void unregisterDumpSection(const std::string& name);
// Every registered block, in order of registration.
void forEachDumpSection(const std::function<void(const std::string& name, const std::string& json)>& fn);

}  // namespace fw
