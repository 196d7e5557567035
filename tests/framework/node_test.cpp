// The node tree: order of children, the stage lifecycle, transforms, drawing order and opacity,
// type names, reference counting and the log.
#include <cmath>

#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;
using fwtest::ProbeNode;

// Exercises the node tree, reference counting and the log through small trees built in each test.
// Nodes come from create functions that leave the first reference with the autorelease pool, and a
// parent adds its own. Probe nodes write their enter, exit, cleanup and draw calls to a shared
// journal, so whole call orders can be compared at once. The log tests use no fixture: the sink,
// the verbose switch and the kept lines are global, so each of them restores these before it ends.
class GlobalProbe : public Node {
public:
    static GlobalProbe* create() {
        GlobalProbe* g = new GlobalProbe();
        g->init();
        g->autorelease();
        return g;
    }
};

namespace outer {
// A type inside a namespace other than fw, needed to show that typeName keeps such a qualifier.
class InnerProbe : public Layer {
public:
    // Init runs before autorelease, and the caller receives a pointer it does not own: without a
    // retain or a parent the object goes when the pool is drained.
    static InnerProbe* create() {
        InnerProbe* g = new InnerProbe();
        g->init();
        g->autorelease();
        return g;
    }
};
}  // namespace outer

namespace {

class NodeTest : public FwTest {};

// Reads the children in their stored order, which is the drawing order. Tags are set by hand in
// the tests, so a list of tags shows where each child stands.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

// Turning by 90 degrees goes through float sines and cosines, so positions match only to within a
// thousandth.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

// Tags number the children by arrival. Sorted by z this gives 2 and 5 at -1, 4 at 0, and 1 and 3
// at 5, with equal z kept in order of arrival.
TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 5, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 5, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), -1, 5);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 1, 3}));

    // Reordering puts the child after those already at its new z.
    parent->reorderChild(parent->getChildByTag(1), 0);
    // Tag 1 went from z 5 to 0 and stands behind tag 4, where it already was, so the list looks
    // the same. The next step shows that the two now share a z.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 1, 3}));
    // Tag 4 is at z 0 already. Setting the same z again still sends it behind its equals, so 4 and
    // 1 change places.
    parent->getChildByTag(4)->setZOrder(0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 1, 4, 3}));

    // The first child with a tag in drawing order; removing by tag removes that one only.
    Node* dupLow = Node::create();
    // A second child with tag 3 at z -5 comes before all others, so a lookup by tag finds it ahead
    // of the older one at z 5.
    parent->addChild(dupLow, -5, 3);
    EXPECT_EQ(parent->getChildByTag(3), dupLow);
    parent->removeChildByTag(3);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 1, 4, 3}));
    parent->removeChildByTag(99);  // absent: nothing happens
    EXPECT_EQ(parent->getChildrenCount(), 5u);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterAndExitFollowTheStage) {
    Scene* scene = runEmptyScene();
    ProbeNode* a = ProbeNode::create("a", &journal);
    ProbeNode* b = ProbeNode::create("b", &journal);
    // The pair is joined off the stage, so nothing enters until the parent is added to the running
    // scene. Then the child enters before its parent.
    a->addChild(b);
    EXPECT_TRUE(journal.empty());  // nothing is on the stage yet
    scene->addChild(a);
    EXPECT_EQ(journal, (std::vector<std::string>{"b.enter", "a.enter"}));
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    journal.clear();
    ProbeNode* c = ProbeNode::create("c", &journal);
    b->addChild(c);  // joining a running parent enters at once
    EXPECT_EQ(journal, (std::vector<std::string>{"c.enter"}));

    journal.clear();
    // The whole subtree exits, deepest first, before the first cleanup runs, so every cleanup
    // finds all of these nodes already off the stage.
    a->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"c.exit", "b.exit", "a.exit", "c.cleanup", "b.cleanup", "a.cleanup"}));
    // c is read before the next frame. After that frame only the scene is left, and the pointer no
    // longer leads to a live node.
    EXPECT_FALSE(c->isRunning());
    runFrames(1);
    EXPECT_EQ(nodesLeft(), 1u);
}

