// Single-touch dispatch by priority with claiming and swallowing, and Back-key delivery.
#include "fw/Touch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "fw/Ref.h"

namespace fw {

namespace {
// Keeps a handler that is also a reference-counted object alive through a call, so a handler that
// removes itself (and is released) during its own callback finishes the call safely.
template <class H>
struct HoldHandler {
    // Null when the handler is not reference-counted. The hold then does nothing, and such a
    // handler has to outlive its own callback by other means.
    Ref* ref;
    explicit HoldHandler(H* h) : ref(dynamic_cast<Ref*>(h)) {
        if (ref) ref->retain();
    }
    ~HoldHandler() {
        if (ref) ref->release();
    }
    // A copy would release a second time for a single retain, so copying is ruled out.
    HoldHandler(const HoldHandler&) = delete;
    HoldHandler& operator=(const HoldHandler&) = delete;
};

// Lower priority first; among equal priorities the one registered last first.
bool comesBefore(int pa, unsigned sa, int pb, unsigned sb) { return pa != pb ? pa < pb : sa > sb; }
}  // namespace

// Puts the entry before the first one it precedes, which is only right if the list is sorted
// already. With (priority, serial) entries (0,1) and (5,2), a new (0,3) ties on priority, wins on
// the higher serial and goes to the front.
void TouchDispatcher::insertSorted(const Entry& e) {
    auto pos = std::find_if(m_handlers.begin(), m_handlers.end(),
                            [&](const Entry& o) { return comesBefore(e.priority, e.serial, o.priority, o.serial); });
    m_handlers.insert(pos, e);
}

bool TouchDispatcher::isLive(const TouchHandler* handler) const {
    for (const Entry& e : m_handlers)
        if (e.handler == handler && !e.dead) return true;
    return false;
}

void TouchDispatcher::addHandler(TouchHandler* handler, int priority, bool swallows) {
    // Adding a handler twice changes nothing, not even its priority; setPriority is the way to do
    // that. A handler removed earlier in a running dispatch no longer counts as present, so it can
    // be added again at once and gets a new serial.
    if (!handler || hasHandler(handler)) return;
    Entry e{handler, priority, swallows, ++m_serial, false};
    // Inserting now would shift the entries under the index that touchBegan is walking with. A
    // handler added from a callback therefore first takes part once flushPending has run.
    if (m_dispatching > 0)
        m_pendingAdds.push_back(e);
    else
        insertSorted(e);
}

void TouchDispatcher::removeHandler(TouchHandler* handler) {
    m_pendingAdds.erase(std::remove_if(m_pendingAdds.begin(), m_pendingAdds.end(),
                                       [&](const Entry& e) { return e.handler == handler; }),
                        m_pendingAdds.end());
    // Dropping the claim as well makes toClaimers pass over this handler for the rest of the
    // touch, even if it is still in the copied list there.
    m_claimers.erase(std::remove(m_claimers.begin(), m_claimers.end(), handler), m_claimers.end());
    if (m_dispatching > 0) {
        for (Entry& e : m_handlers)
            if (e.handler == handler) e.dead = true;
    } else {
        m_handlers.erase(
            std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const Entry& e) { return e.handler == handler; }),
            m_handlers.end());
    }
}

bool TouchDispatcher::hasHandler(const TouchHandler* handler) const {
    if (isLive(handler)) return true;
    for (const Entry& e : m_pendingAdds)
        if (e.handler == handler) return true;
    return false;
}

// The serial is kept, so among equal priorities a handler still ranks by when it was added, not by
// when its priority changed.
void TouchDispatcher::setPriority(TouchHandler* handler, int priority) {
    for (Entry& e : m_pendingAdds)
        if (e.handler == handler) e.priority = priority;
    for (Entry& e : m_handlers)
        if (e.handler == handler && !e.dead) e.priority = priority;
    if (m_dispatching > 0) {
        // Sorting is put off for the same reason as additions: touchBegan could otherwise skip a
        // handler or call one twice. The touch being dispatched keeps the old order.
        m_resort = true;
    } else {
        std::stable_sort(m_handlers.begin(), m_handlers.end(), [](const Entry& a, const Entry& b) {
            return comesBefore(a.priority, a.serial, b.priority, b.serial);
        });
    }
}

// Applies what callbacks changed during a dispatch. Sorting has to come before the additions,
// because insertSorted relies on a sorted list. Call it only when no dispatch is running, as it
// moves entries.
void TouchDispatcher::flushPending() {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [](const Entry& e) { return e.dead; }),
                     m_handlers.end());
    if (m_resort) {
        std::stable_sort(m_handlers.begin(), m_handlers.end(), [](const Entry& a, const Entry& b) {
            return comesBefore(a.priority, a.serial, b.priority, b.serial);
        });
        m_resort = false;
    }
    std::vector<Entry> adds;
    adds.swap(m_pendingAdds);
    for (const Entry& e : adds) insertSorted(e);
}

