// Menus: a tap activates, a cancel or a release off the item does not, dragging across items, the
// pressed picture, what a menu ignores, and menus that answer while the director is paused.
#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;

namespace {

// Drives a Menu with simulated touches and records which item callbacks run. The fixture puts a
// menu with two items, a and b, on an empty running scene, and each callback appends its item's
// name to a shared list and notes the sender. Tests press, move, release or cancel at world points
// and then compare that list, the selected state or the visible picture. Where a test reads the
// state between press and release, it runs a frame first.
class MenuTest : public FwTest {
protected:
    // The base set-up comes first because runEmptyScene belongs to the base fixture. The items
    // must exist before the tests touch them, but the menu may be filled before it joins the
    // scene.
    void SetUp() override {
        FwTest::SetUp();
        scene = runEmptyScene();
        menu = Menu::create();
        // The menu's position shifts its items: a at (0, 0) is centred on world (100, 100) and b
        // at (0, 100) on world (100, 200). The touch points in the tests are worked out from this.
        menu->setPosition(100, 100);
        a = makeItem("a", Vec2(0, 0));
        b = makeItem("b", Vec2(0, 100));
        scene->addChild(menu);
        // Beneath the menu: a layer that takes whatever the menu does not.
        under = Layer::create();
        scene->addChild(under, -1);
    }
    // Both pictures are 80 by 40, so an item covers the same area pressed or not. The callback
    // keeps its own copy of the name but reaches the fixture through this, so an item must not be
    // activated after its test has ended.
    MenuItem* makeItem(const std::string& name, Vec2 at) {
        Node* normal = Node::create();
        normal->setContentSize(Size(80, 40));
        Node* pressed = Node::create();
        pressed->setContentSize(Size(80, 40));
        MenuItem* item = MenuItem::create(normal, pressed, nullptr, [this, name](Ref* sender) {
            activations.push_back(name);
            lastSender = sender;
        });
        item->setPosition(at);
        menu->addItem(item);
        return item;
    }
    // These are plain pointers without a retain. The scene tree keeps the objects alive, so a test
    // that removes one must not use its pointer after the next frame.
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItem* a = nullptr;
    MenuItem* b = nullptr;
    Layer* under = nullptr;
    // Names in the order of activation; a second, unwanted activation would show as an extra
    // entry.
    std::vector<std::string> activations;
    Ref* lastSender = nullptr;
};

// The rectangle is in the menu's space: position (0, 0) less half of 80 by 40 gives the origin
// (-40, -20), without the menu's own (100, 100).
TEST_F(MenuTest, ItemsAreCentredOnTheirPositionWithThePictureSize) {
    EXPECT_EQ(a->getContentSize(), Size(80, 40));
    Rect r = a->rect();
    EXPECT_EQ(r.origin, Vec2(-40, -20));
    EXPECT_EQ(r.size, Size(80, 40));
    EXPECT_EQ(menu->getTouchPriority(), kMenuTouchPriority);
    EXPECT_TRUE(menu->isSwallowsTouches());
}

TEST_F(MenuTest, TapActivatesTheItemUnderTheFingerWithItselfAsSender) {
    struct Case {
        Vec2 point;
        const char* expected;  // null: nothing
    };
    // Item a covers x 60 to 140 and y 80 to 120 in the world, b the same x and y 180 to 220. The
    // corners (60, 80) and (140, 120) still count as inside, x 141 is just outside, and (100, 150)
    // falls in the gap between the items.
    const Case cases[] = {{{100, 100}, "a"},     {{60, 80}, "a"},       {{140, 120}, "a"}, {{100, 200}, "b"},
                          {{141, 100}, nullptr}, {{100, 150}, nullptr}, {{0, 0}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        // The list grows over the whole test, so it is emptied for each point.
        activations.clear();
        tap(c.point.x, c.point.y);
        if (c.expected) {
            EXPECT_EQ(activations, std::vector<std::string>{c.expected});
            EXPECT_EQ(lastSender, c.expected[0] == 'a' ? a : b);
        } else {
            EXPECT_TRUE(activations.empty());
        }
    }
}

TEST_F(MenuTest, PressedPictureShowsWhileTheFingerIsDown) {
    down(100, 100);
    // The frame between press and check lets the touch take effect; the finger is still down when
    // the state is read.
    runFrames(1);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    // The menu itself also remembers the pressed item, and the release below ends the selection.
    EXPECT_EQ(menu->selectedItem(), a);
    up(100, 100);
    runFrames(1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(a->getNormalImage()->isVisible());
    EXPECT_FALSE(a->getSelectedImage()->isVisible());
}

TEST_F(MenuTest, CancelOrReleaseOffTheItemActivatesNothing) {
    down(100, 100);
    // The cancel comes at the centre of the item, so it is the cancel and not the place that
    // prevents the activation.
    cancel(100, 100);
    runFrames(1);
    EXPECT_TRUE(activations.empty());
    EXPECT_FALSE(a->isSelected());

    down(100, 100);
    move(300, 300);
    // The frame before the release shows that sliding off deselects the item at once, while the
    // finger is still down.
    runFrames(1);
    EXPECT_FALSE(a->isSelected());
    up(300, 300);
    runFrames(1);
    EXPECT_TRUE(activations.empty());

    // Sliding onto another item selects that one instead.
    down(100, 100);
    // (100, 200) is the centre of b. The touch began on a, yet the release counts for b alone.
    move(100, 200);
    runFrames(1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    up(100, 200);
    runFrames(1);
    EXPECT_EQ(activations, std::vector<std::string>{"b"});
}

TEST_F(MenuTest, IgnoredTouchesReachWhatLiesBeneath) {
    // Claims every touch that reaches it and counts them. The menu swallows what it claims, so the
    // count rises only for touches the menu let through.
    struct Swallower : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override {
            ++began;
            return true;
        }
    };
    // A local struct has no create function, so the usual steps are written out: init, then
    // autorelease to hand the first reference to the pool. The scene takes its own reference in
    // addChild.
    Swallower* beneath = new Swallower();
    beneath->init();
    beneath->autorelease();
    beneath->setTouchEnabled(true);
    scene->addChild(beneath, -2);

    tap(100, 100);  // claimed and swallowed by the menu
    EXPECT_EQ(beneath->began, 0);
    EXPECT_EQ(activations, std::vector<std::string>{"a"});
    activations.clear();
    tap(300, 300);  // misses every item: not claimed
    EXPECT_EQ(beneath->began, 1);

    // Five taps follow, each with one reason to be ignored: disabled item, hidden item, hidden
    // menu, hidden scene, disabled menu. Each state is put back before the next, so no tap is
    // ignored for two reasons. With the earlier miss, the layer beneath has counted 6.
    a->setEnabled(false);
    tap(100, 100);
    a->setEnabled(true);
    b->setVisible(false);
    tap(100, 200);
    b->setVisible(true);
    menu->setVisible(false);
    tap(100, 100);
    menu->setVisible(true);
    scene->setVisible(false);  // an invisible ancestor hides the menu too
    // The counting layer is a child of the same hidden scene and still gets this tap, so
    // visibility is tested by the menu and not for every touch layer.
    tap(100, 100);
    scene->setVisible(true);
    menu->setEnabled(false);
    tap(100, 100);
    EXPECT_TRUE(activations.empty()) << ::testing::PrintToString(activations);
    EXPECT_EQ(beneath->began, 6);
}

TEST_F(MenuTest, MenusAnswerWhileTheDirectorIsPaused) {
    director().pause();
    tap(100, 100);
    EXPECT_EQ(activations, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenuOrItsItem) {
    // The callback removes the very menu that is calling it, so the menu must outlive the call
    // even though the scene has let go of it.
    MenuItem* closer = MenuItem::create(Node::create(), nullptr, nullptr, [this](Ref*) { menu->removeFromParent(); });
    closer->getNormalImage()->setContentSize(Size(10, 10));
    // The picture was still empty when the item was created from it, so the item's size is set by
    // hand as well.
    closer->setContentSize(Size(10, 10));
    // Position (200, 0) in the menu at (100, 100) is world (300, 100), the point tapped below.
    closer->setPosition(200, 0);
    menu->addItem(closer);
    tap(300, 100);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // the menu is gone
    // The removed menu and its items are only freed once a frame has run, so the nodes are counted
    // after it.
    runFrames(1);
    EXPECT_EQ(nodesLeft(), 2u);  // scene and the layer beneath

    // An item removed while pressed is forgotten, not activated.
    Menu* m = Menu::create();
    // This menu stays at the origin, so its item, centred on (25, 25), covers 0 to 50 on both
    // axes.
    scene->addChild(m);
    Node* pic = Node::create();
    pic->setContentSize(Size(50, 50));
    MenuItem* item = MenuItem::create(pic, nullptr, nullptr, [this](Ref*) { activations.push_back("gone"); });
    item->setPosition(25, 25);
    m->addItem(item);
    down(25, 25);
    runFrames(1);
    EXPECT_EQ(m->selectedItem(), item);
    // The item goes between press and release. The menu must drop its selected item then, or the
    // release at the same point would reach a freed object.
    item->removeFromParent();
    runFrames(1);
    up(25, 25);
    runFrames(1);
    EXPECT_TRUE(activations.empty());
}

TEST_F(MenuTest, ASingleItemMenuAndAnItemWithoutPressedPicture) {
    Node* pic = Node::create();
    pic->setContentSize(Size(20, 20));
    int hits = 0;
    MenuItem* item = MenuItem::create(pic, nullptr, nullptr, [&](Ref*) { ++hits; });
    Menu* single = Menu::create(item);
    // The item stays at the menu's origin, so its 20 by 20 picture covers 390 to 410 by 690 to 710
    // and the touch at (405, 705) lands inside.
    single->setPosition(400, 700);
    scene->addChild(single);
    down(405, 705);
    runFrames(1);
    EXPECT_TRUE(pic->isVisible());  // no pressed picture: the normal one stays
    up(405, 705);
    runFrames(1);
    EXPECT_EQ(hits, 1);
}

}  // namespace
