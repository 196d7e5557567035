/*
 * Builds the lines of the save warning when the store has saving disabled. createIfNeeded puts the
 * store's problem text and a fixed sentence through wrap, then stacks one text sprite per line
 * downwards from the top. wrap depends on nothing but its arguments.
 */
#include "screens/SaveNotice.h"

#include <cctype>
#include <new>

#include "fw/Store.h"
#include "fw/TextSprite.h"

namespace {

constexpr float kTopLine = 786;  // design points: the centre of the first line, near the top edge
constexpr float kLinePitch = 19;
constexpr float kCentreX = 240;

// Where a word that is too long for the line is cut: after its last '/' that fits, else at the width.
size_t cutPoint(const std::string& word, size_t width) {
    // The search covers only the first width characters. With width 10, "/home/user/x" is cut
    // after the slash at index 5, giving "/home/" and "user/x". A slash at index 0 does not count,
    // as it would leave "/" alone on a line.
    size_t slash = word.rfind('/', width - 1);
    return slash != std::string::npos && slash > 0 ? slash + 1 : width;
}

}  // namespace

std::vector<std::string> SaveNotice::wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (word.empty()) continue;
        while (!word.empty()) {
            // Room allows for the joining space: with width 10, a line of 4 leaves 5 and a line of
            // 9 leaves 0.
            const size_t room = line.empty() ? width : (line.size() + 1 < width ? width - line.size() - 1 : 0);
            if (word.size() <= room) {
                line += (line.empty() ? "" : " ") + word;
                word.clear();
            } else if (!line.empty() && word.size() <= width) {
                // The word is kept, and the next pass places it on the empty line.
                lines.push_back(line);
                line.clear();
            } else {
                if (!line.empty()) {
                    lines.push_back(line);
                    line.clear();
                }
                size_t cut = cutPoint(word, width);
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

SaveNotice* SaveNotice::createIfNeeded() {
    const fw::Store& store = fw::Store::instance();
    if (!store.savingDisabled()) return nullptr;
    SaveNotice* notice = new (std::nothrow) SaveNotice();
    if (!notice || !notice->init()) {
        delete notice;
        return nullptr;
    }
    notice->autorelease();
    notice->setTag(kTag);
    std::string text = store.saveProblem();
    // toupper needs a non-negative value, hence the cast.
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    float y = kTopLine;
    for (const std::string& line : wrap(text + ". This run is played without saving.", kLineChars)) {
        if (fw::TextSprite* s = fw::TextSprite::create(line)) {
            s->setPosition(fw::Vec2(kCentreX, y));
            notice->addChild(s);
        }
        y -= kLinePitch;
    }
    return notice;
}
