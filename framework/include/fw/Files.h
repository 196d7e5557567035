// Resource file access.
//
// Resource paths are relative ("par/lineappear.plist", "exit/bgbg.png") and resolved against the
// resource root that the backend sets. A path that is absolute or climbs out of the root with ".." is
// refused, so a name read from a data file can never reach outside the resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw {

void setResourceRoot(const std::string& folder);
const std::string& resourceRoot();
// The full path of a resource, or empty when the name is refused.
std::string resourcePath(const std::string& relative);
// The bytes of a resource, or nullopt (without a log line: callers name what they wanted it for).
std::optional<std::vector<uint8_t>> readResource(const std::string& relative);
bool resourceExists(const std::string& relative);
// The folder part of a resource path ("par/x.plist" -> "par/"), for names relative to a sheet.
std::string resourceFolder(const std::string& relative);

}  // namespace fw
