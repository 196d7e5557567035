// The cipher of encrypted texture files (private to the framework; tools and tests include it to make
// encrypted fixtures).
//
// File layout: the 8 bytes "QVTXENC1", the plain length as a 32-bit little-endian number, then the
// payload: the plain bytes XORed with an XTEA key stream in counter mode. Block n of the stream is the
// XTEA encryption (32 cycles) of the 64-bit counter n, split into two 32-bit words (low word first),
// written out little endian. Counter mode makes encryption and decryption the same operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fw::crypt {

constexpr char kTextureMagic[8] = {'Q', 'V', 'T', 'X', 'E', 'N', 'C', '1'};
constexpr size_t kTextureHeaderSize = 12;  // magic + plain length

// One XTEA block encryption in place.
void xteaEncryptBlock(uint32_t v[2], const uint32_t key[4]);
// XORs `size` bytes with the key stream, starting at stream offset 0.
void applyKeyStream(uint8_t* data, size_t size, const uint32_t key[4]);

// True when the bytes start with the encrypted-file header.
bool hasTextureHeader(const uint8_t* data, size_t size);
// Header + enciphered payload.
std::vector<uint8_t> encryptTexture(const uint8_t* plain, size_t size, const uint32_t key[4]);
// The plain bytes of an encrypted file; false when the header is absent or the payload is shorter or
// longer than the length it announces.
bool decryptTexture(const uint8_t* data, size_t size, const uint32_t key[4], std::vector<uint8_t>& plain);

}  // namespace fw::crypt
