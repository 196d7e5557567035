// The store's file medium.
//
//   readStoreFile          only "does not exist" is a missing store; anything else that keeps us from
//                          reading a regular file of at most kMaxStoreBytes is an unreadable one
//   makeDataFolder         mkdir of each missing part, synced in its parent
//   takeLock               flock without blocking, tried again within the wait asked (never forever)
//   writeProblem           the folder made, a temporary file of ours and the lock file really opened
//   update                 under the lock: stale temporaries removed, read, merge, replace
//   replaceFile            own temporary name (O_EXCL | O_NOFOLLOW), fsync, rename, fsync of the folder;
//                          a symlinked store is replaced at its target
//   setAside               numbered copies that never overwrite one another (rename without replacing,
//                          else a hard link, else a rename onto a name checked free under the lock),
//                          the oldest pruned
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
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

// The names in a folder (without "." and ".."); false with `error` set when it cannot be listed whole.
bool folderEntries(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    names.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) {
                error = std::strerror(errno);
                ok = false;
            }
            break;
        }
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return ok;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The number of a set-aside copy's name as its digits: "0" for "<file>.corrupt", "n" for
// "<file>.corrupt.n" (n without leading zeros, of any length), "" otherwise.
std::string damagedCopyNumber(const std::string& name, const std::string& fileName) {
    const std::string base = fileName + kDamagedSuffix;
    if (name == base) return "0";
    if (!startsWith(name, base + ".") || name.size() == base.size() + 1 || name[base.size() + 1] == '0') return {};
    for (size_t i = base.size() + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return {};
    return name.substr(base.size() + 1);
}

// Decimal digit strings compared as numbers.
bool lessNumber(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string nextNumber(std::string n) {
    for (size_t i = n.size(); i-- > 0;) {
        if (n[i] != '9') {
            ++n[i];
            return n;
        }
        n[i] = '0';
    }
    return "1" + n;
}

// Moves `from` to `to` unless `to` exists (EEXIST then). A rename that cannot replace comes first; where
// the file system or the C library has none, a hard link and the removal of the old name; where hard
// links are refused too (EACCES under some phone policies, EPERM, EXDEV, EMLINK, no support), a plain
// rename onto a name just seen free: every writer sets aside under the lock, so none can take it between.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(SYS_renameat2)
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM && errno != EACCES && errno != EOPNOTSUPP) return false;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST || errno == ENOENT || errno == ENAMETOOLONG) return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Removes the oldest set-aside copies (by when they were set aside, then by number) past the number
// kept; `keep` always stays.
template <typename NameOf>
void pruneDamagedCopies(const std::vector<std::string>& numbers, const NameOf& nameOf, const std::string& keep) {
    struct Copy {
        std::string path;
        timespec changed{};
        std::string number;
    };
    std::vector<Copy> copies;
    for (const std::string& n : numbers) {
        Copy c{nameOf(n), {}, n};
        struct stat st;
        if (::lstat(c.path.c_str(), &st) == 0) c.changed = st.st_ctim;
        if (c.path != keep) copies.push_back(c);
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec < b.changed.tv_sec;
        if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec < b.changed.tv_nsec;
        return lessNumber(a.number, b.number);
    });
    for (size_t i = 0; i + FileStoreMedium::kKeptDamagedCopies < copies.size() + 1; ++i)
        ::unlink(copies[i].path.c_str());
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

int FileStoreMedium::openLockFile(std::string& error) const {
    std::string lockPath = m_path + ".lock";
    // 0600: nobody else can take the lock (and so hold this store) by opening the file.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) error = "cannot open the lock file " + lockPath + ": " + std::strerror(errno);
    return fd;
}

