// Textures: PNG and JPEG decoded with stb_image straight from the file's bytes, optional decryption of
// our encrypted files first, the texture cache and the encryption key.
#include "fw/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "Crypt.h"
#include "fw/Files.h"
#include "fw/Log.h"

// stb_image, private to this file: only the two formats we ship, no stdio, bounded dimensions.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 8192  // inspectPicture holds pictures to largestTextureSide() first
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace fw {

namespace {

uint32_t g_key[4] = {0, 0, 0, 0};
std::atomic<uint32_t> g_nextId{1};

// A browser build without threads cannot start one (and may not be able to catch the failure).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHaveThreads = false;
#else
constexpr bool kHaveThreads = true;
#endif

// The stb_image we build against does not bound the number of codes in a JPEG Huffman table (up to
// 16 x 255 are declared, its tables hold 256), so a damaged file would write past them. We walk the
// file's segments first and refuse any table that declares more than 256 codes or runs past its
// segment. A file whose structure cannot be followed is refused too: the decoder would not read it.
bool jpegTablesAreSafe(const uint8_t* d, size_t n, int& scans) {
    scans = 0;
    size_t i = 2;  // after the start-of-image marker
    while (i + 1 < n) {
        if (d[i] != 0xFF) return false;
        uint8_t m = d[i + 1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0xD9) return true;                                // end of image
        if (m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (i + 3 >= n) return false;
        size_t len = size_t(d[i + 2]) << 8 | d[i + 3];
        if (len < 2 || i + 2 + len > n) return false;
        if (m == 0xC4) {
            size_t p = i + 4, end = i + 2 + len;
            while (p < end) {
                if (end - p < 17) return false;
                size_t codes = 0;
                for (int k = 1; k <= 16; ++k) codes += d[p + size_t(k)];
                if (codes > 256 || end - p - 17 < codes) return false;
                p += 17 + codes;
            }
        }
        i += 2 + len;
        if (m == 0xDA && ++scans > kMostJpegScans) return false;
        if (m == 0xDA) {
            // Entropy-coded data up to the next marker (0xFF 0x00 is a stuffed byte, 0xFF 0xD0-D7 a
            // restart, 0xFF 0xFF fill).
            while (i + 1 < n) {
                if (d[i] == 0xFF && d[i + 1] != 0x00 && d[i + 1] != 0xFF && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7))
                    break;
                ++i;
            }
        }
    }
    return true;  // ran out of bytes: the decoder reports the truncation itself
}

// The chunks as far as the end chunk, walked the way the decoder walks them. Refused: a zero-length
// picture-data chunk (the decoder would copy it from a null buffer), a critical chunk the decoder does
// not know, and a file cut short before its end chunk (the decoder reads the missing bytes as an
// unknown chunk). For an unknown chunk the decoder writes its name into one static message buffer, which
// two pictures decoded side by side would both write: such files never reach it.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The bytes of filtered scanlines the picture of a PNG header needs (Adam7 interlacing adds a filter byte
// per row of each of its seven passes); 0 for a header the decoder would refuse anyway.
uint64_t pngRawBytes(const uint8_t* ihdr, uint32_t len) {
    if (len < 13) return 0;
    const uint64_t w = bigEndian32(ihdr), h = bigEndian32(ihdr + 4);
    const unsigned depth = ihdr[8], colour = ihdr[9], interlace = ihdr[12];
    static const unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned channels = colour < 7 ? kChannels[colour] : 0;
    if (channels == 0 || depth == 0 || depth > 16) return 0;
    const uint64_t rowBytes = (w * channels * depth + 7) / 8 + 1;
    return rowBytes * h + (interlace ? 7 * (h + 8) : 0);
}

bool pngChunksAreSafe(const uint8_t* d, size_t n, bool& dataTooLarge) {
    static const char* const kCritical[] = {"IHDR", "PLTE", "IDAT", "IEND", "CgBI"};
    dataTooLarge = false;
    uint64_t raw = 0, data = 0;
    size_t i = 8;  // after the signature
    while (i + 12 <= n) {
        uint32_t len = bigEndian32(d + i);
        const uint8_t* type = d + i + 4;
        if (len > n - i - 12) return false;  // cut short
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        if (std::memcmp(type, "IDAT", 4) == 0 && len == 0) return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && raw == 0) raw = pngRawBytes(d + i + 8, len);
        if (std::memcmp(type, "IDAT", 4) == 0) {
            data += len;
            if (double(data) > double(raw) * kMostPngDataPerRawByte + double(kPngDataAllowance)) {
                dataTooLarge = true;
                return false;
            }
        }
        const bool critical = (type[0] & 0x20) == 0;
        bool known = false;
        for (const char* name : kCritical) known = known || std::memcmp(type, name, 4) == 0;
        if (critical && !known) return false;
        i += 12 + size_t(len);
    }
    return false;  // no end chunk
}

}  // namespace

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Where a JPEG's start-of-image marker ends, after any 0xFF fill bytes before it (the decoder skips
// them too); 0 when the bytes do not start like a JPEG.
size_t jpegStart(const uint8_t* d, size_t n) {
    if (n < 2 || d[0] != 0xFF) return 0;
    size_t i = 1;
    while (i < n && d[i] == 0xFF) ++i;
    return i < n && d[i] == 0xD8 ? i + 1 : 0;
}

