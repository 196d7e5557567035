// One line of plain text in the framework's own small font, for notices that must name what no picture
// can know in advance (a file's path): printable ASCII, 7 x 14 pixels a character at scale 1, light text
// on a dark translucent backing. Other characters show as '?'. The dump names it by its text
// ("text:..." as its image).
#pragma once

#include <string>

#include "fw/Sprite.h"

namespace fw {

class TextSprite : public Sprite {
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kCharHeight = 14;
    static constexpr int kPadding = 2;  // pixels of backing around the text

    // Null (with one log line) only when memory runs out.
    static TextSprite* create(const std::string& text);
    const std::string& text() const { return m_text; }
    std::string imageName() const override { return "text:" + m_text; }

    // The pixels of a line (RGBA, straight alpha), as create() draws them.
    static std::vector<uint8_t> drawLine(const std::string& text, int& width, int& height);

private:
    std::string m_text;
};

}  // namespace fw
