// Single-touch dispatch and Back-key delivery.
//
// Handlers are ordered by priority, lower number first (menus use kMenuTouchPriority, -128). Among equal
// priorities the handler registered last comes first, so something shown on top (registered later) is
// asked before what lies beneath it.
//
// A touch begins: handlers are asked in order; each one whose onTouchBegan returns true claims the touch,
// and a claiming handler that swallows stops the search. Moves, the end and a cancel of that touch go only
// to the handlers that claimed it, in the same order. Registering or removing a handler while an event is
// being dispatched takes effect after that event; a handler removed during the event is not called again.
// A handler that is removed while it holds a claim simply stops receiving the touch.
//
// The Back key goes to every Back-key handler that is registered, in order of registration; so do the
// other keys, and the game pad's left stick, to the key handlers. A key no handler takes (takesKey) then
// moves or presses the key focus (fw/KeyFocus.h).
//
// While a text field is open (setTextReceiver), it alone hears the keys, the typed text and the Back key
// (as Escape); no key handler and no key focus hears a key then, and the stick moves nothing.
//
// The mouse wheel goes to the touch handlers that also take the wheel, in touch order, until one of them
// uses it (a scroll view under the pointer).
#pragma once

#include <string>
#include <vector>

#include "fw/Types.h"

namespace fw {

constexpr int kMenuTouchPriority = -128;

struct Touch {
    int id = 0;
    Vec2 location;  // design points
    Vec2 previousLocation;
    Vec2 startLocation;
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
};

class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
};

class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    virtual void onBackKey() = 0;
};

// The keys the game knows, by the names scripts use for them.
enum class Key { Left, Right, Up, Down, Space, Return, Tab, Escape, Shift, Backspace };
// "left" .. "shift"; false for any other name.
bool keyFromName(const std::string& name, Key& out);
const char* keyName(Key key);

// The game pad's buttons, by the names scripts use for them. The director turns them into keys: the
// D-pad into the arrows, A into Return, X and Y into Tab, B and Back into the Back key; Start pauses the
// game being played (fw::Application::applicationPauseGame) and otherwise presses as A does.
enum class PadButton { A, B, X, Y, Start, Back, Up, Down, Left, Right };
// "a" .. "right"; false for any other name.
bool padButtonFromName(const std::string& name, PadButton& out);
const char* padButtonName(PadButton button);

// A backend's left stick: whether a new raw position (x right, y up, each -1..1) is worth an event,
// i.e. it moved a noticeable step from the one reported last, or came back to rest.
class StickReport {
public:
    static constexpr float kStep = 0.05f;  // a share of the stick's whole travel
    bool update(const Vec2& raw);
    Vec2 reported() const { return m_reported; }

private:
    Vec2 m_reported;
};

class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    virtual void onKeyDown(Key key) = 0;
    virtual void onKeyUp(Key) {}
    // Whether this handler uses the key now; the key focus then leaves that key to it.
    virtual bool takesKey(Key) const { return false; }
    // The game pad's left stick moved: x to the right, y up, each -1..1 (0, 0 at rest).
    virtual void onStick(const Vec2&) {}
};

// An open text field: the text typed (UTF-8, as the keyboard's layout and input method make it) and the
// keys pressed meanwhile (Backspace, Return, Escape; the pad's A arrives as Return, the Back key and the
// pad's B as Escape).
class TextReceiver {
public:
    virtual ~TextReceiver() = default;
    virtual void onText(const std::string& text) = 0;
    virtual void onTextKey(Key key) = 0;
};

// Mixed into a touch handler that also takes the wheel. True when it used the notches.
class WheelHandler {
public:
    virtual ~WheelHandler() = default;
    virtual bool onWheel(const Vec2& point, float notches) = 0;
};

class TouchDispatcher {
public:
    // Registering a handler that is already registered changes nothing.
    void addHandler(TouchHandler* handler, int priority, bool swallows);
    void removeHandler(TouchHandler* handler);
    bool hasHandler(const TouchHandler* handler) const;
    void setPriority(TouchHandler* handler, int priority);

    void touchBegan(Touch& touch);
    void touchMoved(Touch& touch);
    void touchEnded(Touch& touch);
    void touchCancelled(Touch& touch);
    // Cancels every claimed touch (used when the scene changes or the app leaves the foreground).
    void cancelAll();

    void addBackKeyHandler(BackKeyHandler* handler);
    void removeBackKeyHandler(BackKeyHandler* handler);
    bool hasBackKeyHandler(const BackKeyHandler* handler) const;
    void backKey();

    void addKeyHandler(KeyHandler* handler);
    void removeKeyHandler(KeyHandler* handler);
    bool hasKeyHandler(const KeyHandler* handler) const;
    void keyDown(Key key);
    void keyUp(Key key);
    // Whether a registered key handler takes the key now.
    bool isKeyTaken(Key key) const;
    void stick(const Vec2& position);
    // The open text field (null: none); not owned, it lets go of the keys itself when it goes.
    void setTextReceiver(TextReceiver* receiver) { m_textReceiver = receiver; }
    TextReceiver* textReceiver() const { return m_textReceiver; }
    // Typed text: to the open text field, else nowhere.
    void text(const std::string& typed);
    // The live touch handlers in the order a new touch asks them.
    std::vector<TouchHandler*> handlersInOrder() const;
    // The wheel at a design point; true when a handler used it.
    bool wheel(const Vec2& point, float notches);

    size_t handlerCount() const;
    // Forgets every handler and claim (the director's reset).
    void removeAll();

private:
    struct Entry {
        TouchHandler* handler;
        int priority;
        bool swallows;
        unsigned serial;
        bool dead;
    };
    std::vector<Entry> m_handlers;
    std::vector<Entry> m_pendingAdds;
    std::vector<TouchHandler*> m_claimers;  // of the current touch
    std::vector<BackKeyHandler*> m_backHandlers;
    std::vector<KeyHandler*> m_keyHandlers;
    TextReceiver* m_textReceiver = nullptr;
    unsigned m_serial = 0;
    int m_dispatching = 0;
    bool m_resort = false;
    Touch m_lastTouch;  // for cancelAll
    void insertSorted(const Entry& e);
    void flushPending();
    bool isLive(const TouchHandler* handler) const;
    template <class F>
    void toKeyHandlers(F call);
    template <class F>
    void toClaimers(Touch& touch, F call, bool endsTouch);
};

}  // namespace fw
