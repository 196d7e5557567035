// The scroll view: dragging, the glide after the finger lifts, the pull back into range and the
// animated slide to an offset.
#include "fw/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "fw/Actions.h"

namespace fw {

namespace {
constexpr int kSlideActionTag = 0x5C011;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    ScrollView* v = new ScrollView();
    if (v->initWithViewSize(viewSize, container)) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    m_viewSize = viewSize;
    Node::setContentSize(viewSize);
    if (!container) container = Node::create();
    if (!container) return false;
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(Vec2(0, 0));
    m_container = container;
    addChild(container);
    m_swallowsTouches = false;
    setTouchEnabled(true);
    return true;
}

void ScrollView::setContentSize(const Size& s) {
    // Layer::init sets the layer's own size before the container exists.
    if (m_container)
        m_container->setContentSize(s);
    else
        Node::setContentSize(s);
}

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2(); }

Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2();
    const Size& cs = m_container->getContentSize();
    return Vec2(m_viewSize.width - cs.width * m_container->getScaleX(),
                m_viewSize.height - cs.height * m_container->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 r = offset;
    // A container smaller than the view rests at the minimum (its top edge at the view's top).
    if (m_direction != ScrollDirection::Vertical) r.x = std::max(lo.x, std::min(r.x, hi.x));
    if (m_direction != ScrollDirection::Horizontal) r.y = std::max(lo.y, std::min(r.y, hi.y));
    return r;
}

namespace {
// How far [lo, hi] must move to lie inside [viewLo, viewHi] (the low end wins when it cannot fit).
float shiftInto(float lo, float hi, float viewLo, float viewHi) {
    if (lo < viewLo) return viewLo - lo;
    if (hi > viewHi) return std::max(viewHi - hi, viewLo - lo);
    return 0.f;
}
}  // namespace

void ScrollView::scrollToShow(const Rect& worldRect, float marginShare) {
    if (!m_container) return;
    const Vec2 lo = convertToNodeSpace(worldRect.origin);
    const Vec2 hi = convertToNodeSpace(Vec2(worldRect.maxX(), worldRect.maxY()));
    Vec2 shift;
    const float mx = marginShare * m_viewSize.width, my = marginShare * m_viewSize.height;
    if (m_direction != ScrollDirection::Vertical) shift.x = shiftInto(lo.x, hi.x, mx, m_viewSize.width - mx);
    if (m_direction != ScrollDirection::Horizontal) shift.y = shiftInto(lo.y, hi.y, my, m_viewSize.height - my);
    if (shift.x == 0.f && shift.y == 0.f) return;
    stopGliding();
    setContentOffset(clampedOffset(getContentOffset() + shift), true);
}

void ScrollView::notifyScrolled() {
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!m_container) return;
    if (animated) {
        slideTo(offset, kAnimatedScrollDuration);
        return;
    }
    m_container->setPosition(offset);
    notifyScrolled();
}

// ----- the animated slide

void ScrollView::slideTo(const Vec2& offset, float seconds) {
    stopSliding();
    m_animating = true;
    m_container
        ->runAction(Sequence::create(MoveTo::create(seconds, offset), CallFunc::create(this, &ScrollView::slideEnded)))
        ->setTag(kSlideActionTag);
    // Actions step before timers in a tick, so this reports each frame's new position.
    schedule(&ScrollView::slideStep, 0.f);
}

void ScrollView::slideStep(float) { notifyScrolled(); }

void ScrollView::slideEnded() {
    m_animating = false;
    unschedule(&ScrollView::slideStep);
    notifyScrolled();
}

void ScrollView::stopSliding() {
    if (!m_animating) return;
    m_animating = false;
    if (m_container) m_container->stopActionByTag(kSlideActionTag);
    unschedule(&ScrollView::slideStep);
}

// ----- the glide

void ScrollView::glideStep(float) {
    if (!m_container) return;
    Vec2 offset = getContentOffset() + m_scrollDistance;
    m_scrollDistance = m_scrollDistance * kDeceleration;
    m_container->setPosition(offset);
    notifyScrolled();
    if (!m_gliding) return;  // the delegate stopped it
    if (m_scrollDistance.length() < kStopDistance || isPastRange()) {
        stopGliding();
        relocateContainer(true);
    }
}

bool ScrollView::isPastRange() const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    const Vec2 now = getContentOffset();
    bool past = false;
    if (m_direction != ScrollDirection::Vertical) past = past || now.x < std::min(lo.x, hi.x) || now.x > hi.x;
    if (m_direction != ScrollDirection::Horizontal) past = past || now.y < std::min(lo.y, hi.y) || now.y > hi.y;
    return past;
}

void ScrollView::stopGliding() {
    if (!m_gliding) return;
    m_gliding = false;
    unschedule(&ScrollView::glideStep);
}

void ScrollView::relocateContainer(bool animated) {
    if (!m_container) return;
    const Vec2 now = getContentOffset();
    const Vec2 target = clampedOffset(now);
    if (target == now) return;
    if (animated)
        slideTo(target, kRelocateDuration);
    else
        setContentOffset(target, false);
}

// ----- touches

bool ScrollView::showsPoint(const Vec2& point) const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 local = convertToNodeSpace(point);
    return Rect(0, 0, m_viewSize.width, m_viewSize.height).containsPoint(local);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    m_dragging = false;  // one finger at a time: a drag we never heard the end of is over
    if (!showsPoint(touch->getLocation())) return false;
    stopGliding();
    stopSliding();
    m_dragging = true;
    m_lastTouch = touch->getLocation();
    m_scrollDistance = Vec2();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!m_dragging) return;
    Vec2 move = touch->getLocation() - m_lastTouch;
    m_lastTouch = touch->getLocation();
    if (m_direction == ScrollDirection::Horizontal) move.y = 0;
    if (m_direction == ScrollDirection::Vertical) move.x = 0;
    m_scrollDistance = move;
    setContentOffset(getContentOffset() + move, false);
}

void ScrollView::onTouchEnded(Touch*) {
    if (!m_dragging) return;
    m_dragging = false;
    // Let go past an end: pulled straight back, not first carried further out by a glide.
    if (isPastRange()) {
        relocateContainer(true);
        return;
    }
    m_gliding = true;
    schedule(&ScrollView::glideStep, 0.f);
}

void ScrollView::onTouchCancelled(Touch*) {
    if (!m_dragging) return;
    m_dragging = false;
    relocateContainer(true);
}

// ----- the wheel

bool ScrollView::onWheel(const Vec2& point, float notches) {
    if (!m_container || m_dragging || notches == 0.f || !showsPoint(point)) return false;
    // The glide's steps shrink by kDeceleration a frame and end below kStopDistance: this first step
    // carries it about one notch's distance.
    const float step = kStopDistance + (1.f - kDeceleration) * kWheelNotchDistance * std::fabs(notches);
    const float sign = notches > 0 ? 1.f : -1.f;
    Vec2 push = m_direction == ScrollDirection::Horizontal ? Vec2(sign * step, 0) : Vec2(0, -sign * step);
    stopSliding();
    const bool sameWay = m_gliding && (push.x * m_scrollDistance.x + push.y * m_scrollDistance.y) > 0;
    m_scrollDistance = sameWay ? m_scrollDistance + push : push;
    if (!m_gliding) {
        m_gliding = true;
        schedule(&ScrollView::glideStep, 0.f);
    }
    return true;
}

void ScrollView::onExit() {
    Layer::onExit();
    m_dragging = false;
}

}  // namespace fw
