// The node tree.
//
// A node has a position in its parent, an anchor point (a fraction of its content size), a content size,
// scale x and y, a rotation in clockwise degrees, an opacity (0-255, multiplied down the tree), a visibility
// flag, a z order among its siblings (equal z: order of adding) and an integer tag.
//
// Transform to the parent: translate(position) * rotate * scale * translate(-anchor * contentSize). A node
// that ignores its anchor for position (layers and scenes do) places its anchor point at position +
// anchor * contentSize instead, so position is always its lower-left corner while scale and rotation still
// act around the anchor point.
//
// Lifecycle: onEnter when the node (or an ancestor) joins the running scene, onExit when it leaves.
// Subclasses that override them call the base first. A node's timers and actions are paused while it is
// off the stage and resume in onEnter. removeFromParent(cleanup = true) stops its actions and timers and
// those of its whole subtree.
#pragma once

#include <string>
#include <vector>

#include "fw/Callback.h"
#include "fw/Ref.h"
#include "fw/Types.h"

namespace fw {

class Action;
class DrawList;
class Scheduler;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;
    virtual bool init();

    // ----- geometry
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return m_contentSize; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorForPosition; }
    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return m_scaleX; }  // meaningful when both axes agree
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setRotation(float degreesClockwise);
    float getRotation() const { return m_rotation; }
    // Bounding box in the parent's space.
    Rect getBoundingBox() const;

    // ----- appearance
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    void setColor(const Color4B& rgb);  // alpha ignored; tints the node's own quads
    const Color4B& getColor() const { return m_color; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // ----- tree
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    // The first child with this tag (in drawing order), or null.
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const;  // sorted by z, then order of adding
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);  // no-op when absent
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int z);
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }
    // True while the node is part of the running scene (between onEnter and onExit).
    bool isRunning() const { return m_running; }

    virtual void onEnter();
    virtual void onExit();
    // Stops this node's actions and timers and those of every descendant.
    virtual void cleanup();

    // ----- transforms
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // ----- actions
    Action* runAction(Action* action);  // returns the action; the node retains it while it runs
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // ----- timers, bound to a member function of this node's class
    template <class T>
    void schedule(void (T::*member)(float), float interval, int repeat = -1, float delay = 0.f) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(
            CallbackKey::of(self, member), [self, member](float dt) { (self->*member)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*member)(float), float delay) {
        schedule(member, 0.f, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*member)(float)) {
        unscheduleKeyed(CallbackKey::of(static_cast<T*>(this), member));
    }
    template <class T>
    bool isScheduled(void (T::*member)(float)) const {
        return isScheduledKeyed(CallbackKey::of(static_cast<const T*>(this), member));
    }
    // Seconds until the timer of this member fires next; -1 when it is not scheduled.
    template <class T>
    double secondsUntilFiring(void (T::*member)(float)) const {
        return secondsUntilFiringKeyed(CallbackKey::of(static_cast<const T*>(this), member));
    }
    // Calls update(dt) every frame.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    void unscheduleAllTimers();  // timers and the update
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    void scheduleKeyed(const CallbackKey& key, TimerFn fn, float interval, int repeat, float delay);
    void unscheduleKeyed(const CallbackKey& key);
    bool isScheduledKeyed(const CallbackKey& key) const;
    double secondsUntilFiringKeyed(const CallbackKey& key) const;

    // ----- drawing
    // Appends this subtree's quads to the list (called by the director once per frame): children with a
    // negative z first, then the node itself, then the other children. Invisible nodes draw nothing.
    // `parentOpacity` is the parent's effective opacity as a fraction (0 to 1; the scene gets 1).
    void visit(DrawList& list, const Affine& parentTransform, float parentOpacity);
    // Emits this node's own quads; the default node draws nothing. `opacity` is the node's effective
    // opacity as a fraction 0 to 1 (its own opacity / 255 times that of every ancestor).
    virtual void draw(DrawList& list, const Affine& worldTransform, float opacity);

    // ----- automation
    // The class name as the code names it ("GameScene", "Sprite", ...), derived from the dynamic type.
    std::string typeName() const;
    // The sprite frame name or image file the node shows, empty for nodes without a picture.
    virtual std::string imageName() const { return {}; }

    // Nodes alive right now (reference-counted nodes not yet deleted).
    static size_t liveNodeCount();

protected:
    Node();

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f, m_scaleY = 1.f;
    float m_rotation = 0.f;
    uint8_t m_opacity = 255;
    Color4B m_color;
    bool m_visible = true;
    bool m_ignoreAnchorForPosition = false;
    int m_zOrder = 0;
    int m_tag = -1;
    bool m_running = false;
    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;  // retained; sorted lazily (see sortChildren)
    unsigned m_arrival = 0;                 // order of adding, for equal z
    mutable bool m_childrenDirty = false;

    void sortChildren() const;
};

}  // namespace fw
