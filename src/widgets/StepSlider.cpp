#include "widgets/StepSlider.h"

#include <new>
#include <utility>

StepSlider* StepSlider::create(fw::Node* bar, std::function<void(int)> step) {
    if (!bar) return nullptr;
    StepSlider* slider = new (std::nothrow) StepSlider();
    // The press is a no-op, but an item needs an action to be offered to the keys.
    if (slider && slider->initWith(bar, nullptr, [](fw::Ref*) {})) {
        slider->m_step = std::move(step);
        slider->autorelease();
        return slider;
    }
    delete slider;
    return nullptr;
}

bool StepSlider::onFocusedKey(fw::Key key) {
    if (key != fw::Key::Left && key != fw::Key::Right) return false;
    if (m_step) m_step(key == fw::Key::Right ? 1 : -1);
    return true;
}
