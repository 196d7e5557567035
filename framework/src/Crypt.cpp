// XTEA in counter mode for encrypted texture files (see Crypt.h).
#include "Crypt.h"

#include <cstring>

namespace fw::crypt {

// Turns texture bytes into an enciphered file image and back. encryptTexture and decryptTexture
// deal with the 12-byte header and copy the payload, then hand the copy to applyKeyStream, which
// gets eight stream bytes at a time from xteaEncryptBlock. No state survives a call, and the
// caller's input bytes stay unchanged.
void xteaEncryptBlock(uint32_t v[2], const uint32_t key[4]) {
    uint32_t v0 = v[0], v1 = v[1], sum = 0;
    const uint32_t delta = 0x9E3779B9u;
    for (int i = 0; i < 32; ++i) {
        // The key word depends on sum before delta is added here and after it below: the first
        // cycle uses key[0], then key[3].
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }
    v[0] = v0;
    v[1] = v1;
}

void applyKeyStream(uint8_t* data, size_t size, const uint32_t key[4]) {
    uint64_t counter = 0;
    for (size_t pos = 0; pos < size; pos += 8, ++counter) {
        uint32_t block[2] = {uint32_t(counter), uint32_t(counter >> 32)};
        xteaEncryptBlock(block, key);
        uint8_t stream[8];
        for (int w = 0; w < 2; ++w)
            for (int b = 0; b < 4; ++b) stream[w * 4 + b] = uint8_t(block[w] >> (8 * b));
        // The last block may be partial: 20 bytes take 8, 8 and 4.
        size_t n = size - pos < 8 ? size - pos : 8;
        for (size_t i = 0; i < n; ++i) data[pos + i] ^= stream[i];
    }
}

bool hasTextureHeader(const uint8_t* data, size_t size) {
    return size >= sizeof kTextureMagic && std::memcmp(data, kTextureMagic, sizeof kTextureMagic) == 0;
}

std::vector<uint8_t> encryptTexture(const uint8_t* plain, size_t size, const uint32_t key[4]) {
    std::vector<uint8_t> out(kTextureHeaderSize + size);
    std::memcpy(out.data(), kTextureMagic, sizeof kTextureMagic);
    uint32_t len = uint32_t(size);
    // A length of 300 is stored as 2C 01 00 00.
    for (int b = 0; b < 4; ++b) out[8 + b] = uint8_t(len >> (8 * b));
    if (size) std::memcpy(out.data() + kTextureHeaderSize, plain, size);
    applyKeyStream(out.data() + kTextureHeaderSize, size, key);
    return out;
}

bool decryptTexture(const uint8_t* data, size_t size, const uint32_t key[4], std::vector<uint8_t>& plain) {
    plain.clear();
    // The size test comes first so that bytes 8 to 11 can be read below.
    if (size < kTextureHeaderSize || !hasTextureHeader(data, size)) return false;
    uint32_t len = 0;
    for (int b = 0; b < 4; ++b) len |= uint32_t(data[8 + b]) << (8 * b);
    if (size_t(len) != size - kTextureHeaderSize) return false;
    plain.assign(data + kTextureHeaderSize, data + size);
    applyKeyStream(plain.data(), plain.size(), key);
    return true;
}

}  // namespace fw::crypt
