// The node tree: geometry and transforms, children ordered by z, the stage lifecycle, the node's
// actions and timers (through the director's action manager and scheduler), drawing and type names.
#include "fw/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "fw/Actions.h"
#include "fw/Director.h"
#include "fw/DrawList.h"
#include "fw/Log.h"

namespace fw {

namespace {
size_t g_liveNodes = 0;
// One counter for all nodes. It rises with each add or reorder and decides the order among
// siblings of equal z.
unsigned g_arrivalCounter = 0;
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// Keys of a node's timers name the node by its Node* (not by the derived pointer the member's class
// gives), so that pausing and unscheduling by node always finds them.
CallbackKey nodeKey(const Node* node, const CallbackKey& key) {
    CallbackKey k = key;
    k.target = static_cast<const void*>(node);
    return k;
}
}  // namespace

Node::Node() { ++g_liveNodes; }

Node::~Node() {
    Director& director = Director::instance();
    director.scheduler().unscheduleAllForTarget(this);
    director.scheduler().resumeTarget(this);  // forget the pause mark, or the list of paused targets grows
    director.actionManager().removeAllFromTarget(this);
    std::vector<Node*> children;
    children.swap(m_children);
    // A child held elsewhere outlives this node, so its parent pointer is cleared before the
    // reference is given up.
    for (Node* c : children) {
        c->m_parent = nullptr;
        c->release();
    }
    --g_liveNodes;
}

Node* Node::create() {
    Node* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool Node::init() { return true; }

size_t Node::liveNodeCount() { return g_liveNodes; }

// ----- geometry

void Node::setPosition(const Vec2& p) { m_position = p; }
void Node::setAnchorPoint(const Vec2& a) { m_anchorPoint = a; }
void Node::setContentSize(const Size& s) { m_contentSize = s; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorForPosition = ignore; }
void Node::setScaleX(float s) { m_scaleX = s; }
void Node::setScaleY(float s) { m_scaleY = s; }
void Node::setRotation(float degreesClockwise) { m_rotation = degreesClockwise; }

// The box is in the parent's space. All four corners are transformed because rotation can make any
// of them the outermost: a 100 x 50 node turned by 90 degrees gives a box 50 wide and 100 high.
Rect Node::getBoundingBox() const {
    Affine t = nodeToParentTransform();
    Vec2 p[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(m_contentSize.width, 0)),
                 t.apply(Vec2(m_contentSize.width, m_contentSize.height)), t.apply(Vec2(0, m_contentSize.height))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ----- appearance

void Node::setOpacity(uint8_t opacity) { m_opacity = opacity; }
// The alpha passed in is dropped; a node's transparency is set through setOpacity.
void Node::setColor(const Color4B& rgb) { m_color = Color4B(rgb.r, rgb.g, rgb.b, 255); }
void Node::setVisible(bool visible) { m_visible = visible; }

// ----- tree

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : -1); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->m_tag : -1); }

// The parent takes a reference here, which removeChild, removeAllChildren or the destructor gives
// back. Entering the stage comes last, so that the child's onEnter finds its parent, z and tag in
// place.
void Node::addChild(Node* child, int z, int tag) {
    FW_ASSERT(child != nullptr, "addChild of null");
    FW_ASSERT(child->m_parent == nullptr, "the child already has a parent");
    FW_ASSERT(child != this, "a node cannot be its own child");
    child->retain();
    child->m_parent = this;
    child->m_zOrder = z;
    child->m_tag = tag;
    child->m_arrival = ++g_arrivalCounter;
    m_children.push_back(child);
    m_childrenDirty = true;
    if (m_running) child->onEnter();
}

// Sorting is put off until someone needs the order, so many adds in a row cost one sort. With A at
// z 1 and then B and C at z 0, the result is B, C, A.
void Node::sortChildren() const {
    if (!m_childrenDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
        return a->m_arrival < b->m_arrival;
    });
    m_childrenDirty = false;
}

// Returns the live list, not a copy: adding or removing children while walking it can invalidate
// the walk.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return m_children;
}

// Looks at direct children only. If several share the tag, the first in drawing order is returned.
Node* Node::getChildByTag(int tag) const {
    sortChildren();
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    // Keeps the child alive to the end of the function, even if its exit handlers or the release
    // below drop the other references.
    RefPtr<Node> keep(child);
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    // Searched only after onExit and cleanup, since those may have changed the list and made an
    // earlier iterator invalid.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;  // removed meanwhile by its own exit handlers
    m_children.erase(it);
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> children;
    // The list is emptied before any handler runs, so a child that a handler adds to this node
    // goes into the fresh list and stays.
    children.swap(m_children);
    for (Node* c : children) {
        if (c->m_running) c->onExit();
        if (cleanup) c->cleanup();
        c->m_parent = nullptr;
        c->release();
    }
}

void Node::reorderChild(Node* child, int z) {
    FW_ASSERT(child && child->m_parent == this, "reorderChild of a node that is not a child");
    child->m_zOrder = z;
    // A new arrival number places the child after its siblings of the same z, so it is drawn over
    // them even when z itself did not change.
    child->m_arrival = ++g_arrivalCounter;
    m_childrenDirty = true;
}

// With a parent, the change must go through reorderChild so that the list is sorted again. Without
// one the value is just stored, and addChild without a z picks it up later.
void Node::setZOrder(int z) {
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_zOrder = z;
}

// ----- lifecycle

