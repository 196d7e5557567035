// Screenshots: pictures of the CPU rasteriser (fw/render/Picture.h) written as PNG files.
#pragma once

#include <string>

#include "fw/render/Picture.h"

namespace fw::automation {

// Writes the picture as an opaque PNG (alpha dropped, as a screen shows it). False with one log line.
bool writePng(const render::Image& image, const std::string& path);

}  // namespace fw::automation