void TouchDispatcher::touchBegan(Touch& touch) {
    m_lastTouch = touch;
    m_claimers.clear();
    // A counter and not a flag, because a callback can start another dispatch, for instance
    // through cancelAll. Only the outermost one, bringing the count back to 0, may flush.
    ++m_dispatching;
    // Entries are only marked dead (never erased) and additions wait while dispatching, so the list
    // and its indices are stable here.
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        if (m_handlers[i].dead) continue;
        TouchHandler* h = m_handlers[i].handler;
        HoldHandler<TouchHandler> hold(h);
        bool claimed = h->onTouchBegan(&touch);
        // A handler that removed itself in the callback gets no claim, since its pointer must not
        // stay in m_claimers. Its swallowing is ignored too, so the touch goes on to the next
        // handler.
        if (claimed && !m_handlers[i].dead) {
            m_claimers.push_back(h);
            if (m_handlers[i].swallows) break;
        }
    }
    if (--m_dispatching == 0) flushPending();
}

template <class F>
void TouchDispatcher::toClaimers(Touch& touch, F call, bool endsTouch) {
    m_lastTouch = touch;
    // Callbacks can shrink m_claimers through removeHandler, removeAll or a nested cancelAll, so
    // the loop runs over a copy and checks each handler against the live list.
    std::vector<TouchHandler*> claimers = m_claimers;
    ++m_dispatching;
    for (TouchHandler* h : claimers) {
        // Skip handlers removed (or whose claim was dropped) earlier in this same event.
        auto claim = std::find(m_claimers.begin(), m_claimers.end(), h);
        if (claim == m_claimers.end() || !isLive(h)) continue;
        // A handler told of the end holds no claim any more: a cancelAll from a later handler's
        // callback (a scene change) must not tell it again.
        if (endsTouch) m_claimers.erase(claim);
        HoldHandler<TouchHandler> hold(h);
        call(h, &touch);
    }
    if (endsTouch) m_claimers.clear();
    if (--m_dispatching == 0) flushPending();
}

void TouchDispatcher::touchMoved(Touch& touch) {
    toClaimers(
        touch, [](TouchHandler* h, Touch* t) { h->onTouchMoved(t); }, false);
}

void TouchDispatcher::touchEnded(Touch& touch) {
    toClaimers(
        touch, [](TouchHandler* h, Touch* t) { h->onTouchEnded(t); }, true);
}

void TouchDispatcher::touchCancelled(Touch& touch) {
    toClaimers(
        touch, [](TouchHandler* h, Touch* t) { h->onTouchCancelled(t); }, true);
}

void TouchDispatcher::cancelAll() {
    if (m_claimers.empty()) return;
    // A copy, because toClaimers writes to m_lastTouch and hands the handlers a pointer to the
    // touch it was given.
    Touch touch = m_lastTouch;
    touchCancelled(touch);
}

void TouchDispatcher::addBackKeyHandler(BackKeyHandler* handler) {
    if (!handler || hasBackKeyHandler(handler)) return;
    m_backHandlers.push_back(handler);
}

void TouchDispatcher::removeBackKeyHandler(BackKeyHandler* handler) {
    m_backHandlers.erase(std::remove(m_backHandlers.begin(), m_backHandlers.end(), handler), m_backHandlers.end());
}

bool TouchDispatcher::hasBackKeyHandler(const BackKeyHandler* handler) const {
    return std::find(m_backHandlers.begin(), m_backHandlers.end(), handler) != m_backHandlers.end();
}

// Unlike a touch, the Back key cannot be claimed or swallowed: each registered handler is told in
// turn.
void TouchDispatcher::backKey() {
    if (m_textReceiver) {
        m_textReceiver->onTextKey(Key::Escape);  // a field open: Back cancels the typing, nothing else
        return;
    }
    // Those registered when the key arrived, in order of registration; one removed meanwhile is skipped.
    std::vector<BackKeyHandler*> handlers = m_backHandlers;
    for (BackKeyHandler* h : handlers) {
        if (!hasBackKeyHandler(h)) continue;
        HoldHandler<BackKeyHandler> hold(h);
        h->onBackKey();
    }
}

// ----- keys and the wheel

namespace {
// The position of a name is the numeric value of its Key, so "space" at index 4 is Key(4). The
// names must stay in step with the enum, as both keyFromName and keyName depend on it.
const char* const kKeyNames[] = {"left",   "right", "up",     "down",  "space",
                                 "return", "tab",   "escape", "shift", "backspace"};
}

// The match is exact, including case. On an unknown name, out is left as it was.
bool keyFromName(const std::string& name, Key& out) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i) {
        if (name == kKeyNames[i]) {
            out = Key(i);
            return true;
        }
    }
    return false;
}

const char* keyName(Key key) { return kKeyNames[size_t(key)]; }

namespace {
// Indexed by the value of PadButton in the same way, so "x" is PadButton(2).
const char* const kPadButtonNames[] = {"a", "b", "x", "y", "start", "back", "up", "down", "left", "right"};
}