TEST_F(NodeTest, TransformsPlaceTheAnchorAtThePosition) {
    // One row is a full placement with a point in the node's own space and the world point it must
    // land on.
    struct Case {
        const char* name;
        Vec2 position, anchor;
        Size size;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Vec2 local, world;
    };
    // With the anchor in the centre of 100 by 50, corner (0, 0) lands at (10 - 50, 20 - 25) =
    // (-40, -5). Scaling by 2 and 3 about that centre sends (100, 50) to (50 * 2, 25 * 3) = (100,
    // 75). Rotation is clockwise with y upwards, so (1, 0) turns to (0, -1). In the last row the
    // anchor rests at (50, 25), and doubling the size about it moves the corner to (-50, -25).
    const Case cases[] = {
        {"plain", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, false, {0, 0}, {10, 20}},
        {"anchor centre", {10, 20}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, false, {50, 25}, {10, 20}},
        {"anchor centre corner", {10, 20}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, false, {0, 0}, {-40, -5}},
        {"scaled about the anchor", {0, 0}, {0.5f, 0.5f}, {100, 50}, 2, 3, 0, false, {100, 50}, {100, 75}},
        {"rotated 90 clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {1, 0}, {0, -1}},
        {"rotated about the centre", {50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, false, {20, 10}, {50, 40}},
        {"ignores anchor: position is the corner", {10, 20}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, true, {0, 0}, {10, 20}},
        {"ignores anchor, scaled about the anchor", {0, 0}, {0.5f, 0.5f}, {100, 50}, 2, 2, 0, true, {0, 0}, {-50, -25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(n->convertToWorldSpace(c.local), c.world);
        // The same row is checked backwards, so the inverse transform has to agree with the
        // forward one.
        expectNear(n->convertToNodeSpace(c.world), c.local);
    }
}

TEST_F(NodeTest, NestedTransformsAndBoundingBoxes) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(child);
    // (10, 5) is the child's anchor, which sits at (10, 0) in the parent. Doubled and moved by the
    // parent it becomes (100 + 20, 100 + 0).
    expectNear(child->convertToWorldSpace(Vec2(10, 5)), Vec2(120, 100));

    // The parent's scale does not enter: the box runs from 10 - 10 = 0 and 0 - 5 = -5 and stays 20
    // wide.
    Rect box = child->getBoundingBox();  // in the parent's space
    EXPECT_NEAR(box.minX(), 0, 1e-4);
    EXPECT_NEAR(box.minY(), -5, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    child->setRotation(90);
    box = child->getBoundingBox();
    // A quarter turn swaps the sides to 10 by 20 about the same anchor, so the left edge moves to
    // 10 - 5 = 5.
    EXPECT_NEAR(box.size.width, 10, 1e-4);
    EXPECT_NEAR(box.size.height, 20, 1e-4);
    EXPECT_NEAR(box.minX(), 5, 1e-4);
}

TEST_F(NodeTest, DrawingOrderVisibilityAndCascadingOpacity) {
    Scene* scene = runEmptyScene();
    ProbeNode* parent = ProbeNode::create("parent", &journal);
    ProbeNode* below = ProbeNode::create("below", &journal);
    ProbeNode* above = ProbeNode::create("above", &journal);
    ProbeNode* hidden = ProbeNode::create("hidden", &journal);
    ProbeNode* underHidden = ProbeNode::create("underHidden", &journal);
    scene->addChild(parent);
    // The child drawn last is added first, so the order checked below can only come from z.
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    parent->addChild(hidden, 0);
    hidden->addChild(underHidden);
    // Hiding a node must also hide its children: underHidden is itself visible but may not appear
    // in the journal.
    hidden->setVisible(false);
    parent->setOpacity(128);
    above->setOpacity(128);
    // Drops the enter lines, so that only the draws of the next frame are compared.
    journal.clear();
    runFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"below.draw", "parent.draw", "above.draw"}));
    // Opacity multiplies down the tree. 128 of 255 is about 0.502 for the parent and for the child
    // left opaque, and about 0.252 for the child that has 128 of its own.
    EXPECT_NEAR(parent->lastOpacity, 128.f / 255.f, 1e-6);
    EXPECT_NEAR(below->lastOpacity, 128.f / 255.f, 1e-6);
    EXPECT_NEAR(above->lastOpacity, (128.f / 255.f) * (128.f / 255.f), 1e-6);
    EXPECT_EQ(director().lastDrawList().size(), 3u);
}

// Types of the framework's own namespace are named without it, while any other namespace stays, as
// in "outer::InnerProbe".
TEST_F(NodeTest, TypeNamesComeFromTheDynamicType) {
    EXPECT_EQ(Node::create()->typeName(), "Node");
    EXPECT_EQ(Scene::create()->typeName(), "Scene");
    EXPECT_EQ(Layer::create()->typeName(), "Layer");
    EXPECT_EQ(Menu::create()->typeName(), "Menu");
    EXPECT_EQ(GlobalProbe::create()->typeName(), "GlobalProbe");
    EXPECT_EQ(outer::InnerProbe::create()->typeName(), "outer::InnerProbe");
    // Through a base pointer the name must still be that of the object and not of the pointer's
    // type.
    Node* asBase = GlobalProbe::create();
    EXPECT_EQ(asBase->typeName(), "GlobalProbe");
}

TEST_F(NodeTest, ReferencesAndThePool) {
    const size_t refsBefore = Ref::liveCount();
    Node* kept = Node::create();
    Node* dropped = Node::create();
    // The one reference belongs to the pool. The retain below makes two, so kept survives the
    // drain.
    EXPECT_EQ(kept->referenceCount(), 1);
    kept->retain();
    Node* child = Node::create();
    kept->addChild(child);
    // One reference is the pool's and one the parent's.
    EXPECT_EQ(child->referenceCount(), 2);
    EXPECT_EQ(AutoreleasePool::instance().size(), 3u);
    (void)dropped;
    AutoreleasePool::instance().drain();
    // The drain takes one reference from each of the three: dropped has none left and is freed,
    // kept lives by the retain, and child lives by its parent.
    EXPECT_EQ(Ref::liveCount(), refsBefore + 2);  // kept and its child
    EXPECT_EQ(child->getParent(), kept);
    // This gives up the last reference to kept, and child goes with it because its parent held the
    // only other one.
    kept->release();
    EXPECT_EQ(Ref::liveCount(), refsBefore);
    EXPECT_EQ(nodesLeft(), 0u);
}

TEST_F(NodeTest, RemovingFromInsideOnExitIsSafe) {
    Scene* scene = runEmptyScene();
    // Removes a sibling while the scene is still busy removing this node, so the scene's list of
    // children changes under the call that is working on it.
    struct Remover : Node {
        Node* other = nullptr;
        void onExit() override {
            // The base class finishes the exit first, so the node has left the stage before it
            // touches the tree.
            Node::onExit();
            if (other) other->removeFromParent();
        }
    };
    Remover* r = new Remover();
    r->init();
    r->autorelease();
    Node* sibling = Node::create();
    r->other = sibling;
    scene->addChild(r);
    scene->addChild(sibling);
    // One call has to empty the scene: r is removed as asked, and its onExit takes the sibling
    // with it.
    scene->removeChild(r);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    runFrames(1);
    EXPECT_EQ(nodesLeft(), 1u);
}

TEST(Log, KeepsRecentLinesAndFeedsTheSink) {
    std::vector<std::string> sunk;
    // The sink writes to a local vector by reference, so it has to be taken out before the test
    // returns.
    setLogSink([&](const std::string& line) { sunk.push_back(line); });
    // Debug lines reach the sink only in verbose mode; without this the sink would stay empty.
    setLogVerbose(true);
    clearLog();
    log("level %d of %s\n", 7, "seventy-five");
    ASSERT_EQ(logLines().size(), 1u);
    // The newline at the end of the message is dropped, so a stored line is always just the text.
    EXPECT_EQ(logLines()[0], "level 7 of seventy-five");
    EXPECT_EQ(sunk, logLines());
    // 3000 characters must come back whole, which a short fixed buffer for formatting would not
    // allow.
    std::string longText(3000, 'x');
    log("%s", longText.c_str());
    EXPECT_EQ(logLines().back(), longText);
    // Writes ten lines more than fit. The oldest fall out, the size stays at the capacity, and the
    // last line carries the number capacity + 9 because counting starts at 0.
    for (size_t i = 0; i < logCapacity() + 10; ++i) log("line %zu", i);
    EXPECT_EQ(logLines().size(), logCapacity());
    EXPECT_EQ(logLines().back(), "line " + std::to_string(logCapacity() + 9));
    setLogSink(nullptr);
    // Without a sink a line is still kept in memory.
    log("silent");
    EXPECT_EQ(logLines().back(), "silent");
    setLogVerbose(false);
    clearLog();
}

// Quiet by default: debug lines stay in memory (the dump's log), warnings are printed, each text once;
// verbose prints the debug lines too.
TEST(Log, QuietByDefaultWarningsPrintedOnce) {
    std::vector<std::string> sunk;
    setLogSink([&](const std::string& line) { sunk.push_back(line); });
    clearLog();
    // Relies on the other log tests having switched verbose off again before they end.
    ASSERT_FALSE(isLogVerbose());
    log("-----pos.y: %f", 300.0);
    warn("image not found: %s", "a.png");
    warn("image not found: %s", "a.png");
    warn("image not found: %s", "b.png");
    // Of three warnings two have the same text, so two are printed. The debug line is missing
    // because verbose is off.
    EXPECT_EQ(sunk, (std::vector<std::string>{"image not found: a.png", "image not found: b.png"}));
    EXPECT_EQ(logLines().size(), 4u) << "memory keeps every line, debug and repeated warnings too";
    setLogVerbose(true);
    log("scroll distance");
    // Verbose does not bring back a warning already printed: of these two calls only the debug
    // line is added, which makes three in all.
    warn("image not found: %s", "a.png");
    setLogVerbose(false);
    EXPECT_EQ(sunk.back(), "scroll distance");
    EXPECT_EQ(sunk.size(), 3u);
    setLogSink(nullptr);
    clearLog();
}

// A sink that files lines by priority (a phone's system log) is told which are warnings.
TEST(Log, ALevelledSinkIsToldEachLinesLevel) {
    std::vector<std::pair<LogLevel, std::string>> sunk;
    setLevelledLogSink([&](LogLevel level, const std::string& line) { sunk.emplace_back(level, line); });
    setLogVerbose(true);
    log("a debug line for the levelled sink");
    // No other test here uses this text, so the rule of printing each warning once cannot hold it
    // back.
    warn("a warning for the levelled sink");
    setLogVerbose(false);
    // The sink refers to the local vector, so it is cleared before the vector goes out of scope.
    setLogSink(nullptr);
    clearLog();
    using Line = std::pair<LogLevel, std::string>;
    EXPECT_EQ(sunk, (std::vector<Line>{{LogLevel::Debug, "a debug line for the levelled sink"},
                                       {LogLevel::Warning, "a warning for the levelled sink"}}));
}

TEST(LogDeathTest, AssertAbortsWithTheMessage) {
    // GoogleTest runs the statement in a child process, so the abort does not end the test
    // program, and looks for the text in what the child wrote to standard error.
    EXPECT_DEATH(FW_ASSERT(1 + 1 == 3, "arithmetic is broken"), "arithmetic is broken");
}

}  // namespace
