/*
 * Makes bubbles, deleting one that fails part-way and autoreleasing it only once it is complete,
 * and runs two scale effects on a sprite the caller passes.
 */
#include "widgets/Bubble.h"

#include <cstdio>
#include <new>

#include "fw/Actions.h"

Bubble* Bubble::create() {
    Bubble* b = new (std::nothrow) Bubble();
    if (b && b->init()) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

Bubble* Bubble::createWithKind(int kind) {
    Bubble* b = new (std::nothrow) Bubble();
    if (!b || !b->init()) {
        delete b;
        return nullptr;
    }
    char name[32];
    std::snprintf(name, sizeof name, "bubble_%d.png", kind);
    if (!b->initWithSpriteFrameName(name)) {
        delete b;  // half-made: never handed out
        return nullptr;
    }
    b->m_rowIndex = -1;
    b->m_columnIndex = -1;
    // init() left the kind at BUBBLE_NONE, so the real one is set after it. The number is not
    // range-checked here; only the picture lookup can turn a kind down.
    b->setBubbleColor(BUBBLE_COLOR(kind));
    b->autorelease();
    return b;
}

Bubble::~Bubble() = default;

bool Bubble::init() {
    if (!fw::Sprite::init()) return false;
    m_rowIndex = -1;
    m_columnIndex = -1;
    m_bubbleColor = BUBBLE_NONE;
    return true;
}

void Bubble::attackBubblePop(fw::Sprite* sprite) {
    if (!sprite) return;
    sprite->runAction(fw::Sequence::create(fw::ScaleTo::create(0.02f, 0.9f), fw::ScaleTo::create(0.02f, 0.8f),
                                           fw::ScaleTo::create(0.02f, 1.25f), fw::ScaleTo::create(0.02f, 1.0f)));
}

void Bubble::popSmallToBig(fw::Sprite* sprite) {
    if (!sprite) return;
    // The first step is so short that it acts as a jump to 0.1, so the growth starts there
    // whatever the scale was.
    sprite->runAction(fw::Sequence::create(fw::ScaleTo::create(0.0001f, 0.1f), fw::ScaleTo::create(0.5f, 1.0f)));
}
