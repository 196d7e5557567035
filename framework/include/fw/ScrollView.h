// A scroll view: a window of `viewSize` onto a container node that the finger drags.
//
// The content offset is the container's position inside the view. Its range is from
// (viewSize - containerSize * containerScale) to (0, 0) on each axis that scrolls. While the finger drags,
// the container follows it along the scroll direction (it may go past the range). When the finger lifts
// past the range, the container is pulled straight back into range over kRelocateDuration. Lifted within
// the range, it glides on by the last move's distance per frame, the distance shrinking by kDeceleration
// each frame, until it is shorter than kStopDistance or the container is past its range; then it is
// pulled back into range the same way. setContentOffset(p, true) slides there over
// kAnimatedScrollDuration. Every change of the offset notifies the delegate's scrollViewDidScroll.
//
// The view takes single touches at its own priority (default 0) without swallowing them; a touch begins
// only inside the view's rectangle and only when the view and its ancestors are visible.
//
// The mouse wheel over the view scrolls it the way a flick does: each notch sets the container gliding
// by about kWheelNotchDistance along the scroll direction (up shows what lies above, or to the left), and
// the glide stops and is pulled back at the ends as after a finger. Notches that come while it glides
// add to the glide.
#pragma once

#include "fw/Layer.h"

namespace fw {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer, public WheelHandler {
public:
    static constexpr float kWheelNotchDistance = 60.f;
    static constexpr float kDeceleration = 0.95f;
    static constexpr float kStopDistance = 1.0f;
    static constexpr float kRelocateDuration = 0.15f;
    static constexpr float kAnimatedScrollDuration = 0.2f;

    static ScrollView* create(const Size& viewSize, Node* container);
    ~ScrollView() override;
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& s) { m_viewSize = s; }
    const Size& getViewSize() const { return m_viewSize; }
    Node* getContainer() const { return m_container; }
    void setDirection(ScrollDirection d) { m_direction = d; }
    ScrollDirection getDirection() const { return m_direction; }
    void setDelegate(ScrollViewDelegate* d) { m_delegate = d; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }
    void setContentSize(const Size& s) override;  // the container's size

    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Slides (along the view's direction, within its range) just far enough that a rectangle in design
    // points lies inside the view with `marginShare` of the view's length to spare on each side (the
    // bars that often cover a list's ends); nothing when it does.
    void scrollToShow(const Rect& worldRect, float marginShare);
    bool isDragging() const { return m_dragging; }
    bool isGliding() const { return m_gliding; }

    // The distance of the last move; the glide starts from it.
    Vec2 getScrollDistance() const { return m_scrollDistance; }
    void setScrollDistance(const Vec2& d) { m_scrollDistance = d; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    bool onWheel(const Vec2& point, float notches) override;

protected:
    ScrollView();
    void glideStep(float dt);
    void relocateContainer(bool animated);
    bool isPastRange() const;
    void notifyScrolled();
    // Slides the container to `offset` over `seconds`, notifying the delegate every frame.
    void slideTo(const Vec2& offset, float seconds);
    void slideStep(float dt);
    void slideEnded();
    void stopSliding();
    void stopGliding();
    Vec2 clampedOffset(const Vec2& offset) const;
    // Whether the view and its ancestors are visible and the design point lies on the view.
    bool showsPoint(const Vec2& point) const;

    Size m_viewSize;
    Node* m_container = nullptr;  // child
    ScrollDirection m_direction = ScrollDirection::Both;
    ScrollViewDelegate* m_delegate = nullptr;
    Vec2 m_scrollDistance;
    Vec2 m_lastTouch;
    bool m_dragging = false;
    bool m_gliding = false;
    bool m_animating = false;
};

}  // namespace fw