bool padButtonFromName(const std::string& name, PadButton& out) {
    for (size_t i = 0; i < std::size(kPadButtonNames); ++i) {
        if (name == kPadButtonNames[i]) {
            out = PadButton(i);
            return true;
        }
    }
    return false;
}

const char* padButtonName(PadButton button) { return kPadButtonNames[size_t(button)]; }

// Tells whether the stick has moved enough to be worth reporting. The comparison is with the last
// reported position, not the last one read, so a slow drift adds up until one axis differs by
// kStep.
bool StickReport::update(const Vec2& raw) {
    const Vec2 moved = raw - m_reported;
    // A return to exact zero is reported however small the step. Without this, a stick last
    // reported at less than kStep from the centre would seem to stay tilted.
    const bool backToRest = raw.x == 0.f && raw.y == 0.f && moved.length() > 0.f;
    if (!backToRest && std::max(std::fabs(moved.x), std::fabs(moved.y)) < kStep) return false;
    m_reported = raw;
    return true;
}

void TouchDispatcher::addKeyHandler(KeyHandler* handler) {
    if (!handler || hasKeyHandler(handler)) return;
    m_keyHandlers.push_back(handler);
}

void TouchDispatcher::removeKeyHandler(KeyHandler* handler) {
    m_keyHandlers.erase(std::remove(m_keyHandlers.begin(), m_keyHandlers.end(), handler), m_keyHandlers.end());
}

bool TouchDispatcher::hasKeyHandler(const KeyHandler* handler) const {
    return std::find(m_keyHandlers.begin(), m_keyHandlers.end(), handler) != m_keyHandlers.end();
}

// Key handlers have no priorities and no deferred changes: adding or removing one alters
// m_keyHandlers at once, which is why the loop needs its own copy.
template <class F>
void TouchDispatcher::toKeyHandlers(F call) {
    // As with the Back key: those registered when the key arrived; one removed meanwhile is skipped.
    std::vector<KeyHandler*> handlers = m_keyHandlers;
    for (KeyHandler* h : handlers) {
        if (!hasKeyHandler(h)) continue;
        HoldHandler<KeyHandler> hold(h);
        call(h);
    }
}

void TouchDispatcher::keyDown(Key key) {
    if (m_textReceiver) {
        // Escape has come as the Back key already.
        if (key != Key::Escape) m_textReceiver->onTextKey(key);
        return;
    }
    toKeyHandlers([key](KeyHandler* h) { h->onKeyDown(key); });
}

// A text receiver does not hold this back as it does keyDown, so a handler that saw a key go down
// before a field opened still learns of its release.
void TouchDispatcher::keyUp(Key key) {
    toKeyHandlers([key](KeyHandler* h) { h->onKeyUp(key); });
}

bool TouchDispatcher::isKeyTaken(Key key) const {
    // While text is being typed, keyDown keeps keys from the key handlers, so all of them count as
    // taken.
    if (m_textReceiver) return true;
    for (const KeyHandler* h : m_keyHandlers)
        if (h->takesKey(key)) return true;
    return false;
}

void TouchDispatcher::stick(const Vec2& position) {
    if (m_textReceiver) return;
    toKeyHandlers([position](KeyHandler* h) { h->onStick(position); });
}

void TouchDispatcher::text(const std::string& typed) {
    if (m_textReceiver) m_textReceiver->onText(typed);
}

// Handlers still waiting in m_pendingAdds are left out, although handlerCount includes them.
std::vector<TouchHandler*> TouchDispatcher::handlersInOrder() const {
    std::vector<TouchHandler*> order;
    for (const Entry& e : m_handlers)
        if (!e.dead) order.push_back(e.handler);
    return order;
}

// Offers the wheel to the touch handlers in touch order, passing over those that are not a
// WheelHandler, until one returns true. The result tells whether any did.
bool TouchDispatcher::wheel(const Vec2& point, float notches) {
    const std::vector<TouchHandler*> order = handlersInOrder();
    for (TouchHandler* h : order) {
        auto* wheelHandler = dynamic_cast<WheelHandler*>(h);
        if (!wheelHandler || !isLive(h)) continue;
        HoldHandler<TouchHandler> hold(h);
        if (wheelHandler->onWheel(point, notches)) return true;
    }
    return false;
}

size_t TouchDispatcher::handlerCount() const {
    size_t n = m_pendingAdds.size();
    for (const Entry& e : m_handlers)
        if (!e.dead) ++n;
    return n;
}

void TouchDispatcher::removeAll() {
    // Claims are dropped without a cancel call, so a handler in the middle of a touch hears
    // nothing more of it.
    m_claimers.clear();
    m_backHandlers.clear();
    m_keyHandlers.clear();
    m_textReceiver = nullptr;
    m_pendingAdds.clear();
    if (m_dispatching > 0) {
        // The entries stay until flushPending erases them at the end of the dispatch; until then
        // touchBegan skips them and isLive denies them.
        for (Entry& e : m_handlers) e.dead = true;
    } else {
        m_handlers.clear();
    }
}

}  // namespace fw
