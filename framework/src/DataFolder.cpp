// The store's folder, named or temporary.
#include "fw/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fw/Log.h"
#include "fw/Session.h"
#include "fw/Store.h"

namespace fw {

namespace fs = std::filesystem;

// Provides the folder the store lives in and removes it again if it was made for this run. An
// empty request gives a fresh temporary folder, any other is created where needed and kept;
// failure is logged and returns null.
std::unique_ptr<DataFolder> DataFolder::open(const std::string& requested) {
    std::error_code ec;
    if (requested.empty()) {
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (appInfo().name + "-XXXXXX")).string();
        // mkdtemp replaces the X's inside pattern, so pattern holds the real path afterwards.
        if (!mkdtemp(pattern.data())) {
            warn("cannot make a temporary data folder in '%s': %s", base.string().c_str(), std::strerror(errno));
            return nullptr;
        }
        return std::unique_ptr<DataFolder>(new DataFolder(pattern, true));
    }
    std::string error;
    if (!makeDataFolder(requested, error)) {  // each new folder synced in its parent
        warn("cannot use '%s' as the data folder: %s", requested.c_str(), error.c_str());
        return nullptr;
    }
    return std::unique_ptr<DataFolder>(new DataFolder(requested, false));
}

DataFolder::~DataFolder() {
    if (!m_temporary) return;
    std::error_code ec;
    // The error_code overload reports failure without throwing from the destructor.
    fs::remove_all(m_path, ec);
}

}  // namespace fw
