// Touch dispatch: priority, claiming and swallowing, changes during dispatch, the Back key, and
// layers whose registration follows the stage.
#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;

namespace {

// A plain handler that writes what it gets to a shared journal.
struct Recorder : TouchHandler {
    // The journal is borrowed, so it must outlive the recorder. With claim left at true the
    // recorder takes each touch it is asked about and goes on to receive its moves and its end.
    Recorder(std::string n, std::vector<std::string>* j, bool claim = true)
        : name(std::move(n)), journal(j), claims(claim) {}
    bool onTouchBegan(Touch*) override {
        journal->push_back(name + ".began");
        // The entry is written before the hook runs, so the journal shows the call even when the
        // hook changes the registrations. An empty hook is skipped.
        if (onBegan) onBegan();
        return claims;
    }
    void onTouchMoved(Touch*) override { journal->push_back(name + ".moved"); }
    void onTouchEnded(Touch*) override { journal->push_back(name + ".ended"); }
    void onTouchCancelled(Touch*) override { journal->push_back(name + ".cancelled"); }
    std::string name;
    std::vector<std::string>* journal;
    bool claims;
    std::function<void()> onBegan;
};

struct BackRecorder : BackKeyHandler {
    BackRecorder(std::string n, std::vector<std::string>* j) : name(std::move(n)), journal(j) {}
    void onBackKey() override {
        journal->push_back(name);
        if (onBack) onBack();
    }
    std::string name;
    std::vector<std::string>* journal;
    std::function<void()> onBack;
};

class TouchTest : public FwTest {
protected:
    TouchDispatcher& touches() { return director().touchDispatcher(); }
    // Calls the dispatcher directly with one touch through its whole life, without the event queue
    // or a frame, so the journal can be read as soon as this returns.
    void gesture() {
        Touch t;
        t.location = Vec2(1, 1);
        touches().touchBegan(t);
        touches().touchMoved(t);
        touches().touchEnded(t);
    }
};

TEST_F(TouchTest, PriorityThenMostRecentFirstAndSwallowingStopsTheSearch) {
    // Lower numbers are asked first, and equal ones newest first: second0 was added after first0,
    // both at 0, so it comes before it, and low at 10 comes last. All four claim without
    // swallowing, so each also gets the move and the end, in the same order.
    Recorder low("low", &journal), menu("menu", &journal), first0("first0", &journal), second0("second0", &journal);
    touches().addHandler(&low, 10, false);
    touches().addHandler(&first0, 0, false);
    touches().addHandler(&menu, kMenuTouchPriority, false);
    touches().addHandler(&second0, 0, false);
    gesture();
    EXPECT_EQ(journal, (std::vector<std::string>{"menu.began", "second0.began", "first0.began", "low.began",
                                                 "menu.moved", "second0.moved", "first0.moved", "low.moved",
                                                 "menu.ended", "second0.ended", "first0.ended", "low.ended"}));

    // A swallowing claimer hides the touch from everything after it.
    journal.clear();
    // Adding a registered handler again changes nothing, so it has to be removed first for the
    // swallowing flag to take effect.
    touches().removeHandler(&second0);
    touches().addHandler(&second0, 0, true);
    gesture();
    // The menu claims but does not swallow, so the search goes on to second0, which does both.
    // first0 and low are never asked and therefore get no move or end either.
    EXPECT_EQ(journal, (std::vector<std::string>{"menu.began", "second0.began", "menu.moved", "second0.moved",
                                                 "menu.ended", "second0.ended"}));
}

TEST_F(TouchTest, OnlyClaimersGetTheRestOfTheTouchAndANonClaimerDoesNotSwallow) {
    Recorder passer("passer", &journal, false), taker("taker", &journal);
    touches().addHandler(&taker, 5, true);
    touches().addHandler(&passer, 0, true);  // swallows, but does not claim: the search goes on
    gesture();
    EXPECT_EQ(journal, (std::vector<std::string>{"passer.began", "taker.began", "taker.moved", "taker.ended"}));

    // Registering twice changes nothing; a priority change reorders.
    touches().addHandler(&taker, -500, true);
    EXPECT_EQ(touches().handlerCount(), 2u);
    // At 5 the taker came after the passer's 0; at -1 it comes before it, which the first journal
    // entry shows.
    touches().setPriority(&taker, -1);
    journal.clear();
    gesture();
    EXPECT_EQ(journal.front(), "taker.began");
}

TEST_F(TouchTest, ChangesDuringDispatchTakeEffectAfterTheEvent) {
    // a and b refuse the touch, so the search runs on past them and only the changes made in the
    // hook decide who is asked.
    Recorder a("a", &journal, false), b("b", &journal, false), added("added", &journal), victim("victim", &journal);
    touches().addHandler(&a, 0, false);
    touches().addHandler(&victim, 2, false);
    touches().addHandler(&b, 1, false);
    a.onBegan = [&] {
        touches().addHandler(&added, -10, true);  // would come first: only from the next touch
        touches().removeHandler(&victim);         // not asked again, even in this event
    };
    Touch t;
    touches().touchBegan(t);
    // The victim at 2 would have been third, after a at 0 and b at 1, but a's hook removed it
    // before its turn came.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.began", "b.began"}));
    EXPECT_TRUE(touches().hasHandler(&added));
    EXPECT_FALSE(touches().hasHandler(&victim));
    a.onBegan = nullptr;
    journal.clear();
    touches().touchBegan(t);
    // The new handler at -10 is asked first, claims and swallows, so a and b stay silent this
    // time.
    EXPECT_EQ(journal, (std::vector<std::string>{"added.began"}));

    // A claimer removed while holding the touch stops receiving it.
    journal.clear();
    touches().removeHandler(&added);
    // The removed handler was the only claimer, as a and b were not asked, so nobody is left to
    // hear the end.
    touches().touchEnded(t);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TouchTest, CancelAllCancelsTheClaimersOnce) {
    Recorder a("a", &journal), b("b", &journal, false);
    touches().addHandler(&a, 0, false);
    touches().addHandler(&b, 1, false);
    Touch t;
    touches().touchBegan(t);
    touches().cancelAll();
    touches().cancelAll();
    touches().touchEnded(t);
    // The first cancel ends the touch for its claimer, so the second cancel and the late end find
    // nobody. b had refused the touch and is not told of the cancelling.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.began", "b.began", "a.cancelled"}));
}

TEST_F(TouchTest, BackKeyGoesToEveryHandlerInOrderOfRegistration) {
    BackRecorder first("first", &journal), second("second", &journal), third("third", &journal), late("late", &journal);
    touches().addBackKeyHandler(&first);
    touches().addBackKeyHandler(&second);
    touches().addBackKeyHandler(&third);
    touches().addBackKeyHandler(&first);  // again: no change
    first.onBack = [&] {
        touches().removeBackKeyHandler(&second);  // skipped in this delivery
        touches().addBackKeyHandler(&late);       // only from the next key
    };
    touches().backKey();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third"}));
    first.onBack = nullptr;
    journal.clear();
    touches().backKey();
    // The first handler keeps its original place despite its second registration, and the late one
    // is appended behind those already there.
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third", "late"}));
}

// A layer that records touches and the Back key.
class ProbeLayer : public Layer {
public:
    // The caller gets a layer it does not own: it must be added to a parent or retained to be
    // kept. Name and journal are set here, and the callbacks use the journal without a null check,
    // so layers have to be made this way.
    static ProbeLayer* create(std::string name, std::vector<std::string>* journal) {
        ProbeLayer* l = new ProbeLayer();
        l->init();
        l->m_name = std::move(name);
        l->m_journal = journal;
        l->autorelease();
        return l;
    }
    bool onTouchBegan(Touch*) override {
        m_journal->push_back(m_name + ".began");
        return true;
    }
    void onTouchEnded(Touch*) override { m_journal->push_back(m_name + ".ended"); }
    void onBackKey() override {
        m_journal->push_back(m_name + ".back");
        // Runs last, so no member is touched after the hook has taken the layer off the stage.
        if (onBack) onBack(this);
    }
    std::function<void(ProbeLayer*)> onBack;

private:
    std::string m_name;
    std::vector<std::string>* m_journal = nullptr;
};

TEST_F(TouchTest, LayersRegisterWhileOnTheStage) {
    Scene* scene = runEmptyScene();
    ProbeLayer* layer = ProbeLayer::create("layer", &journal);
    EXPECT_EQ(layer->getContentSize(), Size(480, 800));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    // Enabling before the layer has a stage only records the wish; adding it to the running scene
    // does the registering.
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    EXPECT_FALSE(touches().hasHandler(layer));  // not on the stage yet
    scene->addChild(layer);
    EXPECT_TRUE(touches().hasHandler(layer));
    EXPECT_TRUE(touches().hasBackKeyHandler(layer));

    tap(10, 10);
    back();
    runFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"layer.began", "layer.ended", "layer.back"}));

    // The test's own reference keeps the layer alive while it has no parent; the release at the
    // end balances it.
    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(touches().hasHandler(layer));
    EXPECT_FALSE(touches().hasBackKeyHandler(layer));
    scene->addChild(layer);
    // The enabled flag survives leaving the stage, so adding the layer back registers it without
    // another call.
    EXPECT_TRUE(touches().hasHandler(layer));
    layer->setTouchEnabled(false);
    EXPECT_FALSE(touches().hasHandler(layer));
    layer->release();
}

