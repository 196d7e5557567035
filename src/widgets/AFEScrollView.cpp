/*
 * Builds an autoreleased scroll view around a container and lengthens its glide when a touch ends
 * on a visible view.
 */
#include "widgets/AFEScrollView.h"

#include <new>

#include "fw/Log.h"

AFEScrollView* AFEScrollView::create(const fw::Size& viewSize, fw::Node* container) {
    AFEScrollView* view = new (std::nothrow) AFEScrollView();
    if (view && view->initWithViewSize(viewSize, container)) {
        if (container) view->setContentSize(container->getContentSize());
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

void AFEScrollView::onTouchEnded(fw::Touch* touch) {
    if (!isVisible()) return;
    const fw::Vec2 distance = getScrollDistance() * kGlideFactor;
    // Set before the framework's handler runs, so the handler finds the enlarged distance: 5
    // becomes 20.
    setScrollDistance(distance);
    fw::log("scroll distance x: %f y: %f", double(distance.x), double(distance.y));
    fw::ScrollView::onTouchEnded(touch);
}
