// stb's zlib coder and decoder: what LevelFormat.cpp uses where the build has no zlib (built everywhere,
// so the tests hold it to zlib's streams).
#include "rules/StbZlib.h"

#include <cstdint>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wshadow=local"
#endif
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace stbzlib {

// Hands back a whole zlib stream, or an empty string when stb cannot make one. stb only reads the
// input, which is why the const can be cast away.
std::string deflate(const std::string& raw) {
    int size = 0;
    unsigned char* packed =
        stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(raw.data())), int(raw.size()), &size, 8);
    if (!packed) return "";
    std::string out(reinterpret_cast<char*>(packed), size_t(size));
    // The buffer is stb's own allocation, so it is released with stb's macro once copied.
    STBIW_FREE(packed);
    return out;
}

namespace {
// The stream's closing checksum (stb's decoder does not check it).
uint32_t adler32(const char* data, size_t size) {
    // Reducing both sums at each byte keeps them under 65521, so each fits its 16-bit half. The
    // single byte 97 gives a = 98 and b = 98, packed as 0x00620062; no bytes at all give 1.
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + uint8_t(data[i])) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}
}  // namespace

int inflate(const std::string& packed, size_t limit, std::string& out) {
    // Two header bytes and four checksum bytes are the least a stream can hold, and the tail read
    // below relies on those four.
    if (packed.size() < 6) return 1;
    int size = 0;
    char* raw =
        stbi_zlib_decode_malloc_guesssize_headerflag(packed.data(), int(packed.size()), int(limit) + 1, &size, 1);
    if (!raw) return 1;
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(packed.data() + packed.size() - 4);
    // The checksum is stored high byte first.
    const uint32_t stored = uint32_t(tail[0]) << 24 | uint32_t(tail[1]) << 16 | uint32_t(tail[2]) << 8 | tail[3];
    // Size is judged before the checksum, so an oversized result gives 2 even when damaged; out
    // changes only on 0.
    const int result = size_t(size) > limit ? 2 : adler32(raw, size_t(size)) != stored ? 1 : 0;
    if (result == 0) out.assign(raw, size_t(size));
    STBI_FREE(raw);
    return result;
}

}  // namespace stbzlib