TEST_F(TouchTest, ALayerMayRemoveItselfFromItsBackKeyHandler) {
    Scene* scene = runEmptyScene();
    ProbeLayer* a = ProbeLayer::create("a", &journal);
    ProbeLayer* b = ProbeLayer::create("b", &journal);
    a->setKeypadEnabled(true);
    b->setKeypadEnabled(true);
    scene->addChild(a);
    scene->addChild(b);
    // a was added first and hears the key first. It removes b as well, so b must be skipped in the
    // same delivery and only a.back is recorded.
    a->onBack = [b](ProbeLayer* self) {
        self->removeFromParent();  // the last reference but the dispatcher's hold
        b->removeFromParent();
    };
    back();
    runFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.back"}));
    // The one node left is the scene, so neither layer is kept alive by the dispatcher once the
    // delivery is over.
    EXPECT_EQ(nodesLeft(), 1u);
}

}  // namespace

namespace {

// The prefixes "handler." and "field." tell in a shared journal which side a key reached. Key
// releases are not recorded.
struct KeyRecorder : KeyHandler {
    explicit KeyRecorder(std::vector<std::string>* j) : journal(j) {}
    void onKeyDown(Key key) override { journal->push_back(std::string("handler.") + keyName(key)); }
    void onStick(const Vec2&) override { journal->push_back("handler.stick"); }
    std::vector<std::string>* journal;
};

struct TextRecorder : TextReceiver {
    explicit TextRecorder(std::vector<std::string>* j) : journal(j) {}
    void onText(const std::string& text) override { journal->push_back("field.text " + text); }
    void onTextKey(Key key) override { journal->push_back(std::string("field.") + keyName(key)); }
    std::vector<std::string>* journal;
};

}  // namespace

