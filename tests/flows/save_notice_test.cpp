// The start screen tells the player when progress cannot be saved, with the store's own words (what went
// wrong and where the file is), and says nothing when saving works.
#include <filesystem>

#include "flows/FlowSupport.h"
#include "fw/TextSprite.h"
#include "screens/SaveNotice.h"
#include "screens/StartLayer.h"

namespace {

using flowtest::FlowTest;
using SaveNoticeFlow = FlowTest;

// Joins the notice's text lines, each ended by a newline. A null screen or a missing notice gives
// an empty string, so the searches for words in it fail instead of crashing.
std::string noticeText(const fw::Node* screen) {
    const fw::Node* notice = screen ? screen->getChildByTag(SaveNotice::kTag) : nullptr;
    if (!notice) return {};
    std::string text;
    for (const fw::Node* line : notice->getChildren())
        if (const auto* t = dynamic_cast<const fw::TextSprite*>(line)) text += t->text() + "\n";
    return text;
}

}  // namespace

TEST_F(SaveNoticeFlow, AStoreThatCannotBeReadIsNamedOnTheStartScreen) {
    const std::string folder = fw::platform().storeMedium->describe();  // the store file's path
    const std::filesystem::path file(folder);
    // Makes the store file's own path a folder with a child in it, so the load that follows finds
    // no file to read. This has to come before the launch, which builds the start screen.
    std::filesystem::create_directories(file / "in-the-way");
    store().load();
    ASSERT_TRUE(store().savingDisabled());
    launch();
    const std::string text = noticeText(screenNode());
    EXPECT_NE(text.find("Progress cannot be saved"), std::string::npos) << text;
    // The path is there whole, however it was broken over the lines.
    std::string joined;
    // A break inside the path drops no character, so removing the newlines restores it.
    for (char c : text) joined += c == '\n' ? "" : std::string(1, c);
    EXPECT_NE(joined.find(folder), std::string::npos) << text;
    std::string spaced;
    // A break between words replaces their space, so here each newline becomes a space again.
    for (char c : text) spaced += c == '\n' ? ' ' : c;
    EXPECT_NE(spaced.find("it is a folder"), std::string::npos) << text;
    for (const fw::Node* line : screenNode()->getChildByTag(SaveNotice::kTag)->getChildren())
        EXPECT_LE(line->getContentSize().width, 480.f);
    // The folder has a child, so a plain remove would refuse it.
    std::filesystem::remove_all(file);
}

TEST_F(SaveNoticeFlow, NothingIsShownWhileProgressIsSaved) {
    launch();
    ASSERT_TRUE(screenNode());
    EXPECT_EQ(screenNode()->getChildByTag(SaveNotice::kTag), nullptr);
}

TEST(SaveNoticeLines, WrapsAtSpacesAndBreaksLongPathsAfterASlash) {
    // In the path row the 31-character path exceeds 16, so it starts its own line although "see
    // /home/user/" would fit in 15. Adding ".local/" to "/home/user/" would make 18, hence the
    // break, while the tail "q.store" still takes "now" for 11.
    const struct {
        const char* text;
        size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"two words", 5, {"two", "words"}},
        {"a  b", 10, {"a b"}},
        {"see /home/user/.local/share/q.store now", 16, {"see", "/home/user/", ".local/share/", "q.store now"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto lines = SaveNotice::wrap(c.text, c.width);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& l : lines) EXPECT_LE(l.size(), c.width);
    }
}

TEST(TextSprites, DrawTheTextInItsOwnFont) {
    int w = 0, h = 0;
    const std::vector<uint8_t> blank = fw::TextSprite::drawLine("  ", w, h);
    EXPECT_EQ(w, 2 * fw::TextSprite::kCharWidth + 2 * fw::TextSprite::kPadding);
    EXPECT_EQ(h, fw::TextSprite::kCharHeight + 2 * fw::TextSprite::kPadding);
    // As long as the blank text, so the buffers can differ only in their pixels.
    const std::vector<uint8_t> ink = fw::TextSprite::drawLine("A/", w, h);
    EXPECT_NE(ink, blank);  // the glyphs leave ink on the backing
    // Outside printable ASCII: drawn as '?'.
    int w2 = 0, h2 = 0;
    // One two-byte UTF-8 letter gives two question marks, one for each byte.
    EXPECT_EQ(fw::TextSprite::drawLine("\xc3\xa4", w2, h2), fw::TextSprite::drawLine("??", w, h));
}
