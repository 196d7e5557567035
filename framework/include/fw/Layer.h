// Scenes and layers.
//
// A scene is the root of what the director shows. A layer is a full-screen node (its content size is the
// visible size, it ignores its anchor for position, anchor (0, 0)) that can take single touches and the
// Back key, and the other keys. Touch, Back-key and key registration follow the stage: a layer with
// touches enabled registers when it enters the stage and unregisters when it leaves it. Any node can also be shown as a
// scene of its own.
#pragma once

#include "fw/Node.h"
#include "fw/Touch.h"

namespace fw {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

class Layer : public Node, public TouchHandler, public BackKeyHandler, public KeyHandler {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;

    // Single touches at the given priority (default 0), swallowing when asked (default true).
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    // The Back key reaches onBackKey() while enabled and on the stage.
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    // The keys reach onKeyDown() / onKeyUp() while enabled and on the stage.
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return m_keyboardEnabled; }

    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(Touch* touch) override;  // default: false
    void onBackKey() override {}
    void onKeyDown(Key) override {}

protected:
    Layer();
    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    bool m_keyboardEnabled = false;
    bool m_swallowsTouches = true;
    int m_touchPriority = 0;
    void registerTouches();
    void unregisterTouches();
};

}  // namespace fw
