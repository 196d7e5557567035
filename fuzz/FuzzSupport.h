// What every fuzz target shares: quiet logging, and a check that aborts with a message (so libFuzzer and
// the replay runner both report it as a crash with the input kept).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fw/Log.h"

namespace fuzz {

// The readers log what they refuse; a fuzzer refuses millions of inputs, so the lines stay in memory only.
inline void quietLog() { fw::setLogSink(nullptr); }

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                      \
    do {                                                      \
        if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__); \
    } while (0)
