/*
 * Builds numbers out of digit sprites and counts them up on a timer. Each number node keeps two
 * values: the one shown and the target it counts towards. Setting a value at once makes both
 * equal, while the animated way moves only the target and leaves numberUpdate to close the gap
 * tick by tick, going through setNumber for every change of digits. The style supplies the
 * pictures, the step and the function that makes a digit, so one implementation serves the three
 * families.
 */
#include "widgets/AFENumber.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fw/Director.h"
#include "fw/Scheduler.h"
#include "fw/Texture.h"
#include "rules/TextureKeys.h"

namespace {
constexpr float kCountInterval = 0.016666667f;

// The key is made from the node and the method, so scheduling, asking and unscheduling all name
// the same timer, and each node has at most one.
fw::CallbackKey countKey(const AFENumber* node) { return fw::CallbackKey::of(node, &AFENumber::numberUpdate); }
}  // namespace

// ----- the three families

const AFENumberStyle AFENumberSingle3::kStyle{
    "gv%d.png", 15, kNumberTextureKey, [](int d, int s) -> AFENumberSingle* { return AFENumberSingle3::create(d, s); }};
// The lambda is needed because a pointer to create, which returns the derived type, does not
// convert to a function pointer returning AFENumberSingle*.
const AFENumberStyle AFENumberSingle4::kStyle{
    "gameovernum%d.png", 10, kStartScreenTextureKey,
    [](int d, int s) -> AFENumberSingle* { return AFENumberSingle4::create(d, s); }};
// Level buttons only build their number; it never counts, the step is there for completeness.
const AFENumberStyle AFENumberSingle5::kStyle{
    "sl%d.png", 10, kStartScreenTextureKey,
    [](int d, int s) -> AFENumberSingle* { return AFENumberSingle5::create(d, s); }};

