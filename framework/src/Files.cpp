// Resource file access: names relative to the resource root, never outside it.
#include "fw/Files.h"

#include <sys/stat.h>

#include <cstdio>

#include "fw/Log.h"

namespace fw {

namespace {

// Finds and reads resource files below one root folder, and picks the sharp version of a resource
// when there is one. Names pass through acceptable and resourcePath before the disk is touched; a
// refused name becomes an empty path, which the callers treat as a missing file. The root and the
// content scale are process-wide settings without a lock, so set them before loading starts.
std::string& rootFolder() {
    static std::string root;
    return root;
}

// A name is accepted when it is relative and none of its parts is "..".
bool acceptable(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.find('\0') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole part counts: "a/../b" is refused, while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Trailing slashes are cut, so "assets//" becomes "assets", but a lone "/" is kept.
void setResourceRoot(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    rootFolder() = f;
}

const std::string& resourceRoot() { return rootFolder(); }

std::string resourcePath(const std::string& relative) {
    if (!acceptable(relative)) return {};
    const std::string& root = rootFolder();
    if (root.empty()) return relative;
    if (root == "/") return "/" + relative;
    return root + "/" + relative;
}

std::optional<std::vector<uint8_t>> readResource(const std::string& relative) {
    std::string path = resourcePath(relative);
    // Folders and devices are turned away before fopen, which could open a folder or block on a
    // pipe.
    if (path.empty() || !isRegularFile(path)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(size_t(size));
            // An empty file is a success with no bytes, while a short read counts as failure.
            ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        }
    }
    std::fclose(f);
    if (!ok) return std::nullopt;
    return bytes;
}

bool resourceExists(const std::string& relative) {
    std::string path = resourcePath(relative);
    return !path.empty() && isRegularFile(path);
}

namespace {

float& contentScaleSetting() {
    static float scale = 1.f;
    return scale;
}

}  // namespace

void setContentScale(float pixelsPerPoint) {
    FW_ASSERT(pixelsPerPoint == 1.f || pixelsPerPoint == kHdScale, "the content scale is 1 or the hd set's");
    contentScaleSetting() = pixelsPerPoint;
}

float contentScale() { return contentScaleSetting(); }

float contentScaleForDrawnScale(float drawnScale) { return drawnScale >= kHdFromDrawnScale ? kHdScale : 1.f; }

std::string scaledResourceName(const std::string& relative, float& pixelsPerPoint) {
    // rfind from position 0 can match only at the start, so this is a prefix test.
    pixelsPerPoint = relative.rfind(kHdFolder, 0) == 0 ? kHdScale : 1.f;  // named in the sharp set itself
    if (pixelsPerPoint > 1.f || contentScale() == 1.f || !acceptable(relative)) return relative;
    std::string twin = kHdFolder + relative;
    // Without a sharp twin the plain name is returned and pixelsPerPoint stays 1, so the caller's
    // sizes match the file it loads.
    if (!resourceExists(twin)) return relative;
    pixelsPerPoint = contentScale();
    return twin;
}

std::string resourceFolder(const std::string& relative) {
    size_t slash = relative.find_last_of('/');
    // The slash is kept: "ui/a.png" gives "ui/", and "a.png" gives an empty string, so a file name
    // can be appended directly.
    return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}

}  // namespace fw