namespace {
// The children as they are now, each kept alive, so that a handler that adds or removes children
// (or frees a sibling) while we walk them cannot pull the list from under us.
std::vector<RefPtr<Node>> heldChildren(const std::vector<Node*>& children) {
    std::vector<RefPtr<Node>> held;
    held.reserve(children.size());
    for (Node* c : children) held.emplace_back(c);
    return held;
}
}  // namespace

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their handlers enters at once
    // through addChild. The loop then skips those already running and those that have since been
    // removed.
    m_running = true;
    sortChildren();
    for (const RefPtr<Node>& c : heldChildren(m_children))
        if (c->m_parent == this && !c->m_running) c->onEnter();
    resumeSchedulerAndActions();
}

void Node::onExit() {
    // The reverse order of onEnter: this node's timers and actions pause first, then the children
    // leave, and the running mark is cleared last.
    pauseSchedulerAndActions();
    for (const RefPtr<Node>& c : heldChildren(m_children))
        if (c->m_parent == this && c->m_running) c->onExit();
    m_running = false;
}

// Reaches the whole subtree, whether or not it is on the stage. Unlike the pause in onExit, this
// drops the timers and actions, so they do not resume on the next onEnter.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    for (const RefPtr<Node>& c : heldChildren(m_children)) c->cleanup();
}

// ----- transforms

Affine Node::nodeToParentTransform() const {
    float ax = m_anchorPoint.x * m_contentSize.width;
    float ay = m_anchorPoint.y * m_contentSize.height;
    float px = m_position.x, py = m_position.y;
    // Adding the anchor offset cancels the one taken off below, so an unscaled, unrotated node has
    // its lower-left corner at its position.
    if (m_ignoreAnchorForPosition) {
        px += ax;
        py += ay;
    }
    float cs = 1.f, sn = 0.f;
    if (m_rotation != 0.f) {
        float r = m_rotation * kDegToRad;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    Affine t;
    // Clockwise rotation in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
    t.a = cs * m_scaleX;
    t.b = -sn * m_scaleX;
    t.c = sn * m_scaleY;
    t.d = cs * m_scaleY;
    // The translation is chosen so that the anchor point lands exactly on the position. A 100 x 50
    // node with anchor (0.5, 0.5) at (200, 100) gets (150, 75); at scale 2 it gets (100, 50), so
    // it grows around its anchor.
    t.tx = px - (t.a * ax + t.c * ay);
    t.ty = py - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform is applied to a point
    // first and the root's last.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform() * t;
    return t;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return worldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

// ----- actions

Action* Node::runAction(Action* action) {
    FW_ASSERT(action != nullptr, "runAction of null");
    // An action given to a node that is off the stage is added paused; onEnter resumes it.
    Director::instance().actionManager().add(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { Director::instance().actionManager().removeAllFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) Director::instance().actionManager().remove(action);
}

void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return Director::instance().actionManager().getByTag(tag, this); }

size_t Node::numberOfRunningActions() const { return Director::instance().actionManager().countForTarget(this); }

// ----- timers

void Node::scheduleKeyed(const CallbackKey& key, TimerFn fn, float interval, int repeat, float delay) {
    // The node stays alive while its own callback runs, even if the callback removes it.
    TimerFn guarded = [this, fn = std::move(fn)](float dt) {
        RefPtr<Node> keep(this);
        fn(dt);
    };
    Director::instance().scheduler().schedule(nodeKey(this, key), std::move(guarded), interval, repeat, delay,
                                              !m_running);
}

void Node::unscheduleKeyed(const CallbackKey& key) { Director::instance().scheduler().unschedule(nodeKey(this, key)); }

bool Node::isScheduledKeyed(const CallbackKey& key) const {
    return Director::instance().scheduler().isScheduled(nodeKey(this, key));
}

double Node::secondsUntilFiringKeyed(const CallbackKey& key) const {
    return Director::instance().scheduler().secondsUntilFiring(nodeKey(this, key));
}

void Node::scheduleUpdate(int priority) {
    Director::instance().scheduler().scheduleUpdate(
        this,
        [this](float dt) {
            RefPtr<Node> keep(this);
            update(dt);
        },
        priority, !m_running);
}

void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::unscheduleAllTimers() { Director::instance().scheduler().unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() {
    Director& d = Director::instance();
    d.scheduler().pauseTarget(this);
    d.actionManager().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Director& d = Director::instance();
    d.scheduler().resumeTarget(this);
    d.actionManager().resumeTarget(this);
}

// ----- drawing

void Node::visit(DrawList& list, const Affine& parentTransform, float parentOpacity) {
    // An invisible node hides its whole subtree, since the children are not visited either.
    if (!m_visible) return;
    sortChildren();
    Affine world = parentTransform * nodeToParentTransform();
    // Opacity multiplies down the tree: 128 under a parent at 0.5 gives about 0.25.
    float opacity = parentOpacity * (float(m_opacity) / 255.f);
    size_t i = 0;
    const size_t n = m_children.size();
    // Children with negative z are drawn behind this node, the rest over it: with z of -1, 0 and 2
    // the order is -1, the node itself, 0, 2. The count is read once, so the child list has to
    // stay unchanged during the walk.
    for (; i < n && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit(list, world, opacity);
    draw(list, world, opacity);
    for (; i < n; ++i) m_children[i]->visit(list, world, opacity);
}

void Node::draw(DrawList&, const Affine&, float) {}

// ----- automation

std::string Node::typeName() const {
    // Node has virtual methods, so typeid sees the object's real class: a menu held as a Node
    // gives "fw::Menu", which is cut to "Menu" below.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is freed here, after the copy into
    // name. On failure the pointer is null, which free accepts, and the mangled name is used.
    std::free(demangled);
    if (name.compare(0, 4, "fw::") == 0) name.erase(0, 4);
    return name;
}

}  // namespace fw
