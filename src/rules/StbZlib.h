// zlib streams through stb's inflate and deflate, for the builds without zlib (the browser's, the phone's).
#pragma once

#include <cstddef>
#include <string>

namespace stbzlib {

std::string deflate(const std::string& raw);
// 0: one whole stream of at most `limit` bytes into `out`; 1: a damaged stream; 2: more than `limit`.
int inflate(const std::string& packed, size_t limit, std::string& out);

}  // namespace stbzlib