int FileStoreMedium::takeLock(std::chrono::milliseconds wait, bool& busy, std::string& error) const {
    busy = false;
    int fd = openLockFile(error);
    if (fd < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK && errno != EAGAIN) {
            error = "cannot lock " + m_path + ".lock: " + std::strerror(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            busy = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::close(fd);
    return -1;
}

// Proved by doing: the folder is made, a temporary file of this writer's is created and removed in it,
// and the lock file opens. (A permission check by access rules alone is refused by some C libraries and
// says nothing of read-only mounts.) The lock itself is not waited for: a launch never waits.
std::string FileStoreMedium::writeProblem() {
    std::string error;
    if (!makeDataFolder(m_folder, error)) return error;
    const std::string folder = m_folder.empty() ? "." : m_folder;
    const std::string probe =
        m_path + "." + std::to_string(::getpid()) + "-" + std::to_string(++m_temporaries) + kTemporarySuffix;
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "the folder '" + folder + "' cannot be written: " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    int lock = openLockFile(error);
    if (lock < 0) return error;
    ::close(lock);
    return {};
}

bool FileStoreMedium::update(const Merge& merge) {
    const UpdateStatus status = tryUpdate(merge, Store::kLockPatience);
    if (status == UpdateStatus::Busy)
        warn("store %s cannot be saved: its lock is held by another program", m_path.c_str());
    return status == UpdateStatus::Written;
}

StoreMedium::UpdateStatus FileStoreMedium::tryUpdate(const Merge& merge, std::chrono::milliseconds wait) {
    std::string error;
    if (!makeDataFolder(m_folder, error)) {
        warn("store %s cannot be saved: %s", m_path.c_str(), error.c_str());
        return UpdateStatus::Failed;
    }
    bool busy = false;
    int lock = takeLock(wait, busy, error);
    if (lock < 0) {
        if (busy) return UpdateStatus::Busy;
        warn("store %s cannot be saved: %s", m_path.c_str(), error.c_str());
        return UpdateStatus::Failed;
    }
    removeStaleTemporaries();
    StoreWrite w = merge(readStoreFile(m_path));
    bool ok = false;
    // A damaged copy that cannot be set aside is not written over either.
    if (w.text && (!w.setAsideFirst || !setAsideLocked().empty())) ok = replaceFile(*w.text);
    ::close(lock);  // releases the lock
    return ok ? UpdateStatus::Written : UpdateStatus::Failed;
}

// A symlink in the store's place is followed to the file it names, so the link stays and its target is
// what is replaced; a link to nowhere or to something that is not a file is refused.
std::string FileStoreMedium::replacedPath(std::string& error) const {
    struct stat st;
    if (::lstat(m_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return m_path;
    char* resolved = ::realpath(m_path.c_str(), nullptr);
    if (!resolved) {
        error = std::string("it is a symlink to nowhere usable (") + std::strerror(errno) + ")";
        return {};
    }
    std::string target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is a symlink to " + target + ", which is not a regular file";
        return {};
    }
    return target;
}

bool FileStoreMedium::replaceFile(const std::string& text) {
    std::string error;
    const std::string path = replacedPath(error);
    if (path.empty()) {
        warn("store %s cannot be saved: %s", m_path.c_str(), error.c_str());
        return false;
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++m_temporaries) + kTemporarySuffix;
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
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        warn("store %s cannot be saved: %s", m_path.c_str(), std::strerror(err));
        return false;
    }
    syncFolder(parentOf(path));  // makes the rename itself durable
    return true;
}

// Every writer holds the lock while its temporary file exists, so under the lock any temporary file of
// this store belongs to a writer that died. unlink never follows a symlink.
void FileStoreMedium::removeStaleTemporaries() const {
    std::vector<std::string> names;
    std::string error;
    if (!folderEntries(m_folder, names, error))
        warn("store %s: the folder cannot be listed whole (%s); leftover temporary files may stay", m_path.c_str(),
             error.c_str());
    for (const std::string& name : names)
        if (startsWith(name, m_fileName + ".") && endsWith(name, kTemporarySuffix))
            ::unlink((m_folder.empty() ? name : m_folder + "/" + name).c_str());
}

std::string FileStoreMedium::setAside() {
    // A launch waits for no other writer: a store held now is set aside by the first flush instead.
    std::string error;
    bool busy = false;
    int lock = takeLock(Store::kFrameLockWait, busy, error);
    if (lock < 0) {
        warn("store %s is damaged and %s: it is set aside at the first save", m_path.c_str(),
             busy ? "another program holds its lock" : error.c_str());
        return {};
    }
    // Another copy of the game may have set it aside and written a good store since we read it.
    std::map<std::string, Store::Value> values;
    StoreRead r = readStoreFile(m_path);
    std::string where;
    if (r.status == StoreRead::Status::Loaded && !Store::parse(r.text, values)) where = setAsideLocked();
    ::close(lock);
    return where;
}

// Called under the lock. The damaged file (the symlink's target when the store is one) is moved to
// "<name>.corrupt.N", N one more than the highest kept; when that name is too long for the folder or
// taken, the lowest free number instead, so planted names can never stop a copy from being set aside.
// The oldest copies past kKeptDamagedCopies go, oldest by when they were set aside; the new one stays.
std::string FileStoreMedium::setAsideLocked() {
    std::string error;
    const std::string damaged = replacedPath(error);
    if (damaged.empty()) {
        warn("store %s could not be set aside: %s", m_path.c_str(), error.c_str());
        return {};
    }
    const size_t slash = damaged.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : damaged.substr(0, slash + 1);
    const std::string fileName = damaged.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> names;
    const bool listed = folderEntries(folder.empty() ? "." : folder, names, error);
    if (!listed) warn("store %s: its folder cannot be listed whole (%s)", m_path.c_str(), error.c_str());
    std::vector<std::string> numbers;
    std::string highest;
    for (const std::string& name : names) {
        std::string n = damagedCopyNumber(name, fileName);
        if (n.empty()) continue;
        numbers.push_back(n);
        if (highest.empty() || lessNumber(highest, n)) highest = n;
    }
    auto nameOf = [&](const std::string& n) { return folder + fileName + kDamagedSuffix + (n == "0" ? "" : "." + n); };
    auto fits = [&](const std::string& n) {
        return fileName.size() + std::strlen(kDamagedSuffix) + 1 + n.size() <= NAME_MAX;
    };
    std::string next = highest.empty() ? "0" : nextNumber(highest), lowest = "1", target;
    bool moved = false;
    for (int attempt = 0; attempt < 1000 && !moved; ++attempt) {
        std::string n = next;
        if (attempt > 0 || !fits(next)) {
            while (std::find(numbers.begin(), numbers.end(), lowest) != numbers.end()) lowest = nextNumber(lowest);
            n = lowest;
            lowest = nextNumber(lowest);
        }
        target = nameOf(n);
        moved = moveWithoutReplacing(damaged, target);
        if (moved)
            numbers.push_back(n);
        else if (errno != EEXIST)
            break;
    }
    if (!moved) {
        warn("store %s could not be set aside: %s", m_path.c_str(), std::strerror(errno));
        return {};
    }
    if (listed) pruneDamagedCopies(numbers, nameOf, target);
    return target;
}

}  // namespace fw
