// The system clipboard's text, where the platform has one: the desktop's, the browser's, and on the
// headless platform a clipboard of its own that scripts fill and the state dump shows.
#pragma once

#include <optional>
#include <string>

namespace fw {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False (with one log line) when the system refused the text.
    virtual bool setText(const std::string& text) = 0;
    // The text it holds; nullopt when it holds none.
    virtual std::optional<std::string> text() = 0;
};

// Through the platform's clipboard: false and nullopt when the platform has none.
bool hasClipboard();
bool copyToClipboard(const std::string& text);
std::optional<std::string> clipboardText();

}  // namespace fw
