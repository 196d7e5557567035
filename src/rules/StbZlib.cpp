// stb's zlib coder and decoder, used only where the build has no zlib (see LevelFormat.cpp).
#if !defined(QV_HAVE_ZLIB)
#include "rules/StbZlib.h"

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

std::string deflate(const std::string& raw) {
    int size = 0;
    unsigned char* packed =
        stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(raw.data())), int(raw.size()), &size, 8);
    if (!packed) return "";
    std::string out(reinterpret_cast<char*>(packed), size_t(size));
    STBIW_FREE(packed);
    return out;
}

int inflate(const std::string& packed, size_t limit, std::string& out) {
    int size = 0;
    char* raw =
        stbi_zlib_decode_malloc_guesssize_headerflag(packed.data(), int(packed.size()), int(limit) + 1, &size, 1);
    if (!raw) return 1;
    const int result = size_t(size) > limit ? 2 : 0;
    if (result == 0) out.assign(raw, size_t(size));
    STBI_FREE(raw);
    return result;
}

}  // namespace stbzlib
#endif
