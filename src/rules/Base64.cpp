// Base64 decoding: see Base64.h for the exact length rules.
#include "rules/Base64.h"

#include <cstdint>

namespace {

// The value of an alphabet character, or -1 for any other character.
int sextet(unsigned char c) {
    // The three ranges give 0 to 25, 26 to 51 and 52 to 61, leaving 62 and 63 for the two signs.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int leadingAlphabetCount(const char* text) {
    int k = 0;
    while (sextet(static_cast<unsigned char>(text[k])) >= 0) ++k;
    return k;
}

}  // namespace

extern "C" int Base64decode_len(const char* text) {
    const int k = leadingAlphabetCount(text);
    // Rounds up to whole groups: 6 characters give 2 * 3 + 1 = 7 bytes, though decoding them fills
    // only 4 and the NUL.
    return ((k + 3) / 4) * 3 + 1;
}

extern "C" int Base64decode(char* out, const char* text) {
    const int k = leadingAlphabetCount(text);
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    int n = 0;
    int i = 0;
    for (; i + 4 <= k; i += 4) {
        // Four 6-bit values make 24 bits, cut into three bytes: "TWFu" is 19, 22, 5, 46 and gives
        // "Man".
        const uint32_t v = uint32_t(sextet(static_cast<unsigned char>(text[i]))) << 18 |
                           uint32_t(sextet(static_cast<unsigned char>(text[i + 1]))) << 12 |
                           uint32_t(sextet(static_cast<unsigned char>(text[i + 2]))) << 6 |
                           uint32_t(sextet(static_cast<unsigned char>(text[i + 3])));
        o[n++] = static_cast<unsigned char>(v >> 16);
        o[n++] = static_cast<unsigned char>(v >> 8);
        o[n++] = static_cast<unsigned char>(v);
    }
    const int rest = k - i;  // 0 to 3 characters of an unfinished group
    if (rest >= 2) {
        uint32_t v = uint32_t(sextet(static_cast<unsigned char>(text[i]))) << 18 |
                     uint32_t(sextet(static_cast<unsigned char>(text[i + 1]))) << 12;
        // Two characters carry 12 bits, enough for one byte, and three carry 18, enough for two;
        // the bits left over are dropped. "TQ" gives "M".
        if (rest == 3) v |= uint32_t(sextet(static_cast<unsigned char>(text[i + 2]))) << 6;
        o[n++] = static_cast<unsigned char>(v >> 16);
        if (rest == 3) o[n++] = static_cast<unsigned char>(v >> 8);
    }
    // The NUL is not counted in n. Decoded data may hold zero bytes itself, so callers need the
    // returned length to find its end.
    o[n] = 0;
    return n;
}
