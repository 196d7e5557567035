// Where the platform delivers no typed text and has no clipboard, My levels asks nothing to be typed:
// Import says what is missing instead of opening a field, and choosing a level again renames nothing.
// Where it does, the field's hint names the keys the platform has.
#include <fstream>
#include <iterator>

#include "flows/FlowSupport.h"
#include "fw/Platform.h"
#include "fw/Sprite.h"
#include "screens/MyLevelsLayer.h"
#include "widgets/GlyphText.h"
#include "widgets/TextField.h"

namespace {

using flowtest::FlowTest;

class NoTypedText : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        m_saved = fw::platform();
        fw::Platform noTyping = m_saved;
        noTyping.typesText = false;
        noTyping.clipboard = nullptr;
        fw::setPlatform(noTyping);
    }
    void TearDown() override {
        fw::setPlatform(m_saved);
        FlowTest::TearDown();
    }
    fw::Platform m_saved;
};

TEST_F(NoTypedText, ImportSaysWhatIsMissingAndOpensNoField) {
    launch();
    show(MyLevelsLayer::scene());
    auto* list = screenAs<MyLevelsLayer>();
    ASSERT_TRUE(list);
    EXPECT_FALSE(TextField::available());
    list->importLevel(nullptr);
    frames(1);
    EXPECT_EQ(TextField::shown(), nullptr);
    EXPECT_EQ(director().touchDispatcher().textReceiver(), nullptr);
    const std::vector<std::string> lines = list->messageLines();
    std::string said;
    for (const std::string& line : lines) said += (said.empty() ? "" : " ") + line;
    EXPECT_EQ(said, "This device gives the game neither a clipboard nor typing to import from.");
}

// The hint under the field says what closes it with the keys of the platform: Return and Escape on the
// desktop and the page; a phone has neither, but its keyboard's Done and its Back key. The hint fits its
// line, uncut.
TEST_F(FlowTest, TheFieldsHintNamesTheKeysThePlatformHas) {
    const struct {
        const char* platform;
        bool phone;
    } cases[] = {{"sdl2", false}, {"web", false}, {"android", true}};
    // The glyphs at the sizes the game's sheet gives them, so a hint too long for its line is cut here too.
    const std::string sheetPath = QV_RESOURCES "/bubblemylevels.plist";
    fw::SpriteFrameCache::Sheet sheet;
    std::string error;
    std::ifstream in(sheetPath, std::ios::binary);
    const std::string sheetText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(fw::SpriteFrameCache::parseSheet(sheetText, sheetPath, sheet, error)) << error;
    for (const auto& f : sheet.frames)
        if (f.name.rfind("glyph_", 0) == 0)
            gametest::addBlankFrame(f.name, f.originalSize.width / sheet.scale, f.originalSize.height / sheet.scale);
    gametest::addBlankFrame("ml_row.png", 420, 70);  // the plank
    launch();
    show(MyLevelsLayer::scene());
    const std::string saved = fw::platform().name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        fw::platform().name = c.platform;
        TextField* field = TextField::open(screenNode(), "A name:", "", 10, [](const std::string&) {});
        ASSERT_TRUE(field);
        const GlyphText* hint = nullptr;
        for (fw::Node* child : field->getChildren()) {
            auto* text = dynamic_cast<GlyphText*>(child);
            if (text && text->text().find("cancel") != std::string::npos) hint = text;
        }
        ASSERT_TRUE(hint);
        const std::string said = hint->text();
        EXPECT_EQ(hint->shown(), said) << "cut to its line";
        EXPECT_EQ(said.find("Return") != std::string::npos, !c.phone) << said;
        EXPECT_EQ(said.find("Escape") != std::string::npos, !c.phone) << said;
        EXPECT_EQ(said.find("Done") != std::string::npos && said.find("Back") != std::string::npos, c.phone) << said;
        field->removeFromParentAndCleanup(true);
    }
    fw::platform().name = saved;
}

}  // namespace
