// AFEScrollView: a scroll view whose glide after the finger lifts carries four times as far as the
// framework's own.
#pragma once

#include "fw/ScrollView.h"

class AFEScrollView : public fw::ScrollView {
public:
    static constexpr float kGlideFactor = 4.f;

    // Null when the view cannot be made. With a container, the view's content size is the container's.
    static AFEScrollView* create(const fw::Size& viewSize, fw::Node* container);

    void onTouchEnded(fw::Touch* touch) override;

protected:
    AFEScrollView() = default;
};
