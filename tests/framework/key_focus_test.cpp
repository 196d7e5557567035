// The key focus over plain menus, as any new screen or panel gets it: what can be focused (what a tap
// could reach), where an arrow and Tab go, the default item, the return after an overlay, the press,
// the ring's showing and hiding, and a key handler that keeps the keys to itself.
#include <map>
#include <string>
#include <vector>

#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;
using Type = InputEvent::Type;

namespace {

class KeyFocusTest : public FwTest {
protected:
    void SetUp() override {
        FwTest::SetUp();
        scene = runEmptyScene();
        // Three buttons in a row and one beneath the middle one:   a  b  c
        //                                                              d
        a = button(scene, "a", Vec2(100, 500));
        b = button(scene, "b", Vec2(240, 500));
        c = button(scene, "c", Vec2(380, 500));
        d = button(scene, "d", Vec2(240, 300));
        runFrames(1);
    }
    MenuItem* button(Node* parent, const std::string& name, Vec2 at, bool action = true, Size size = Size(80, 40)) {
        Node* picture = Node::create();
        picture->setContentSize(size);
        MenuItem* item =
            action ? MenuItem::create(picture, nullptr, nullptr, [this, name](Ref*) { pressed.push_back(name); })
                   : MenuItem::create(picture, nullptr);
        Menu* menu = Menu::create(item);
        menu->setPosition(at);
        parent->addChild(menu);
        names[item] = name;
        return item;
    }
    static void key(Key k) {
        InputEvent e;
        e.type = Type::KeyDown;
        e.key = k;
        eventQueue().push(e);
        runFrames(1);
        e.type = Type::KeyUp;
        eventQueue().push(e);
        runFrames(1);
    }
    std::string focused() const {
        auto it = names.find(director().keyFocus().focused());
        return it == names.end() ? "-" : it->second;
    }
    std::string after(std::initializer_list<Key> keys) {
        for (Key k : keys) key(k);
        return focused();
    }
    Scene* scene = nullptr;
    MenuItem *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    std::vector<std::string> pressed;
    std::map<const MenuItem*, std::string> names;
};

TEST_F(KeyFocusTest, ArrowsGoToTheNearestButtonThatWayAndTabStepsInReadingOrder) {
    EXPECT_EQ(focused(), "a") << "no default: the first in reading order";
    EXPECT_EQ(after({Key::Right}), "b");
    EXPECT_EQ(after({Key::Down}), "d");
    EXPECT_EQ(after({Key::Down}), "d") << "nothing further down: the focus stays";
    EXPECT_EQ(after({Key::Right}), "c") << "to the right of d lies only c";
    EXPECT_EQ(after({Key::Tab}), "d");
    EXPECT_EQ(after({Key::Tab}), "a") << "Tab wraps";
    InputEvent shift;
    shift.type = Type::KeyDown;
    shift.key = Key::Shift;
    eventQueue().push(shift);
    EXPECT_EQ(after({Key::Tab}), "d") << "Shift+Tab steps back";
}

TEST_F(KeyFocusTest, ReturnAndSpacePressTheFocusedButtonAsATap) {
    key(Key::Return);
    key(Key::Right);
    key(Key::Space);
    EXPECT_EQ(pressed, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(b->isSelected()) << "released again after the press";
}

TEST_F(KeyFocusTest, TheRingShowsAfterAKeyAndHidesOnATouch) {
    DrawList list;
    director().drawScene(list);
    EXPECT_FALSE(director().keyFocus().ringShown());
    const size_t plain = list.size();
    key(Key::Tab);
    EXPECT_TRUE(director().keyFocus().ringShown());
    list.clear();
    director().drawScene(list);
    EXPECT_GT(list.size(), plain) << "the ring's quads";
    down(10, 10);
    up(10, 10);
    runFrames(1);
    EXPECT_FALSE(director().keyFocus().ringShown());
    InputEvent stick;
    stick.type = Type::Stick;
    stick.point = Vec2(0, -1);
    eventQueue().push(stick);
    runFrames(1);
    EXPECT_TRUE(director().keyFocus().ringShown()) << "the pad's stick counts as the keys";
    EXPECT_EQ(focused(), "d") << "the stick pushed down moves the focus once";
    down(10, 10);
    up(10, 10);
    runFrames(1);
    InputEvent back;
    back.type = Type::Back;
    eventQueue().push(back);
    runFrames(1);
    EXPECT_TRUE(director().keyFocus().ringShown()) << "Escape or a remote's Back counts as the keys";
}

// A button over the screen's edge keeps its ring's glow on the screen: the ring is pulled in.
TEST_F(KeyFocusTest, TheRingStaysOnTheScreenAtItsEdge) {
    const struct {
        Vec2 at;
        const char* where;
    } cases[] = {{{470, 500}, "right"}, {{10, 500}, "left"}, {{240, 795}, "top"}, {{240, 5}, "bottom"}};
    const FocusRingStyle style;
    for (const auto& c : cases) {
        MenuItem* edge = button(scene, c.where, c.at);
        edge->setDefaultFocus(true);
        runFrames(1);
        key(Key::Shift);  // the keys in use, the focus unmoved
        ASSERT_EQ(focused(), c.where);
        DrawList list;
        director().drawScene(list);
        int glow = 0;
        for (const DrawCommand& q : list.commands()) {
            if (q.texture || q.color.r != style.glow.r || q.color.g != style.glow.g || q.color.b != style.glow.b)
                continue;
            ++glow;
            for (const Vec2& p : q.corners) {
                EXPECT_GE(p.x, 0.f) << c.where;
                EXPECT_LE(p.x, 480.f) << c.where;
                EXPECT_GE(p.y, 0.f) << c.where;
                EXPECT_LE(p.y, 800.f) << c.where;
            }
        }
        EXPECT_EQ(glow, 4) << c.where << ": the glow's four sides";
        edge->getParent()->removeFromParentAndCleanup(true);
        runFrames(1);
    }
}

// An item kept from the keys is passed over by the arrows, Tab and the first focus, but still tapped.
TEST_F(KeyFocusTest, AnItemKeptFromTheKeysIsPassedOver) {
    a->setKeyFocusable(false);
    b->setKeyFocusable(false);
    runFrames(1);
    EXPECT_EQ(focused(), "c") << "the first in reading order the keys may take";
    EXPECT_EQ(after({Key::Left}), "d") << "past b and a: the only one to the left the keys may take";
    EXPECT_EQ(after({Key::Tab}), "c");
    EXPECT_EQ(after({Key::Tab}), "d");
    down(100, 500);
    up(100, 500);
    runFrames(1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"a"}));
}

