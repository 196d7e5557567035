// A slider for the keys: a picture (the bar) that the key focus can rest on, where Left and Right move
// its value one step down or up through the given handler; Up, Down, Tab and the rest move the focus on
// as anywhere else. A press (Return, a tap) does nothing of its own: a finger uses the buttons beside it.
#pragma once

#include <functional>

#include "fw/Menu.h"

class StepSlider : public fw::MenuItem {
public:
    // `step` hears -1 for Left and +1 for Right. Null when the bar is null.
    static StepSlider* create(fw::Node* bar, std::function<void(int)> step);
    bool onFocusedKey(fw::Key key) override;

protected:
    StepSlider() = default;
    std::function<void(int)> m_step;
};
