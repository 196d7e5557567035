/*
 * Lays a string out as a row of glyph sprites, and measures and wraps text by the same glyph
 * widths. Text goes through printable() first, so each character left is one byte and a cut
 * between bytes never splits one. create() and setText() both end in layOut(), which rebuilds the
 * row from the stored text, limit, style and tint. The glyph frames must be in the frame cache by
 * then; a character without one takes no width and draws nothing.
 */
#include "widgets/GlyphText.h"

#include <cstdio>
#include <new>
#include <vector>

#include "fw/Sprite.h"

namespace ui {

bool loadPlayerLevelsSheet() {
    fw::SpriteFrameCache& cache = fw::SpriteFrameCache::instance();
    // One frame of the sheet stands for all of it: if it is cached, the sheet is not loaded again.
    if (cache.getSpriteFrame("ml_page.png")) return true;
    return cache.addSpriteFramesWithFile("bubblemylevels.plist");
}

}  // namespace ui

namespace {

using Style = GlyphText::Style;

fw::SpriteFrame* glyphFrame(char ch, Style style) {
    char name[24];
    const int code = int(static_cast<unsigned char>(ch));
    if (style == Style::Dark)
        std::snprintf(name, sizeof name, "glyphd_%d.png", code);
    else
        std::snprintf(name, sizeof name, "glyph_%d.png", code);
    return fw::SpriteFrameCache::instance().getSpriteFrame(name);
}

float widthOf(const std::string& text, Style style) {
    float w = 0.f;
    for (char ch : text)
        if (fw::SpriteFrame* frame = glyphFrame(ch, style)) w += frame->originalSize().width;
    return w;
}

// Printable ASCII as it is, anything else (a byte of a longer UTF-8 character included) as '?'.
std::string printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch >= 32 && ch < 127) {
            out += char(ch);
        } else if (ch >= 0x80) {
            // One '?' stands for the whole character: for the bytes C3 A9 the first adds it and
            // the loop below skips the second, which has the continuation pattern 10xxxxxx.
            out += '?';
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
        } else {
            out += '?';
        }
    }
    return out;
}

}  // namespace

GlyphText* GlyphText::create(const std::string& text, float maxWidth, Style style) {
    GlyphText* node = new (std::nothrow) GlyphText();
    if (!node || !node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    // The limit and the style must be set before setText(), which lays the glyphs out with them.
    node->m_maxWidth = maxWidth;
    node->m_style = style;
    node->setAnchorPoint(fw::Vec2(0.5f, 0.5f));
    node->setText(text);
    return node;
}

float GlyphText::measure(const std::string& text, Style style) { return widthOf(printable(text), style); }

std::vector<std::string> GlyphText::wrap(const std::string& text, float width, Style style) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    const std::string shown = printable(text);
    while (i < shown.size()) {
        size_t end = shown.find(' ', i);
        if (end == std::string::npos) end = shown.size();
        std::string word = shown.substr(i, end - i);
        // Steps past the space. After the last word this lies beyond the end of the text, which
        // ends the loop.
        i = end + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (widthOf(joined, style) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than a line goes over as many lines as it needs.
        while (widthOf(word, style) > width) {
            // Takes at least one character even if it is wider than the line, so the word shrinks
            // on each pass and the loop ends.
            size_t n = 1;
            while (n < word.size() && widthOf(word.substr(0, n + 1), style) <= width) ++n;
            lines.push_back(word.substr(0, n));
            word.erase(0, n);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void GlyphText::setText(const std::string& text) {
    m_text = text;
    layOut();
}

void GlyphText::setTint(const fw::Color4B& color) {
    // Kept as well as applied, because layOut() makes new glyphs that need the same colour.
    m_tint = color;
    for (fw::Node* child : getChildren()) child->setColor(color);
}

void GlyphText::layOut() {
    removeAllChildren();
    m_shown = printable(m_text);
    if (m_maxWidth > 0.f && widthOf(m_shown, m_style) > m_maxWidth) {
        // The dots count towards the limit: with a limit of 100 and dots 12 wide, the text is
        // shortened until it fits in 88.
        const float room = m_maxWidth - widthOf("...", m_style);
        while (!m_shown.empty() && widthOf(m_shown, m_style) > room) m_shown.pop_back();
        m_shown += "...";
    }
    float x = 0.f;
    for (char ch : m_shown) {
        fw::SpriteFrame* frame = glyphFrame(ch, m_style);
        if (!frame) continue;
        fw::Sprite* glyph = fw::Sprite::createWithSpriteFrame(frame);
        if (!glyph) continue;
        glyph->setAnchorPoint(fw::Vec2(0, 0));
        glyph->setPosition(x, 0);
        glyph->setColor(m_tint);
        addChild(glyph);
        x += frame->originalSize().width;
    }
    setContentSize(fw::Size(x, kLineHeight));
}
