// The folder a store file lives in: the one the caller names (created when missing) or, when none is
// named, a fresh temporary folder NAME-XXXXXX (NAME: fw::appInfo().name) that is removed again with
// this object. The headless platform and the phone library use it.
#pragma once

#include <memory>
#include <string>

namespace fw {

class DataFolder {
public:
    // Null with one log line when the folder cannot be made or is not a folder.
    static std::unique_ptr<DataFolder> open(const std::string& requested);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::string& path() const { return m_path; }
    bool temporary() const { return m_temporary; }

private:
    DataFolder(std::string path, bool temporary) : m_path(std::move(path)), m_temporary(temporary) {}
    std::string m_path;
    bool m_temporary;
};

}  // namespace fw
