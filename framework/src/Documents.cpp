// The player's documents: the name rule, the folder of files, the platform's documents and clipboard.
#include "fw/Documents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fw/Clipboard.h"
#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace fw {

bool Documents::validName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".." as well as the temporary files that write()
    // makes.
    if (name.empty() || name.size() > kMaxNameBytes || name[0] == '.' || name[0] == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        // With no slash allowed, a name cannot lead out of the folder. The ranges are spelled out,
        // so the locale has no say and non-ASCII letters are refused.
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
               ch == '-' || ch == '_' || ch == '.';
    });
}

namespace {

// True means refused, so callers return at once on true.
bool refuseName(const std::string& name, const char* what) {
    if (Documents::validName(name)) return false;
    warn("documents: refused to %s '%s': not a plain file name", what, name.c_str());
    return true;
}

// One write may take only part of the text: if 4096 of 10000 bytes go out, the next pass starts at
// 4096 with 5904 left.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Syncing the folder itself helps a rename or removal survive a power loss. It is best effort: a
// failure here is not reported.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::vector<std::string> FolderDocuments::list() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(m_folder.c_str());
    // A folder that cannot be opened, such as one not yet made, lists as empty.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st;
        if (validName(name) && ::stat((m_folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting keeps the list stable between calls.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> FolderDocuments::read(const std::string& name, size_t limit) {
    if (refuseName(name, "read")) return std::nullopt;
    // O_NONBLOCK keeps the open from hanging on a named pipe; the file type is checked afterwards
    // on the open descriptor.
    const int fd = ::open((m_folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes;
        char buf[8192];
        while (true) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Only reaching the end of the file yields text. A read error or too long a file
                // leaves nullopt, while an empty file gives an empty string.
                if (n == 0) text = std::move(bytes);
                break;
            }
            bytes.append(buf, size_t(n));
            // Exactly `limit` bytes still pass; one more gives up, with at most one buffer read
            // beyond the limit.
            if (bytes.size() > limit) break;
        }
    }
    ::close(fd);
    return text;
}

bool FolderDocuments::write(const std::string& name, const std::string& text) {
    if (refuseName(name, "write")) return false;
    std::string error;
    if (!makeDataFolder(m_folder, error)) {
        warn("documents: cannot make %s: %s", m_folder.c_str(), error.c_str());
        return false;
    }
    const std::string path = m_folder + "/" + name;
    // The leading dot keeps this file out of list(), and sharing the folder lets rename work
    // within one file system.
    const std::string temporary = m_folder + "/." + name + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    // The bytes are synced before the rename, so the final name does not come to point at
    // unwritten data.
    bool ok = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    // The rename replaces an old document in one step; until then its contents stay untouched.
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        warn("documents: cannot write %s: %s", path.c_str(), std::strerror(err ? err : errno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(m_folder);
    return true;
}

bool FolderDocuments::remove(const std::string& name) {
    if (refuseName(name, "remove")) return false;
    const std::string path = m_folder + "/" + name;
    // A document that is already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        warn("documents: cannot remove %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    syncFolder(m_folder);
    return true;
}

Documents* documents() { return platform().documents.get(); }

bool hasClipboard() { return platform().clipboard != nullptr; }

bool copyToClipboard(const std::string& text) {
    Clipboard* clipboard = platform().clipboard.get();
    return clipboard && clipboard->setText(text);
}

std::optional<std::string> clipboardText() {
    Clipboard* clipboard = platform().clipboard.get();
    // Nullopt when the platform has no clipboard.
    return clipboard ? clipboard->text() : std::nullopt;
}

}  // namespace fw
