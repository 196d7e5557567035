// A line of text in the game's own lettering, for what only the running game knows (a level's name, a
// share code, what a check found): one sprite a character from the player's levels sheet, for the
// printable ASCII codes NN: glyph_NN.png white over a dark outline (a tint colours it) for the game's blue,
// glyphd_NN.png navy for a light plank. Characters
// outside printable ASCII show as '?'; a line wider than its limit is cut with "..." at the end. The state
// dump names it by its text ("text:..." as its image).
#pragma once

#include <string>
#include <vector>

#include "fw/Node.h"

namespace ui {
// Loads the player's levels sheet once (its screens and the page on theme selection call it); false with
// the sheet's log line when it is missing.
bool loadPlayerLevelsSheet();
}  // namespace ui

class GlyphText : public fw::Node {
public:
    // The glyphs' height in design points at scale 1.
    static constexpr float kLineHeight = 26.f;

    // A line no wider than maxWidth points (0: no limit), anchored at its centre. Null when memory runs out.
    enum class Style { Light, Dark };
    static GlyphText* create(const std::string& text, float maxWidth = 0.f, Style style = Style::Light);
    void setText(const std::string& text);
    // The width of a line at scale 1 (before any cut).
    static float measure(const std::string& text, Style style = Style::Light);
    // The text broken into lines no wider than `width` at scale 1: at spaces, and inside a word too long
    // for a line of its own.
    static std::vector<std::string> wrap(const std::string& text, float width, Style style = Style::Light);
    const std::string& text() const { return m_text; }
    // The text as it shows (cut to the width, odd characters as '?').
    const std::string& shown() const { return m_shown; }
    // Tints every glyph (white shows the glyphs as drawn).
    void setTint(const fw::Color4B& color);
    std::string imageName() const override { return "text:" + m_text; }

private:
    GlyphText() = default;
    void layOut();
    std::string m_text;
    std::string m_shown;
    float m_maxWidth = 0.f;
    Style m_style = Style::Light;
    fw::Color4B m_tint{255, 255, 255, 255};
};