std::atomic<int> g_largestSide{kLargestPictureSide};

// The picture's bytes, decrypted when they carry our header, checked as far as can be without decoding
// them: the format, the structures the decoder trusts, the dimensions. `data`/`size` then point at the
// plain bytes (in `bytes` or `plain`). False with `error` set.
bool inspectPicture(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& plain, const uint8_t*& data, size_t& size,
                    int& width, int& height, std::string& error) {
    data = bytes.data();
    size = bytes.size();
    if (crypt::hasTextureHeader(data, size)) {
        if (!crypt::decryptTexture(data, size, g_key, plain)) {
            error = "encrypted payload is truncated or damaged";
            return false;
        }
        data = plain.data();
        size = plain.size();
    }
    if (size == 0 || size > size_t(0x7fffffff)) {
        error = size == 0 ? "empty file" : "file too large";
        return false;
    }
    // Only PNG and JPEG reach the decoder, recognised from their bytes whatever the file's name.
    const bool png = size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
    const size_t jpeg = jpegStart(data, size);
    if (!png && !jpeg) {
        error = "not a PNG or JPEG picture";
        return false;
    }
    // The walk starts where the decoder starts: after the start marker, fill bytes included.
    int scans = 0;
    if (jpeg && !jpegTablesAreSafe(data + jpeg - 2, size - (jpeg - 2), scans)) {
        error = scans > kMostJpegScans
                    ? "JPEG of more than " + std::to_string(kMostJpegScans) + " scans: no real picture has so many"
                    : "damaged JPEG (bad Huffman table or segment structure)";
        return false;
    }
    bool dataTooLarge = false;
    if (png && !pngChunksAreSafe(data, size, dataTooLarge)) {
        error = dataTooLarge ? "PNG whose compressed data is far larger than its pixels need"
                             : "damaged PNG (an empty picture-data chunk, an unknown critical chunk or cut short)";
        return false;
    }
    int comp = 0;
    if (!stbi_info_from_memory(data, int(size), &width, &height, &comp)) {
        error = std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")";
        return false;
    }
    const int side = largestTextureSide();
    if (width <= 0 || height <= 0 || width > side || height > side) {
        error = "picture of " + std::to_string(width) + "x" + std::to_string(height) +
                " is larger than the largest texture (" + std::to_string(side) + "x" + std::to_string(side) + ")";
        return false;
    }
    return true;
}

}  // namespace

void setLargestTextureSide(int pixels) {
    FW_ASSERT(pixels > 0, "the largest texture side must be positive");
    g_largestSide = std::min(pixels, kLargestPictureSide);
}

int largestTextureSide() { return g_largestSide; }

bool Texture::pictureSize(const std::vector<uint8_t>& bytes, int& width, int& height, std::string& error) {
    std::vector<uint8_t> plain;
    const uint8_t* data = nullptr;
    size_t size = 0;
    return inspectPicture(bytes, plain, data, size, width, height, error);
}

