// One bubble: on the field, in the cannon (the ready bubble) or waiting beside it. It carries its kind,
// which picks its picture once, when it is made, and decides which bubbles it bursts with, and the grid
// cell it occupies once it is on the field.
#pragma once

#include <cstdint>

#include "fw/Sprite.h"

// The kind of a bubble; also the number in its picture name "bubble_%d.png".
// 0 is made only when the field is empty; 1 to 6 are the colours of the layouts.
enum BUBBLE_COLOR : int32_t {
    BUBBLE_0 = 0,
    BUBBLE_1 = 1,
    BUBBLE_2 = 2,
    BUBBLE_3 = 3,
    BUBBLE_4 = 4,
    BUBBLE_5 = 5,
    BUBBLE_6 = 6,
    BUBBLE_NONE = 12,
};

class Bubble : public fw::Sprite {
public:
    // A bubble without a picture yet: kind BUBBLE_NONE, cell (-1, -1).
    static Bubble* create();
    // A bubble showing "bubble_<kind>.png" with that kind; null (the frame's log line is written by the
    // sprite) when the picture cannot be set.
    static Bubble* createWithKind(int kind);
    ~Bubble() override;

    bool init() override;

    void setBubbleColor(BUBBLE_COLOR color) { m_bubbleColor = color; }
    BUBBLE_COLOR getBubbleColor() const { return m_bubbleColor; }
    int getRowIndex() const { return m_rowIndex; }
    int getColumnIndex() const { return m_columnIndex; }

    // A short jolt: scale to 0.9, 0.8, 1.25 and back to 1.0, 0.02 s each.
    static void attackBubblePop(fw::Sprite* sprite);
    // Pops up small (0.1) and grows to full size in half a second.
    static void popSmallToBig(fw::Sprite* sprite);

    // The cell, written directly by the code that places the bubble on the field.
    int32_t m_rowIndex = -1;
    int32_t m_columnIndex = -1;
    BUBBLE_COLOR m_bubbleColor = BUBBLE_NONE;

protected:
    Bubble() = default;
};
