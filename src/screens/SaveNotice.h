// The start screen's notice that this run's progress cannot be saved: the store's own words (what went
// wrong and where the file is) in a few lines of plain text across the top of the screen. It is there
// only while the store is in no-save mode, and is a node of its own beside the screen's menus.
#pragma once

#include <string>
#include <vector>

#include "fw/Node.h"

class SaveNotice : public fw::Node {
public:
    static constexpr int kTag = 9100;
    static constexpr size_t kLineChars = 64;  // 64 characters of 7 points, with the backing, fit 480

    // Null when progress is being saved (nothing to tell).
    static SaveNotice* createIfNeeded();
    // The text in lines of at most `width` characters, broken at spaces (a longer word, such as a path,
    // after a '/' where it can, else anywhere).
    static std::vector<std::string> wrap(const std::string& text, size_t width);
};