namespace {

// The predictor of the rows' Paeth filter.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row unfiltered where it lies (`up` the row above, already unfiltered, or null for the first row);
// false for a filter PNG does not have.
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* up, size_t stride) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t x = 4; x < stride; ++x) row[x] = uint8_t(row[x] + row[x - 4]);
            return true;
        case 2:
            if (up)
                for (size_t x = 0; x < stride; ++x) row[x] = uint8_t(row[x] + up[x]);
            return true;
        case 3:
            for (size_t x = 0; x < stride; ++x)
                row[x] = uint8_t(row[x] + ((x >= 4 ? row[x - 4] : 0) + (up ? up[x] : 0)) / 2);
            return true;
        case 4:
            for (size_t x = 0; x < stride; ++x)
                row[x] = uint8_t(row[x] + paeth(x >= 4 ? row[x - 4] : 0, up ? up[x] : 0, x >= 4 && up ? up[x - 4] : 0));
            return true;
        default: return false;
    }
}

// A zlib stream made only of stored (uncompressed) blocks, as the browser's first pictures are packed
// (the server's gzip compresses them on the way; here nothing is left to inflate): the rows' bytes are
// copied straight to their places in `rgba`, each row's filter byte into `filters`. One pass over the
// picture and no clearing of its memory first. False, with both left empty, for a stream of any other
// kind or one that does not hold exactly the picture's rows (the inflater then reads it, or says why not).
bool copyStoredRows(const uint8_t* z, size_t n, size_t stride, size_t height, std::vector<uint8_t>& rgba,
                    std::vector<uint8_t>& filters) {
    // The header: deflate, a check that holds, no preset dictionary.
    if (n < 2 || (z[0] & 0x0f) != 8 || (z[0] >> 4) > 7 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20)) return false;
    const size_t rowBytes = stride + 1, total = rowBytes * height;
    rgba.clear();
    filters.clear();
    rgba.reserve(stride * height);
    filters.reserve(height);
    size_t at = 2, out = 0;  // in the stream; in the inflated rows
    bool last = false;
    while (!last) {
        // A stored block starts on a byte (every block before it was a stored one): its three header
        // bits, the rest of the byte, then its length and the length's complement.
        if (at + 5 > n || (z[at] & 0x06) != 0) break;
        last = (z[at] & 0x01) != 0;
        const size_t length = size_t(z[at + 1]) | size_t(z[at + 2]) << 8;
        const size_t complement = size_t(z[at + 3]) | size_t(z[at + 4]) << 8;
        at += 5;
        if ((length ^ 0xffff) != complement || length > n - at || length > total - out) break;
        for (const uint8_t* p = z + at; p < z + at + length;) {
            const size_t column = out % rowBytes;
            if (column == 0) {
                filters.push_back(*p++);
                ++out;
                continue;
            }
            const size_t piece = std::min(size_t(z + at + length - p), rowBytes - column);
            rgba.insert(rgba.end(), p, p + piece);
            p += piece;
            out += piece;
        }
        at += length;
    }
    if (!last || out != total) {
        std::vector<uint8_t>().swap(rgba);
        filters.clear();
        return false;
    }
    return true;
}

