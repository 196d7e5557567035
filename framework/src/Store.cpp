// The key-value store: values in memory, the text format, and the file medium with atomic replacement.
//
//   Store              getters/setters, load (corrupt -> set aside, start empty), flush
//   serialize / parse  the text format described in Store.h
//   FileStoreMedium    temporary file, fsync, rename, fsync of the folder
#include "fw/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fw/Log.h"
#include "fw/Platform.h"

namespace fw {

namespace {

constexpr const char* kHeaderLine = "quorvantile-store 1";

bool plainKeyChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (plainKeyChar(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeKey(const std::string& text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            key += char(hi * 16 + lo);
            i += 2;
        } else if (plainKeyChar((unsigned char)c)) {
            key += c;
        } else {
            return false;
        }
    }
    return !key.empty();
}

// A decimal 32-bit integer: optional '-', then 1 to 10 digits, within range.
bool parseInt32(const std::string& text, int& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size() || text.size() - i > 10) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = int(v);
    return true;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t sp = line.find(' ', start);
        words.push_back(line.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
        if (sp == std::string::npos) break;
        start = sp + 1;
    }
    return words;
}

}  // namespace

// ----- the text format

std::string Store::serialize(const std::map<std::string, Value>& values) {
    std::string out = kHeaderLine;
    out += '\n';
    for (const auto& entry : values) {
        const Value& v = entry.second;
        if (v.type == Value::Type::Int)
            out += "int " + escapeKey(entry.first) + " " + std::to_string(v.i) + "\n";
        else
            out += "bool " + escapeKey(entry.first) + (v.b ? " true\n" : " false\n");
    }
    out += "end " + std::to_string(values.size()) + "\n";
    return out;
}

bool Store::parse(const std::string& text, std::map<std::string, Value>& out) {
    out.clear();
    std::map<std::string, Value> values;
    size_t pos = 0;
    bool sawHeader = false, sawEnd = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return false;  // every line ends with a newline, the last one too
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (sawEnd) return false;  // nothing after "end"
        if (!sawHeader) {
            if (line != kHeaderLine) return false;
            sawHeader = true;
            continue;
        }
        std::vector<std::string> w = splitWords(line);
        if (w.size() == 2 && w[0] == "end") {
            int count = 0;
            if (!parseInt32(w[1], count) || count < 0 || size_t(count) != values.size()) return false;
            sawEnd = true;
            continue;
        }
        if (w.size() != 3) return false;
        std::string key;
        if (!unescapeKey(w[1], key) || values.count(key)) return false;
        Value v;
        if (w[0] == "int") {
            v.type = Value::Type::Int;
            if (!parseInt32(w[2], v.i)) return false;
        } else if (w[0] == "bool") {
            v.type = Value::Type::Bool;
            if (w[2] == "true")
                v.b = true;
            else if (w[2] == "false")
                v.b = false;
            else
                return false;
        } else {
            return false;
        }
        values.emplace(std::move(key), v);
    }
    if (!sawEnd) return false;
    out = std::move(values);
    return true;
}

// ----- the store

Store& Store::instance() {
    static Store store;
    return store;
}

int Store::getInt(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    return it->second.type == Value::Type::Int ? it->second.i : (it->second.b ? 1 : 0);
}

bool Store::getBool(const std::string& key, bool defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    return it->second.type == Value::Type::Bool ? it->second.b : it->second.i != 0;
}

void Store::setInt(const std::string& key, int value) {
    FW_ASSERT(!key.empty(), "store keys must not be empty");
    Value v;
    v.type = Value::Type::Int;
    v.i = value;
    m_values[key] = v;
}

void Store::setBool(const std::string& key, bool value) {
    FW_ASSERT(!key.empty(), "store keys must not be empty");
    Value v;
    v.type = Value::Type::Bool;
    v.b = value;
    m_values[key] = v;
}

bool Store::has(const std::string& key) const { return m_values.count(key) != 0; }

bool Store::flush() {
    ++m_flushes;
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium) return true;  // memory only
    return medium->save(serialize(m_values));
}

void Store::load() {
    m_values.clear();
    StoreMedium* medium = platform().storeMedium.get();
    if (!medium) return;
    std::optional<std::string> text = medium->load();
    if (!text) return;
    std::map<std::string, Value> values;
    if (!parse(*text, values)) {
        warn("store %s is corrupt: set aside, starting with an empty store", medium->describe().c_str());
        medium->setAside();
        return;
    }
    m_values = std::move(values);
}

void Store::clear() { m_values.clear(); }

// ----- the file medium

FileStoreMedium::FileStoreMedium(std::string folder, std::string fileName) : m_folder(std::move(folder)) {
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    m_path = m_folder.empty() ? fileName : m_folder + "/" + fileName;
}

std::optional<std::string> FileStoreMedium::load() {
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) warn("store %s cannot be read: %s", m_path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            warn("store %s cannot be read: %s", m_path.c_str(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return text;
}

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

bool FileStoreMedium::save(const std::string& text) {
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(m_folder, ec);
        if (ec) {
            warn("store %s cannot be saved: cannot make the folder: %s", m_path.c_str(), ec.message().c_str());
            return false;
        }
    }
    std::string temp = m_path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    // Make the rename itself durable.
    int dir = ::open(m_folder.empty() ? "." : m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void FileStoreMedium::setAside() {
    // Never overwrite an earlier damaged copy: it may be the one someone wants to look at.
    std::string target = m_path + ".corrupt";
    struct stat st;
    for (int n = 1; n < 1000 && ::stat(target.c_str(), &st) == 0; ++n) target = m_path + ".corrupt." + std::to_string(n);
    if (::rename(m_path.c_str(), target.c_str()) != 0)
        warn("store %s could not be set aside: %s", m_path.c_str(), std::strerror(errno));
}

}  // namespace fw