// T's constructor is protected; the friend declaration in each family class is what lets this base
// class call new on it. The result is autoreleased, so a caller that keeps it must retain it or
// add it to a parent.
template <class T>
T* AFENumberSingle::make(int digit, int spacing) {
    T* p = new (std::nothrow) T();
    if (p && p->init(digit, spacing)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

template <class T>
T* AFENumber::make(int value, int spacing) {
    T* p = new (std::nothrow) T();
    if (p && p->init(value, spacing)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

AFENumberSingle3* AFENumberSingle3::create(int d, int s) { return make<AFENumberSingle3>(d, s); }
AFENumberSingle4* AFENumberSingle4::create(int d, int s) { return make<AFENumberSingle4>(d, s); }
AFENumberSingle5* AFENumberSingle5::create(int d, int s) { return make<AFENumberSingle5>(d, s); }
AFENumber3* AFENumber3::create(int v, int s) { return make<AFENumber3>(v, s); }
AFENumber4* AFENumber4::create(int v, int s) { return make<AFENumber4>(v, s); }
AFENumber5* AFENumber5::create(int v, int s) { return make<AFENumber5>(v, s); }

// ----- digit sprite

namespace {
// The frame names of a style's ten digits, made once (a counting score changes a digit every frame).
const std::string& digitFrame(const AFENumberStyle& style, int digit) {
    struct Names {
        const char* pattern;
        std::string names[10];
    };
    static std::vector<Names> cache;
    if (digit < 0 || digit > 9) {  // not a digit: its (missing) frame name, logged where it is looked up
        static std::string other;
        char name[64];
        std::snprintf(name, sizeof name, style.digitPattern, digit);
        other = name;
        return other;
    }
    // Compares the pattern's address, not its text, which is enough because each style keeps one
    // pointer for good.
    for (const Names& n : cache)
        if (n.pattern == style.digitPattern) return n.names[digit];
    Names made;
    made.pattern = style.digitPattern;
    for (int d = 0; d < 10; ++d) {
        char name[64];
        std::snprintf(name, sizeof name, style.digitPattern, d);
        made.names[d] = name;
    }
    cache.push_back(std::move(made));
    // The reference points into the vector, and adding another style's names may move them. Use it
    // at once or copy it, as digitPicture does by returning a string.
    return cache.back().names[digit];
}
}  // namespace

std::string digitPicture(const AFENumberStyle& style, int digit) { return digitFrame(style, digit); }

bool AFENumberSingle::init(int digit, int spacing) {
    // The key must be in place before any encrypted texture that shows these digits is loaded.
    if (fw::Sprite::init())
        for (int i = 0; i < 4; ++i) fw::setTextureKeyPart(i, m_style.textureKey[i]);
    m_width = spacing;
    m_number = digit;
    m_image = fw::Sprite::createWithSpriteFrameName(digitFrame(m_style, digit));
    if (!m_image) m_image = fw::Sprite::create();  // the frame's log line is written; keep the layout
    if (m_image) {
        m_image->setPosition(0, 0);
        m_image->setAnchorPoint(fw::Vec2(0, 0));
        addChild(m_image);
    }
    setNumber(digit);
    return true;
}

void AFENumberSingle::setNumber(int digit) {
    if (digit < 0 || digit > 9 || digit == m_number) return;
    m_number = digit;
    if (m_image) m_image->setSpriteFrame(digitFrame(m_style, digit));
}

// ----- number node

AFENumber::~AFENumber() {
    // The timer's callback holds a bare pointer to this node, so it must be gone before the node
    // is.
    stopCounting();
    for (AFENumberSingle* d : m_digits) d->release();
}

void AFENumber::cleanup() {
    stopCounting();
    fw::Node::cleanup();
}

std::vector<int> AFENumber::getIntArray(int value) {
    std::vector<int> digits;
    if (value < 0) return digits;
    if (value == 0) return {0};
    while (value > 0) {
        // The remainder yields the lowest digit first, so each goes in front: 305 gives 5, 0, 3
        // and ends as [3, 0, 5].
        digits.insert(digits.begin(), value % 10);
        value /= 10;
    }
    return digits;
}

AFENumberSingle* AFENumber::buildDigit(int digit, int index) {
    AFENumberSingle* d = m_style.makeDigit(digit, m_spacing);
    if (!d) return nullptr;
    d->setAnchorPoint(fw::Vec2(0, 0));
    d->setPosition(float(index * m_spacing), 0.f);
    addChild(d);
    // The list holds its own reference besides the parent's; setNumber or the destructor gives it
    // back.
    d->retain();
    m_digits.insert(m_digits.begin() + index, d);
    return d;
}

bool AFENumber::init(int value, int spacing) {
    if (!fw::Node::init()) return false;
    m_currentNumber = m_displayedNumber = value;
    m_spacing = spacing;
    std::vector<int> digits = getIntArray(value);
    m_digitCount = int(digits.size());
    for (int i = 0; i < m_digitCount; ++i) buildDigit(digits[i], i);
    m_digitCount = int(m_digits.size());
    return true;
}

void AFENumber::setNumber(int value) {
    // Target and shown value both change, so a count still running finds them equal at its next
    // tick and stops.
    m_currentNumber = value;
    // The digits, most significant first (none for a negative value).
    int digits[12];
    int n = 0;
    if (value == 0) digits[n++] = 0;
    // Digits come out lowest first and are reversed below. A 32-bit int has at most ten, so the
    // array cannot overflow.
    for (int v = value; v > 0; v /= 10) digits[n++] = v % 10;
    std::reverse(digits, digits + n);
    m_displayedNumber = value;
    // The row grows and shrinks at its right end, and the last loop then corrects every digit.
    // From 95 to 110, a third sprite showing 0 is added, then 9 and 5 both become 1.
    for (int i = m_digitCount; i < n; ++i) buildDigit(digits[i], i);
    while (m_digitCount > n && !m_digits.empty()) {
        AFENumberSingle* last = m_digits.back();
        m_digits.pop_back();
        last->removeFromParentAndCleanup(true);
        // Gives back the list's reference, which kept the sprite alive while it was removed from
        // the parent.
        last->release();
        --m_digitCount;
    }
    m_digitCount = int(m_digits.size());
    for (int j = 0; j < m_digitCount; ++j) m_digits[j]->setNumber(j < n ? digits[j] : 0);
}

void AFENumber::setNumberWithAnimation(int value) {
    m_currentNumber = value;
    // Already counting (a landing raises the score once for every bubble it drops): it counts on to
    // the new value.
    fw::Scheduler& scheduler = fw::Director::instance().scheduler();
    if (scheduler.isScheduled(countKey(this))) return;
    scheduler.schedule(
        countKey(this), [this](float dt) { numberUpdate(dt); }, kCountInterval, -1, 0.f, false);
}

// The count may pass its target and is then pulled back. With a step of 10, going from 0 to 25
// shows 10, 20 and 30, and the fourth tick shows 25 and stops. A target below the shown value is
// therefore reached in a single tick.
void AFENumber::numberUpdate(float) {
    if (m_displayedNumber < m_currentNumber) {
        // setNumber overwrites the target with the value it shows, so the real target is saved
        // here and put back afterwards.
        const int target = m_currentNumber;
        m_displayedNumber += m_style.step;
        setNumber(m_displayedNumber);
        m_currentNumber = target;
        return;
    }
    if (m_displayedNumber > m_currentNumber) {
        setNumber(m_currentNumber);
        m_displayedNumber = m_currentNumber;
    }
    stopCounting();
}

bool AFENumber::isCounting() const { return fw::Director::instance().scheduler().isScheduled(countKey(this)); }

void AFENumber::stopCounting() { fw::Director::instance().scheduler().unschedule(countKey(this)); }