// An 8-bit RGBA PNG without interlacing (what every sheet and picture of ours is) decoded into `rgba` and
// nowhere else: its rows are inflated into the picture's own memory (one filter byte more a row) and
// unfiltered where they lie, moved down over the filter bytes, so a decoding takes the picture's memory
// and not three times it (stb_image inflates into one buffer, unfilters into another, and the pixels
// were then copied). Stored blocks are copied into place at once (copyStoredRows). False, with `rgba`
// left empty, for any other PNG, or where anything is amiss: stb_image decodes it then, and names what
// is wrong.
bool decodeRgbaPng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba) {
    if (size < 8 + 25 || std::memcmp(data, kPngSignature, 8) != 0 || bigEndian32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    const uint8_t* kind = data + 24;  // depth, colour type, compression, filter method, interlace
    if (w == 0 || h == 0 || w > 8192 || h > 8192 || kind[0] != 8 || kind[1] != 6 || kind[2] || kind[3] || kind[4])
        return false;
    // The picture data: read where it lies when it is one chunk (ours are), else gathered.
    std::vector<uint8_t> gathered;
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
    int chunks = 0;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return false;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (++chunks == 2) gathered.assign(stream, stream + streamSize);
            if (chunks >= 2) gathered.insert(gathered.end(), type + 4, type + 4 + length);
            stream = type + 4;
            streamSize = length;
        }
        if (std::memcmp(type, "CgBI", 4) == 0) return false;  // Apple's variant: stb_image's
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    if (chunks >= 2) {
        stream = gathered.data();
        streamSize = gathered.size();
    }
    const size_t stride = size_t(w) * 4, rows = size_t(h) * (stride + 1);
    if (chunks == 0 || streamSize > size_t(0x7fffffff) || rows > size_t(0x7fffffff)) return false;
    std::vector<uint8_t> filters;
    if (copyStoredRows(stream, streamSize, stride, h, rgba, filters)) {
        for (size_t y = 0; y < h; ++y) {
            uint8_t* row = rgba.data() + y * stride;
            if (!unfilterRow(filters[y], row, y > 0 ? row - stride : nullptr, stride)) {
                rgba.clear();
                return false;
            }
        }
        return true;
    }
    rgba.resize(rows);
    const int inflated = stbi_zlib_decode_buffer(reinterpret_cast<char*>(rgba.data()), int(rows),
                                                 reinterpret_cast<const char*>(stream), int(streamSize));
    if (inflated != int(rows)) {
        rgba.clear();
        return false;
    }
    for (size_t y = 0; y < h; ++y) {
        const uint8_t filter = rgba[y * (stride + 1)];
        uint8_t* row = rgba.data() + y * stride;
        std::memmove(row, row + y + 1, stride);  // over the filter bytes of this row and the ones above
        if (!unfilterRow(filter, row, y > 0 ? row - stride : nullptr, stride)) {
            rgba.clear();
            return false;
        }
    }
    rgba.resize(size_t(h) * stride);  // the memory stays: a smaller copy would cost the picture again
    return true;
}

}  // namespace

bool Texture::decodePixels(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                           std::string& error) {
    std::vector<uint8_t> plain;
    const uint8_t* data = nullptr;
    size_t size = 0;
    int w = 0, h = 0;
    if (!inspectPicture(bytes, plain, data, size, w, h, error)) return false;
    if (decodeRgbaPng(data, size, rgba)) {
        width = w;
        height = h;
        return true;
    }
    return decodeWithStb(data, size, width, height, rgba, error);
}

bool Texture::decodePixelsWithStb(const std::vector<uint8_t>& bytes, int& width, int& height,
                                  std::vector<uint8_t>& rgba, std::string& error) {
    std::vector<uint8_t> plain;
    const uint8_t* data = nullptr;
    size_t size = 0;
    int w = 0, h = 0;
    if (!inspectPicture(bytes, plain, data, size, w, h, error)) return false;
    return decodeWithStb(data, size, width, height, rgba, error);
}

bool Texture::decodeWithStb(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                            std::string& error) {
    int w = 0, h = 0, comp = 0;
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    if (!pixels) {
        error = std::string("cannot decode (") + stbi_failure_reason() + ")";
        return false;
    }
    rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (!m_pixels.empty() || m_source.empty() || m_decodeFailed) return m_pixels;
    std::string error = "not found";
    int w = 0, h = 0;
    auto bytes = readResource(m_source);
    if (bytes && decodePixels(*bytes, w, h, m_pixels, error) && (w != m_width || h != m_height)) {
        error = "the file now holds a picture of another size";
        m_pixels.clear();
    }
    if (m_pixels.empty()) {
        m_decodeFailed = true;
        log("cannot decode image %s: %s; it is not drawn", m_source.c_str(), error.c_str());
    }
    return m_pixels;
}

bool Texture::releasePixels() const {
    if (m_source.empty()) return false;
    std::vector<uint8_t>().swap(m_pixels);
    return true;
}

Texture* Texture::createFromFile(int width, int height, const std::string& name) {
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->m_width = width;
    t->m_height = height;
    t->m_name = name;
    t->m_id = g_nextId++;
    t->autorelease();
    return t;
}

Texture* Texture::decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodePixels(bytes, w, h, rgba, error)) return nullptr;
    Texture* t = createFromPixels(w, h, std::move(rgba), name);
    if (!t) error = "out of memory";
    return t;
}

