// Strict number parsing shared by the command line and the script: the whole word must be the number.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

namespace fw {

// A non-negative decimal integer not above `max`.
inline bool parseCount(const std::string& word, long long max, long long& out) {
    if (word.empty() || word.size() > 18) return false;
    long long v = 0;
    for (char ch : word) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

// A finite decimal number ("12", "-3.5", "1e3"); no hex, no inf or nan.
inline bool parseReal(const std::string& word, double& out) {
    if (word.empty()) return false;
    for (char ch : word) {
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E')) return false;
    }
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace fw
