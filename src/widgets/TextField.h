// A line of text the player types, over the screen that asks for it: a shade that keeps the touches from
// the screen beneath, the question, the text so far on a light plank with a caret, and what the keys do.
//
// While it is open it has the keys to itself (fw::TextReceiver): a typed character is added while the
// text is shorter than its limit (only the printable characters the game's lettering has: others are
// dropped), Backspace takes the last one back, Return (the pad's A) hands the text over, Escape (the
// Back key, the pad's B) or a tap beside the plank cancels. Either way the field goes first, then its
// owner hears of it (and clicks as its buttons do).
#pragma once

#include <functional>
#include <string>

#include "fw/Layer.h"
#include "fw/Touch.h"

class GlyphText;

class TextField : public fw::Layer, public fw::TextReceiver {
public:
    static constexpr int kDepth = 400000;  // over everything of the screen that opens it
    static constexpr int kTag = 4040;
    static constexpr float kPlankY = 420.f;

    using Accepted = std::function<void(const std::string&)>;
    // Opens a field on `parent` holding `text` (cut to `maxChars`); null when its pictures are missing.
    static TextField* open(fw::Node* parent, const std::string& question, const std::string& text, size_t maxChars,
                           Accepted accepted, std::function<void()> cancelled = {});
    // Whether the platform delivers typed text at all (a field is worth opening).
    static bool available();
    // The open field on the running scene, or null.
    static TextField* shown();

    const std::string& text() const { return m_text; }
    void onText(const std::string& typed) override;
    void onTextKey(fw::Key key) override;
    void onEnter() override;
    void onExit() override;

protected:
    TextField() = default;
    bool build(const std::string& question);
    void refresh();
    void close(bool accept);

    std::string m_text;
    size_t m_maxChars = 0;
    Accepted m_accepted;
    std::function<void()> m_cancelled;
    GlyphText* m_line = nullptr;   // child: the text and the caret
    GlyphText* m_count = nullptr;  // child: how many of how many
    bool m_closing = false;
};
