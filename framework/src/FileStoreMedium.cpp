// The store's file medium.
//
//   readStoreFile          only "does not exist" is a missing store; anything else that keeps us from
//                          reading a regular file of at most kMaxStoreBytes is an unreadable one
//   makeDataFolder         mkdir of each missing part, synced in its parent
//   update                 under the lock: stale temporaries removed, read, merge, replace
//   replaceFile            own temporary name (O_EXCL | O_NOFOLLOW), fsync, rename, fsync of the folder
//   setAside               numbered copies that never overwrite one another, the oldest pruned
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fw/Log.h"
#include "fw/Store.h"

namespace fw {

namespace {

constexpr const char* kDamagedSuffix = ".corrupt";
constexpr const char* kTemporarySuffix = ".tmp";

StoreRead unreadable(const std::string& why) {
    StoreRead r;
    r.status = StoreRead::Status::Unreadable;
    r.error = why;
    return r;
}

// Reads the open file to its end, refusing more than the limit.
StoreRead readOpenFile(int fd) {
    StoreRead r;
    std::string text;
    char buf[8192];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(std::strerror(errno));
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > FileStoreMedium::kMaxStoreBytes) return unreadable("larger than 1 MiB: not a store of ours");
    }
    r.status = StoreRead::Status::Loaded;
    r.text = std::move(text);
    return r;
}

StoreRead readStoreFile(const std::string& path) {
    // O_NONBLOCK: a FIFO in the store's place must not hang the launch (it is refused below).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? StoreRead() : unreadable(std::strerror(errno));
    struct stat st;
    StoreRead r;
    if (::fstat(fd, &st) != 0)
        r = unreadable(std::strerror(errno));
    else if (S_ISDIR(st.st_mode))
        r = unreadable("it is a folder");
    else if (!S_ISREG(st.st_mode))
        r = unreadable("it is not a regular file");
    else if (st.st_size > off_t(FileStoreMedium::kMaxStoreBytes))
        r = unreadable("larger than 1 MiB: not a store of ours");
    else
        r = readOpenFile(fd);
    ::close(fd);
    return r;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The names in a folder (without "." and "..").
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The number of a set-aside copy's name: 0 for "<file>.corrupt", n for "<file>.corrupt.n", -1 otherwise.
long damagedCopyNumber(const std::string& name, const std::string& fileName) {
    const std::string base = fileName + kDamagedSuffix;
    if (name == base) return 0;
    if (!startsWith(name, base + ".") || name.size() > base.size() + 10) return -1;
    long n = 0;
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return name.size() > base.size() + 1 ? n : -1;
}

}  // namespace

bool makeDataFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "'" + folder + "' is not a folder";
        return false;
    }
    std::string parent = parentOf(folder);
    if (parent != folder && !makeDataFolder(parent, error)) return false;
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make the folder '" + folder + "': " + std::strerror(errno);
        return false;
    }
    syncFolder(parent);  // the new folder's entry itself must survive a power cut
    return true;
}

FileStoreMedium::FileStoreMedium(std::string folder, std::string fileName)
    : m_folder(std::move(folder)), m_fileName(std::move(fileName)) {
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    m_path = m_folder.empty() ? m_fileName : m_folder + "/" + m_fileName;
}

StoreRead FileStoreMedium::read() { return readStoreFile(m_path); }

int FileStoreMedium::openLock(std::string& error) const {
    std::string lockPath = m_path + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the lock file " + lockPath + ": " + std::strerror(errno);
        return -1;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error = "cannot lock " + lockPath + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string FileStoreMedium::writeProblem() {
    std::string error;
    if (!makeDataFolder(m_folder, error)) return error;
    const std::string folder = m_folder.empty() ? "." : m_folder;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "the folder '" + folder + "' cannot be written: " + std::strerror(errno);
    int lock = openLock(error);
    if (lock < 0) return error;
    ::close(lock);
    return {};
}

bool FileStoreMedium::update(const Merge& merge) {
    std::string error;
    if (!makeDataFolder(m_folder, error)) {
        warn("store %s cannot be saved: %s", m_path.c_str(), error.c_str());
        return false;
    }
    int lock = openLock(error);
    if (lock < 0) {
        warn("store %s cannot be saved: %s", m_path.c_str(), error.c_str());
        return false;
    }
    removeStaleTemporaries();
    StoreWrite w = merge(readStoreFile(m_path));
    bool ok = false;
    // A damaged copy that cannot be set aside is not written over either.
    if (w.text && (!w.setAsideFirst || !setAsideLocked().empty())) ok = replaceFile(*w.text);
    ::close(lock);  // releases the lock
    return ok;
}

bool FileStoreMedium::replaceFile(const std::string& text) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = m_path + "." + std::to_string(::getpid()) + "-" + std::to_string(++m_temporaries) + kTemporarySuffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        warn("store %s cannot be saved: %s", m_path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), m_path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        warn("store %s cannot be saved: %s", m_path.c_str(), std::strerror(err));
        return false;
    }
    syncFolder(m_folder);  // makes the rename itself durable
    return true;
}

// Every writer holds the lock while its temporary file exists, so under the lock any temporary file of
// this store belongs to a writer that died. unlink never follows a symlink.
void FileStoreMedium::removeStaleTemporaries() const {
    for (const std::string& name : folderEntries(m_folder))
        if (startsWith(name, m_fileName + ".") && endsWith(name, kTemporarySuffix))
            ::unlink((m_folder.empty() ? name : m_folder + "/" + name).c_str());
}

std::string FileStoreMedium::setAside() {
    std::string error;
    int lock = openLock(error);
    // Another copy of the game may have set it aside and written a good store since we read it.
    std::map<std::string, Store::Value> values;
    StoreRead r = readStoreFile(m_path);
    std::string where;
    if (r.status == StoreRead::Status::Loaded && !Store::parse(r.text, values)) where = setAsideLocked();
    if (lock >= 0) ::close(lock);
    return where;
}

std::string FileStoreMedium::setAsideLocked() {
    const std::string prefix = m_folder.empty() ? std::string() : m_folder + "/";
    std::vector<long> numbers;
    long highest = -1;
    for (const std::string& name : folderEntries(m_folder)) {
        long n = damagedCopyNumber(name, m_fileName);
        if (n < 0) continue;
        numbers.push_back(n);
        highest = std::max(highest, n);
    }
    auto nameOf = [&](long n) {
        return prefix + m_fileName + kDamagedSuffix + (n == 0 ? std::string() : "." + std::to_string(n));
    };
    // link() never replaces an existing name; where the file system has no hard links, rename onto a
    // number no copy has.
    std::string target = nameOf(highest + 1);
    bool moved = ::link(m_path.c_str(), target.c_str()) == 0;
    if (moved)
        moved = ::unlink(m_path.c_str()) == 0;
    else if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == EOPNOTSUPP)
        moved = ::rename(m_path.c_str(), target.c_str()) == 0;
    if (!moved) {
        warn("store %s could not be set aside: %s", m_path.c_str(), std::strerror(errno));
        return {};
    }
    numbers.push_back(highest + 1);
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i + kKeptDamagedCopies < numbers.size(); ++i) ::unlink(nameOf(numbers[i]).c_str());
    return target;
}

}  // namespace fw
