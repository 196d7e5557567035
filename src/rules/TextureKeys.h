// The two 128-bit keys for encrypted texture files, each in four 32-bit parts. The start screen (and the
// digit sprites of the score and level-button numbers) apply the first; the digit sprites of the result
// screens apply the second. A build may set its own values with the compile definitions
// QV_START_TEXTURE_KEY and QV_NUMBER_TEXTURE_KEY (four comma-separated 32-bit numbers each).
#pragma once

#include <cstdint>

#ifndef QV_START_TEXTURE_KEY
#define QV_START_TEXTURE_KEY 0x5a1c3e97u, 0x0b6d24f1u, 0xc83f7a52u, 0x1e9b06d4u
#endif
#ifndef QV_NUMBER_TEXTURE_KEY
#define QV_NUMBER_TEXTURE_KEY 0x2f84c61bu, 0x9d3a5e07u, 0x64b1f8c2u, 0xa70e3d59u
#endif

constexpr uint32_t kStartScreenTextureKey[4] = {QV_START_TEXTURE_KEY};
constexpr uint32_t kNumberTextureKey[4] = {QV_NUMBER_TEXTURE_KEY};
