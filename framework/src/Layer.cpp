// Scenes and layers; a layer's touch and Back-key registration follows the stage.
#include "fw/Layer.h"

#include "fw/Director.h"

namespace fw {

// Builds scenes and layers the size of the director's visible area, and keeps a layer's entries in
// the director's touch dispatcher in step with its time on stage. The enable setters store a flag
// and reach the dispatcher only while the layer is running. onEnter registers whatever the flags
// ask for, onExit withdraws touch, Back-key and key registration alike, and the destructor
// withdraws them again because the dispatcher was handed the bare layer pointer.
Scene* Scene::create() {
    Scene* s = new Scene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

Layer::Layer() = default;

Layer::~Layer() {
    TouchDispatcher& d = Director::instance().touchDispatcher();
    d.removeHandler(this);
    d.removeBackKeyHandler(this);
    d.removeKeyHandler(this);
}

Layer* Layer::create() {
    Layer* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    if (!Node::init()) return false;
    // With the anchor ignored, the position names the lower-left corner, even if the anchor is
    // later moved to turn or scale about another point.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

void Layer::registerTouches() {
    // Both conditions are tested here, so onEnter can call this without looking at the flag.
    if (m_touchEnabled && m_running)
        Director::instance().touchDispatcher().addHandler(this, m_touchPriority, m_swallowsTouches);
}

void Layer::unregisterTouches() { Director::instance().touchDispatcher().removeHandler(this); }

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!m_running) return;
    if (enabled)
        registerTouches();
    else
        unregisterTouches();
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    TouchDispatcher& d = Director::instance().touchDispatcher();
    // An unregistered layer only stores the number; registerTouches passes it on at the next
    // onEnter.
    if (d.hasHandler(this)) d.setPriority(this, priority);
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    TouchDispatcher& d = Director::instance().touchDispatcher();
    // The swallow flag is handed over only at registration, so a registered layer has to be
    // removed and added again for the new value to count.
    if (d.hasHandler(this)) {
        d.removeHandler(this);
        registerTouches();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    TouchDispatcher& d = Director::instance().touchDispatcher();
    if (enabled)
        d.addBackKeyHandler(this);
    else
        d.removeBackKeyHandler(this);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (m_keyboardEnabled == enabled) return;
    m_keyboardEnabled = enabled;
    if (!m_running) return;
    TouchDispatcher& d = Director::instance().touchDispatcher();
    if (enabled)
        d.addKeyHandler(this);
    else
        d.removeKeyHandler(this);
}

void Layer::onEnter() {
    // This must come first: it sets m_running, without which registerTouches does nothing.
    Node::onEnter();
    registerTouches();
    if (m_keypadEnabled) Director::instance().touchDispatcher().addBackKeyHandler(this);
    if (m_keyboardEnabled) Director::instance().touchDispatcher().addKeyHandler(this);
}

void Layer::onExit() {
    Node::onExit();
    unregisterTouches();
    Director::instance().touchDispatcher().removeBackKeyHandler(this);
    Director::instance().touchDispatcher().removeKeyHandler(this);
}

bool Layer::onTouchBegan(Touch*) { return false; }

}  // namespace fw
