// Base64 decoding: for any NUL-terminated text the decoder stays inside the buffer that Base64decode_len
// asks for, returns the length the header's rule gives, and agrees with a plain bit-by-bit decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "rules/Base64.h"

namespace {

int value(unsigned char c) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* p = c ? std::strchr(alphabet, c) : nullptr;
    return p ? int(p - alphabet) : -1;
}

// Six bits a character, whole bytes only.
std::vector<unsigned char> referenceDecode(const std::string& text) {
    std::vector<unsigned char> out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        int v = value(c);
        if (v < 0) break;
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back((unsigned char)(bits >> count));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);  // c_str() is the NUL-terminated text
    int need = Base64decode_len(text.c_str());
    FUZZ_CHECK(need >= 1);
    // Exactly the size asked for, so AddressSanitizer sees a write past it.
    std::vector<char> out(static_cast<size_t>(need));
    int n = Base64decode(out.data(), text.c_str());
    FUZZ_CHECK(n >= 0 && n < need);
    FUZZ_CHECK(out[size_t(n)] == 0);

    int k = 0;
    while (value((unsigned char)text.c_str()[k]) >= 0) ++k;
    int p = (4 - k % 4) % 4;
    FUZZ_CHECK(need == ((k + 3) / 4) * 3 + 1);
    FUZZ_CHECK(n == ((k + 3) / 4) * 3 - p);
    std::vector<unsigned char> expected = referenceDecode(text.c_str());
    FUZZ_CHECK(size_t(n) == expected.size());
    FUZZ_CHECK(expected.empty() || std::memcmp(out.data(), expected.data(), expected.size()) == 0);
    return 0;
}
