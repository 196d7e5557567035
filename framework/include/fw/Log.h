// The framework's one diagnostic family.
//
//   fw::log(fmt, ...)      printf-style debug log line (the game's own log lines go here too)
//   FW_ASSERT(cond, msg)   programmer error: aborts with file, line and message in every build
//
// Runtime conditions (a missing file, a bad frame name) are not asserted: the code returns null or false
// and writes exactly one fw::log line naming the file, frame or line.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace fw {

// Writes one line (a trailing newline is not needed). The line is kept in the in-memory log (see
// logLines) and passed to the log sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// The lines written so far (the most recent ones; the oldest are dropped past logCapacity()).
const std::vector<std::string>& logLines();
void clearLog();
size_t logCapacity();

// Where lines go besides memory: by default standard error. A backend or a test may replace it;
// nullptr silences output (memory still keeps the lines).
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

[[noreturn]] void assertFailed(const char* expr, const char* file, int line, const char* message);

}  // namespace fw

#define FW_ASSERT(cond, msg)                                          \
    do {                                                              \
        if (!(cond)) ::fw::assertFailed(#cond, __FILE__, __LINE__, msg); \
    } while (0)
