// Numbers drawn with digit pictures: a node holding one digit sprite per decimal digit, laid out left to
// right at a fixed spacing, that shows a value at once or counts up to it on the director's scheduler.
//
// One family is written once (AFENumberSingle / AFENumber) and parameterised by its style: the digit
// picture pattern, the counting step and the texture key the digit sprites apply. The three members:
//
//   AFENumberSingle3 / AFENumber3   "gv%d.png"          step 15   the result screens' own key
//   AFENumberSingle4 / AFENumber4   "gameovernum%d.png" step 10   the start screen's key
//   AFENumberSingle5 / AFENumber5   "sl%d.png"          (never counts)  the start screen's key
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/Node.h"
#include "fw/Sprite.h"

class AFENumberSingle;

struct AFENumberStyle {
    const char* digitPattern;    // printf pattern with one %d
    int step;                    // added per counting tick
    const uint32_t* textureKey;  // four parts
    AFENumberSingle* (*makeDigit)(int digit, int spacing);
};

// One digit: draws nothing itself; its single child (the digit image) shows the digit's picture.
class AFENumberSingle : public fw::Sprite {
public:
    using fw::Sprite::init;
    virtual bool init(int digit, int spacing);
    // Shows another digit; a digit outside 0-9, or the one shown, changes nothing.
    void setNumber(int digit);
    int getNumber() const { return m_number; }
    fw::Sprite* getImage() const { return m_image; }

    int32_t m_width = 0;
    int32_t m_number = 0;
    fw::Sprite* m_image = nullptr;  // child

protected:
    explicit AFENumberSingle(const AFENumberStyle& style) : m_style(style) {}
    template <class T>
    static T* make(int digit, int spacing);
    const AFENumberStyle& m_style;
};

// The number: digit sprite i at (i * spacing, 0), anchor (0, 0); the node's origin is the lower-left
// corner of the leftmost digit.
class AFENumber : public fw::Node {
public:
    using fw::Node::init;
    ~AFENumber() override;
    virtual bool init(int value, int spacing);

    // Shows the value at once (a negative value shows no digit at all).
    void setNumber(int value);
    // Counts the display towards the value, one step per 1/60 s on the director's scheduler.
    void setNumberWithAnimation(int value);
    // One counting step (the timer's callback).
    void numberUpdate(float dt);
    bool isCounting() const;
    void cleanup() override;

    // Decimal digits, most significant first; [] for a negative value, [0] for 0.
    static std::vector<int> getIntArray(int value);

    int getDisplayedNumber() const { return m_displayedNumber; }
    int getCurrentNumber() const { return m_currentNumber; }
    const std::vector<AFENumberSingle*>& digits() const { return m_digits; }

    std::vector<AFENumberSingle*> m_digits;  // each retained, most significant first
    int32_t m_spacing = 0;
    int32_t m_digitCount = 0;
    int32_t m_displayedNumber = 0;
    int32_t m_currentNumber = 0;

protected:
    explicit AFENumber(const AFENumberStyle& style) : m_style(style) {}
    template <class T>
    static T* make(int value, int spacing);
    AFENumberSingle* buildDigit(int digit, int index);
    void stopCounting();
    const AFENumberStyle& m_style;
};

#define QV_AFE_NUMBER_FAMILY(N)                                    \
    class AFENumberSingle##N : public AFENumberSingle {            \
    public:                                                        \
        static const AFENumberStyle kStyle;                        \
        static AFENumberSingle##N* create(int digit, int spacing); \
                                                                   \
    protected:                                                     \
        AFENumberSingle##N() : AFENumberSingle(kStyle) {}          \
        friend class AFENumberSingle;                              \
    };                                                             \
    class AFENumber##N : public AFENumber {                        \
    public:                                                        \
        static AFENumber##N* create(int value, int spacing);       \
                                                                   \
    protected:                                                     \
        AFENumber##N() : AFENumber(AFENumberSingle##N::kStyle) {}  \
        friend class AFENumber;                                    \
    };

QV_AFE_NUMBER_FAMILY(3)
QV_AFE_NUMBER_FAMILY(4)
QV_AFE_NUMBER_FAMILY(5)

#undef QV_AFE_NUMBER_FAMILY

// The sprite frame that shows `digit` (0-9) in `style` (a screen names it to have its sheet decoded ahead).
std::string digitPicture(const AFENumberStyle& style, int digit);