Texture* Texture::createFromBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string error;
    Texture* t = decode(bytes, name, error);
    if (!t) warn("cannot load image %s: %s", name.c_str(), error.c_str());
    return t;
}

Texture* Texture::createFromPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& name) {
    FW_ASSERT(width > 0 && height > 0, "texture dimensions must be positive");
    FW_ASSERT(rgba.size() == size_t(width) * size_t(height) * 4, "RGBA pixel count does not match the size");
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->m_width = width;
    t->m_height = height;
    t->m_pixels = std::move(rgba);
    t->m_name = name;
    t->m_id = g_nextId++;
    t->autorelease();
    return t;
}

// A texture of `path` whose bytes passed every check short of decoding; its pixels come at first use.
Texture* TextureCache::checkedFile(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error) {
    std::vector<uint8_t> plain;
    const uint8_t* data = nullptr;
    size_t size = 0;
    int w = 0, h = 0;
    if (!inspectPicture(bytes, plain, data, size, w, h, error)) return nullptr;
    Texture* t = Texture::createFromFile(w, h, path);
    if (!t) error = "out of memory";
    return t;
}

// Never destroyed: what it holds stays reachable to the end of the process (no exit-time order of
// destruction to get wrong, and nothing for a leak checker to report).
TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::loadImage(const std::string& path, std::string& error) {
    if (Texture* t = get(path)) return t;
    if (resourcePath(path).empty()) {
        error = "refused name (absolute or outside the resources)";
        return nullptr;
    }
    float scale = 1.f;
    const std::string file = scaledResourceName(path, scale);
    if (Texture* t = loadFile(path, file, scale, error)) return t;
    if (file == path) return nullptr;
    warnSharpPictureReplaced(path, file, error);
    return loadFile(path, path, 1.f, error);
}

// A sharp copy that cannot be used gives way to the ordinary picture: the screen still shows.
void TextureCache::warnSharpPictureReplaced(const std::string& path, const std::string& file, const std::string& why) {
    warn("image %s: its sharp copy %s cannot be used (%s); the ordinary picture is shown", path.c_str(), file.c_str(),
         why.c_str());
}

Texture* TextureCache::loadFile(const std::string& path, const std::string& file, float scale, std::string& error) {
    auto bytes = readResource(file);
    if (!bytes) {
        error = "not found";
        return nullptr;
    }
    uint64_t pixels = 0;
    if (!admit(*bytes, 0, pixels, error)) return nullptr;
    Texture* t = m_decodeOnUse ? checkedFile(*bytes, path, error) : Texture::decode(*bytes, path, error);
    if (!t) return nullptr;
    t->m_source = file;
    t->setScale(scale);
    keep(path, t);
    return t;
}

bool TextureCache::admit(const std::vector<uint8_t>& bytes, uint64_t pending, uint64_t& pixels,
                         std::string& error) const {
    int w = 0, h = 0;
    if (!Texture::pictureSize(bytes, w, h, error)) return false;
    pixels = uint64_t(w) * uint64_t(h);
    if (m_pixelsHeld + pending + pixels > kMostPixelsHeld) {
        error = "its " + std::to_string(w) + "x" + std::to_string(h) + " pixels would take the pictures held past " +
                std::to_string(kMostPixelsHeld >> 20) + " Mi pixels";
        return false;
    }
    return true;
}

// Pictures decoded on use count from the start: they may be asked for their pixels at any time.
void TextureCache::keep(const std::string& path, Texture* t) {
    t->retain();
    m_textures[path] = t;
    m_pixelsHeld += uint64_t(t->width()) * uint64_t(t->height());
}

