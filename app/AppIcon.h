// The game's icon as the bytes of its PNG file (built from packaging/quorvantile.png).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> appIconPng();