// An arrow goes straight on to what lies within the band the focused item sweeps that way, before a
// nearer item off to the side: under a wide bar, Down reaches a button beneath its right end.
TEST_F(KeyFocusTest, AnArrowFollowsTheBandOfAWideItem) {
    MenuItem* wide = button(scene, "wide", Vec2(240, 700), true, Size(300, 30));
    button(scene, "under", Vec2(360, 620), true, Size(60, 30));
    runFrames(1);
    key(Key::Up);
    key(Key::Up);
    ASSERT_EQ(director().keyFocus().focused(), wide);
    EXPECT_EQ(after({Key::Down}), "under") << "within the bar's band, though b lies nearer its centre's line";
}

// An overlay with a blocker over the whole screen takes the focus to its default button and covers the
// buttons beneath; when it goes, the focus returns to where it was.
TEST_F(KeyFocusTest, AnOverlayTakesTheFocusAndGivesItBack) {
    key(Key::Right);
    ASSERT_EQ(focused(), "b");
    Layer* overlay = Layer::create();
    button(overlay, "blocker", Vec2(240, 400), false, Size(480, 800));
    button(overlay, "no", Vec2(160, 400));
    MenuItem* yes = button(overlay, "yes", Vec2(320, 400));
    yes->setDefaultFocus(true);
    scene->addChild(overlay);
    runFrames(1);
    EXPECT_EQ(focused(), "yes");
    EXPECT_EQ(director().keyFocus().focusable().size(), 2u) << "the blocker and what it covers are not focusable";
    EXPECT_EQ(after({Key::Left}), "no");
    EXPECT_EQ(after({Key::Up}), "no") << "the covered buttons are out of reach";
    overlay->removeFromParent();
    runFrames(1);
    EXPECT_EQ(focused(), "b");
}