std::vector<Texture*> TextureCache::loadImages(const std::vector<std::string>& paths,
                                               std::vector<std::string>& errors) {
    const size_t n = paths.size();
    std::vector<Texture*> result(n, nullptr);
    errors.assign(n, std::string());
    if (m_decodeOnUse) {  // nothing to decode now: the files are only read and checked
        for (size_t i = 0; i < n; ++i) result[i] = loadImage(paths[i], errors[i]);
        return result;
    }
    struct Job {
        size_t index = 0;
        std::vector<uint8_t> bytes;
        int width = 0, height = 0;
        float scale = 1.f;
        std::string file;  // the file read for it (the double-resolution one where there is one)
        std::vector<uint8_t> rgba;
        std::string error;
        bool ok = false;
    };
    // Files are read here, on the calling thread; only the decoding is spread over threads.
    std::vector<Job> jobs;
    jobs.reserve(n);
    uint64_t pending = 0;  // pixels of the pictures admitted so far
    for (size_t i = 0; i < n; ++i) {
        if ((result[i] = get(paths[i]))) continue;
        bool repeated = false;
        for (const Job& j : jobs) repeated = repeated || paths[j.index] == paths[i];
        if (repeated) continue;  // filled in from the first mention below
        if (resourcePath(paths[i]).empty()) {
            errors[i] = "refused name (absolute or outside the resources)";
            continue;
        }
        Job job;
        job.file = scaledResourceName(paths[i], job.scale);
        auto bytes = readResource(job.file);
        if (!bytes) {
            errors[i] = "not found";
            continue;
        }
        uint64_t pixels = 0;
        if (!admit(*bytes, pending, pixels, errors[i])) continue;
        pending += pixels;
        job.index = i;
        job.bytes = std::move(*bytes);
        jobs.push_back(std::move(job));
    }
    auto decodeJob = [](Job& job) {
        job.ok = Texture::decodePixels(job.bytes, job.width, job.height, job.rgba, job.error);
    };
    // One thread per picture but the first, which this thread decodes itself. Where threads cannot be
    // made (a browser build without them), the pictures are decoded here one after another.
    std::vector<std::thread> threads;
    std::vector<Job*> here;
    for (size_t k = 0; k < jobs.size(); ++k) {
        if (k == 0 || !kHaveThreads) {
            here.push_back(&jobs[k]);
            continue;
        }
        try {
            threads.emplace_back(decodeJob, std::ref(jobs[k]));
        } catch (const std::system_error&) {
            here.push_back(&jobs[k]);
        }
    }
    for (Job* job : here) decodeJob(*job);
    for (std::thread& t : threads) t.join();
    for (Job& job : jobs) {
        const std::string& path = paths[job.index];
        Texture* t = job.ok ? Texture::createFromPixels(job.width, job.height, std::move(job.rgba), path) : nullptr;
        if (!t && job.file != path) {
            warnSharpPictureReplaced(path, job.file, job.ok ? "out of memory" : job.error);
            result[job.index] = loadFile(path, path, 1.f, errors[job.index]);
            continue;
        }
        if (!t) {
            errors[job.index] = job.ok ? "out of memory" : job.error;
            continue;
        }
        t->m_source = job.file;
        t->setScale(job.scale);
        keep(path, t);
        result[job.index] = t;
    }
    for (size_t i = 0; i < n; ++i)
        if (!result[i] && errors[i].empty()) {
            result[i] = get(paths[i]);
            if (!result[i])
                for (const Job& j : jobs)
                    if (paths[j.index] == paths[i]) errors[i] = errors[j.index];
        }
    return result;
}

void Texture::setScale(float pixelsPerPoint) {
    FW_ASSERT(pixelsPerPoint > 0.f, "a texture's scale is positive");
    m_scale = pixelsPerPoint;
}

Texture* TextureCache::addImage(const std::string& path) {
    std::string error;
    Texture* t = loadImage(path, error);
    if (!t) {
        if (error == "not found")
            warn("image not found: %s", path.c_str());
        else
            warn("cannot load image %s: %s", path.c_str(), error.c_str());
    }
    return t;
}

Texture* TextureCache::get(const std::string& path) const {
    auto it = m_textures.find(path);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeAll() {
    dropWarming();
    std::map<std::string, Texture*> old;
    old.swap(m_textures);
    m_pixelsHeld = 0;
    for (auto& entry : old) entry.second->release();
}

void setTextureKeyPart(int index, uint32_t value) {
    FW_ASSERT(index >= 0 && index < 4, "texture key part index must be 0 to 3");
    g_key[index] = value;
}

uint32_t getTextureKeyPart(int index) {
    FW_ASSERT(index >= 0 && index < 4, "texture key part index must be 0 to 3");
    return g_key[index];
}

}  // namespace fw
