// The framework's one diagnostic family.
//
//   fw::log(fmt, ...)      printf-style debug log line (the game's own log lines go here too)
//   fw::warn(fmt, ...)     a line that matters to a player or a packager (a missing or damaged file, a
//                          store set aside, no sound device, no display)
//   FW_ASSERT(cond, msg)   programmer error: aborts with file, line and message in every build
//
// Every line is kept in memory (the state dump's log). Debug lines reach the sink (standard error) only
// when the log is verbose (--verbose, ?debug=1); warnings always do, each distinct text once.
//
// Runtime conditions (a missing file, a bad frame name) are not asserted: the code returns null or false
// and writes exactly one fw::log or fw::warn line naming the file, frame or line.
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
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether debug lines go to the sink too (off by default).
void setLogVerbose(bool on);
bool isLogVerbose();

// The lines written so far (the most recent ones; the oldest are dropped past logCapacity()).
const std::vector<std::string>& logLines();
void clearLog();
size_t logCapacity();

// Where printed lines go besides memory: by default standard error. A backend or a test may replace it;
// nullptr silences output (memory still keeps the lines).
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);
// A sink that is told each line's level too (a phone's system log files them by priority).
enum class LogLevel { Debug, Warning };
using LevelledLogSink = std::function<void(LogLevel level, const std::string& line)>;
void setLevelledLogSink(LevelledLogSink sink);

[[noreturn]] void assertFailed(const char* expr, const char* file, int line, const char* message);

}  // namespace fw

#define FW_ASSERT(cond, msg)                                             \
    do {                                                                 \
        if (!(cond)) ::fw::assertFailed(#cond, __FILE__, __LINE__, msg); \
    } while (0)
