// The debug log: lines kept in memory (for the automation dump) and passed to a sink (standard error).
#include "fw/Log.h"

#include <cstdio>
#include <cstdlib>

namespace fw {

namespace {

constexpr size_t kLogCapacity = 2000;

struct LogState {
    std::vector<std::string> lines;
    LogSink sink = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
};

LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging may happen during static teardown
    return *s;
}

}  // namespace

void logv(const char* format, va_list args) {
    char buffer[1024];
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

    LogState& s = state();
    if (s.lines.size() >= kLogCapacity) s.lines.erase(s.lines.begin(), s.lines.begin() + (s.lines.size() - kLogCapacity + 1));
    s.lines.push_back(line);
    if (s.sink) s.sink(line);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

const std::vector<std::string>& logLines() { return state().lines; }

void clearLog() { state().lines.clear(); }

size_t logCapacity() { return kLogCapacity; }

void setLogSink(LogSink sink) { state().sink = std::move(sink); }

void assertFailed(const char* expr, const char* file, int line, const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message ? message : "", expr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fw