// A key handler that takes Return has the keys to itself: nothing is focused, nothing pressed.
TEST_F(KeyFocusTest, AHandlerThatTakesReturnKeepsTheKeys) {
    struct Player : Layer {
        int keys = 0;
        void onKeyDown(Key) override { ++keys; }
        bool takesKey(Key) const override { return true; }
    };
    Player* player = new Player();
    player->init();
    player->autorelease();
    player->setKeyboardEnabled(true);
    scene->addChild(player);
    runFrames(1);
    EXPECT_EQ(focused(), "-");
    key(Key::Return);
    EXPECT_EQ(player->keys, 1);
    EXPECT_TRUE(pressed.empty());
    EXPECT_FALSE(director().keyFocus().ringShown());
}

// Pad buttons stand for keys: the D-pad moves, A presses, B is the Back key.
TEST_F(KeyFocusTest, PadButtonsAreTheKeys) {
    struct BackCounter : Layer {
        int backs = 0;
        void onBackKey() override { ++backs; }
    };
    BackCounter* backs = new BackCounter();
    backs->init();
    backs->autorelease();
    backs->setKeypadEnabled(true);
    scene->addChild(backs);
    for (PadButton button : {PadButton::Right, PadButton::A, PadButton::B}) {
        InputEvent e;
        e.type = Type::ButtonDown;
        e.button = button;
        eventQueue().push(e);
        runFrames(1);
        e.type = Type::ButtonUp;
        eventQueue().push(e);
        runFrames(1);
    }
    EXPECT_EQ(pressed, std::vector<std::string>{"b"});
    EXPECT_EQ(backs->backs, 1);
}

}  // namespace

namespace {

// An item that uses Left and Right itself while focused, as a slider does.
class Slider : public MenuItem {
public:
    static Slider* make() {
        Slider* s = new Slider();
        Node* picture = Node::create();
        picture->setContentSize(Size(200, 40));
        s->initWith(picture, nullptr, [](Ref*) {});
        s->autorelease();
        return s;
    }
    bool onFocusedKey(Key key) override {
        if (key != Key::Left && key != Key::Right) return false;
        value += key == Key::Right ? 10 : -10;
        return true;
    }
    int value = 50;
};

}  // namespace

TEST_F(KeyFocusTest, AFocusedItemMayTakeKeysItself) {
    Slider* slider = Slider::make();
    Menu* menu = Menu::create(slider);
    menu->setPosition(240, 700);
    scene->addChild(menu);
    runFrames(1);
    ASSERT_EQ(director().keyFocus().focused(), a) << "the slider is not the default";
    key(Key::Up);
    ASSERT_EQ(director().keyFocus().focused(), slider);
    key(Key::Right);
    key(Key::Right);
    key(Key::Left);
    EXPECT_EQ(slider->value, 60);
    EXPECT_EQ(director().keyFocus().focused(), slider) << "Left and Right stayed with the slider";
    for (float x : {1.f, 0.f, -1.f, 0.f, -1.f, 0.f}) {  // the pad's stick pushed and let go
        InputEvent stick;
        stick.type = Type::Stick;
        stick.point = Vec2(x, 0);
        eventQueue().push(stick);
        runFrames(1);
    }
    EXPECT_EQ(slider->value, 50) << "the stick pushed sideways steps the slider as the arrows do";
    EXPECT_EQ(director().keyFocus().focused(), slider);
    key(Key::Down);
    EXPECT_NE(director().keyFocus().focused(), slider) << "Down still moves on";
}
