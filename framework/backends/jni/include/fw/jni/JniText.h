// The clipboard and the soft keyboard through the host: static methods of a Java class of the host
// application (on a phone the system clipboard and the input method):
//
//     static void   copyText(String text)        the game copies a text
//     static String clipboardText()              what the clipboard holds, null for nothing
//     static void   showKeyboard(boolean shown)  a text field opened (true) or closed (false)
//
// The calls come from the drawing thread, in the middle of a frame, so the host answers at once: it
// posts the copy and the keyboard to its UI thread and returns, and answers clipboardText() from what
// it keeps of the clipboard (what it last saw there, or what the game copied since). Typed text comes back
// the other way, queued like touches (the renderer's nativeTypeText).
//
// As with the sound class (JniAudio.h), the class and its methods are looked up on the first call: a
// missing class gives one log line and the game has no clipboard and no keyboard from then on; a missing
// method one log line, and that call is skipped.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fw/Clipboard.h"

namespace fw::jni {

class HostClass;

class JniText : public Clipboard {
public:
    // `className`: the host's text class, slash name ("com/example/GameText").
    explicit JniText(std::string className);
    ~JniText() override;
    JniText(const JniText&) = delete;
    JniText& operator=(const JniText&) = delete;

    // False when the host has no such class or method (nothing was copied).
    bool setText(const std::string& text) override;
    std::optional<std::string> text() override;
    // Tells the host that a text field opened or closed, so it shows or hides its keyboard.
    void showKeyboard(bool shown);

private:
    enum Method { kCopy, kRead, kKeyboard, kMethods };

    std::unique_ptr<HostClass> m_host;
};

}  // namespace fw::jni
