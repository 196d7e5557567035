// Plain text drawn from the built-in glyphs (NoticeFont.h) into a texture of its own.
#include "fw/TextSprite.h"

#include <algorithm>
#include <new>

#include "NoticeFont.h"
#include "fw/Log.h"
#include "fw/Texture.h"

namespace fw {

namespace {

// Paints a line of text as RGBA pixels, light glyphs on a translucent dark box, and wraps them in
// a sprite. The pixels pass through a texture and a sprite frame, and a failure at any of these
// steps ends in one warning and a null result.
constexpr uint8_t kBacking[4] = {20, 16, 40, 190};
constexpr uint8_t kInk[4] = {255, 244, 200, 255};

// A character outside the font's range is drawn as '?', which keeps the table index within bounds.
const uint8_t* glyphOf(char c) {
    if (c < notice_font::kFirst || c > notice_font::kLast) c = '?';
    return notice_font::kGlyphs[c - notice_font::kFirst];
}

}  // namespace

// Each byte takes one cell and nothing wraps; an empty text gives a box of padding alone.
std::vector<uint8_t> TextSprite::drawLine(const std::string& text, int& width, int& height) {
    const int chars = int(text.size());
    width = chars * kCharWidth + 2 * kPadding;
    height = kCharHeight + 2 * kPadding;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(kBacking, kBacking + 4, rgba.begin() + long(i));
    for (int k = 0; k < chars; ++k) {
        const uint8_t* rows = glyphOf(text[size_t(k)]);
        for (int y = 0; y < kCharHeight; ++y)
            for (int x = 0; x < kCharWidth; ++x) {
                // The highest of the kCharWidth bits is the leftmost pixel: x = 0 tests bit
                // kCharWidth - 1.
                if (!(rows[y] & (1 << (kCharWidth - 1 - x)))) continue;
                const size_t at = (size_t(y + kPadding) * size_t(width) + size_t(kPadding + k * kCharWidth + x)) * 4;
                std::copy(kInk, kInk + 4, rgba.begin() + long(at));
            }
    }
    return rgba;
}

TextSprite* TextSprite::create(const std::string& text) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = drawLine(text, w, h);
    Texture* texture = Texture::createFromPixels(w, h, std::move(rgba), "text:" + text);
    SpriteFrame* frame = texture ? SpriteFrame::createWithTexture(texture, "text:" + text) : nullptr;
    TextSprite* s = frame ? new (std::nothrow) TextSprite() : nullptr;
    if (s && s->initWithSpriteFrame(frame)) {
        s->m_text = text;
        // Only a fully initialised sprite is handed to the autorelease pool, so the delete below
        // never meets one the pool also holds.
        s->autorelease();
        return s;
    }
    delete s;
    warn("cannot make the text '%s': out of memory", text.c_str());
    return nullptr;
}

}  // namespace fw
