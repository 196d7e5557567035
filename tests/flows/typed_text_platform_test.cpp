// Where the platform delivers no typed text and has no clipboard, My levels asks nothing to be typed:
// Import says what is missing instead of opening a field, and choosing a level again renames nothing.
#include "flows/FlowSupport.h"
#include "fw/Platform.h"
#include "screens/MyLevelsLayer.h"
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

}  // namespace