// An open text field hears the keys, the text and the Back key (as Escape, once, however it came) and
// nothing else does; without one, text goes nowhere and the keys go where they always went.
TEST_F(TouchTest, AnOpenTextFieldHasTheKeysToItself) {
    // Hides the journal the other tests share, so this test's recorders write to a list of their
    // own.
    std::vector<std::string> journal;
    BackRecorder back("back", &journal);
    KeyRecorder keys(&journal);
    TextRecorder field(&journal);
    touches().addBackKeyHandler(&back);
    touches().addKeyHandler(&keys);
    using Type = InputEvent::Type;
    // Runs one frame per event, so each is delivered before the next is queued. Callers name only
    // the fields their event type uses; the rest keep filler values.
    const auto send = [](Type type, Key key = Key::Left, PadButton button = PadButton::A, std::string text = "") {
        InputEvent e;
        e.type = type;
        e.key = key;
        e.button = button;
        e.text = std::move(text);
        eventQueue().push(e);
        director().mainLoop();
    };
    const auto press = [&](Key key) {
        send(Type::KeyDown, key);
        send(Type::KeyUp, key);
    };
    const auto pad = [&](PadButton button) {
        send(Type::ButtonDown, Key::Left, button);
        send(Type::ButtonUp, Key::Left, button);
    };
    const auto everything = [&] {
        send(Type::Text, Key::Left, PadButton::A, "ab");
        press(Key::Backspace);
        press(Key::Return);
        press(Key::Escape);
        send(Type::Back);
        pad(PadButton::A);
        pad(PadButton::B);
        send(Type::Stick);
    };
    touches().setTextReceiver(&field);
    EXPECT_TRUE(touches().isKeyTaken(Key::Up));
    everything();
    // Text, Backspace and Return come first, then Escape from the key, Escape from the Back event,
    // Return from pad button A and Escape from pad button B. The stick leaves no entry, and
    // neither the key handler nor the Back handler hears anything.
    EXPECT_EQ(journal, (std::vector<std::string>{"field.text ab", "field.backspace", "field.return", "field.escape",
                                                 "field.escape", "field.return", "field.escape"}));
    journal.clear();
    touches().setTextReceiver(nullptr);
    everything();
    // Without a field the text is dropped. The Escape key reaches both the Back handler and the
    // key handler, in that order, while the Back event and pad button B reach the Back handler
    // alone. Button A still arrives as Return.
    EXPECT_EQ(journal, (std::vector<std::string>{"handler.backspace", "handler.return", "back", "handler.escape",
                                                 "back", "handler.return", "back", "handler.stick"}));
    touches().removeAll();
    EXPECT_EQ(touches().textReceiver(), nullptr);
}
