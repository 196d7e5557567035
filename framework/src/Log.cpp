// The debug log: lines kept in memory (for the automation dump) and passed to a sink (standard error).
#include "fw/Log.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace fw {

namespace {

constexpr size_t kLogCapacity = 2000;

struct LogState {
    std::vector<std::string> lines;
    LevelledLogSink sink = [](LogLevel, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    bool verbose = false;
    std::set<std::string> warned;  // warnings already printed
};

// Created on first use, so logging from another file's static initialisation finds a ready state.
LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging may happen during static teardown
    return *s;
}

// Tries a fixed buffer first. vsnprintf returns the full length even when it cuts the text: for
// 1500 characters the string grows to 1501 to hold the terminator, is formatted again and is then
// trimmed to 1500.
std::string formatLine(const char* format, va_list args) {
    char buffer[1024];
    // A va_list can be walked only once, so the first try uses a copy and leaves args for the
    // second.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (size_t(n) < sizeof buffer) {
        line.assign(buffer, size_t(n));
    } else {
        line.resize(size_t(n) + 1);
        std::vsnprintf(&line[0], line.size(), format, args);
        line.resize(size_t(n));
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

void keep(const std::string& line) {
    LogState& s = state();
    // Makes room before adding: at 2000 lines it erases 2000 - 2000 + 1 = 1, the oldest.
    if (s.lines.size() >= kLogCapacity)
        s.lines.erase(s.lines.begin(), s.lines.begin() + (s.lines.size() - kLogCapacity + 1));
    s.lines.push_back(line);
}

}  // namespace

// The line is kept in memory whether or not verbose is on; verbose only decides about the sink.
void logv(const char* format, va_list args) {
    std::string line = formatLine(format, args);
    keep(line);
    LogState& s = state();
    if (s.verbose && s.sink) s.sink(LogLevel::Debug, line);
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    keep(line);
    LogState& s = state();
    // The sink is tested first, so a warning raised without one is not marked as printed. Repeats
    // are matched by their formatted text and still go into memory.
    if (s.sink && s.warned.insert(line).second) s.sink(LogLevel::Warning, line);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

const std::vector<std::string>& logLines() { return state().lines; }

// The set of printed warnings stays, so clearing does not make them print again.
void clearLog() { state().lines.clear(); }

size_t logCapacity() { return kLogCapacity; }

void setLogSink(LogSink sink) {
    // Wrapping an empty sink would give a non-empty function, and the callers' tests for a sink
    // would then pass.
    if (!sink) {
        state().sink = nullptr;
        return;
    }
    state().sink = [sink = std::move(sink)](LogLevel, const std::string& line) { sink(line); };
}

void setLevelledLogSink(LevelledLogSink sink) { state().sink = std::move(sink); }

void setLogVerbose(bool on) { state().verbose = on; }

bool isLogVerbose() { return state().verbose; }

void assertFailed(const char* expr, const char* file, int line, const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message ? message : "", expr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fw
