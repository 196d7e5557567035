/*
 * Turns a number into picture names and the names into a label of sprites that rises, fades and is
 * then removed. showPoints() and showCombo() drop the values that get no label and pass the rest
 * to launch(), which adds a label to this node only when it is whole. Labels share just the flag
 * that limits the log to one line, so several can float at once.
 */
#include "widgets/ScorePopups.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "fw/Actions.h"
#include "fw/Log.h"
#include "fw/Sprite.h"
#include "rules/Grid.h"

namespace {
// The list passed in holds the leading picture, and the digits go after it: 125 with the plus
// gives ptsplus, pts1, pts2, pts5.
std::vector<std::string> digitFrames(int value, std::vector<std::string> out) {
    const std::string digits = std::to_string(value);
    char name[32];
    for (char d : digits) {
        std::snprintf(name, sizeof name, ScorePopups::kDigitPattern, d - '0');
        out.emplace_back(name);
    }
    return out;
}
}  // namespace

ScorePopups* ScorePopups::create() { return fw::autoreleaseIfInit(new (std::nothrow) ScorePopups()); }

std::vector<std::string> ScorePopups::pointsFrames(int points) { return digitFrames(points, {kPlusFrame}); }

std::vector<std::string> ScorePopups::comboFrames(int combo) { return digitFrames(combo, {kComboFrame}); }

void ScorePopups::showPoints(int points, const fw::Vec2& at) {
    if (points > 0) launch(pointsFrames(points), at);
}

void ScorePopups::showCombo(int combo, const fw::Vec2& at) {
    if (combo >= 2) launch(comboFrames(combo), fw::Vec2(at.x, at.y + kComboGap));
}

void ScorePopups::launch(const std::vector<std::string>& frames, const fw::Vec2& at) {
    fw::Node* label = fw::Node::create();
    if (!label) return;
    std::vector<fw::Sprite*> parts;
    float width = 0.f;
    for (const std::string& name : frames) {
        fw::Sprite* s = fw::Sprite::createWithSpriteFrameName(name);
        if (!s) {
            if (!m_missingLogged) fw::log("ScorePopups: no picture %s, the points are not shown", name.c_str());
            m_missingLogged = true;
            return;
        }
        parts.push_back(s);
        width += s->getContentSize().width;
    }
    // Centred on the landing point, kept inside the screen.
    const float half = width / 2.f;
    // A label 80 wide landing at x = 10 is moved to x = 40, so its left edge sits at 0.
    const float x = std::min(std::max(at.x, half), float(grid::kScreenWidth) - half);
    float left = -half;
    for (fw::Sprite* s : parts) {
        const float w = s->getContentSize().width;
        s->setPosition(left + w / 2.f, 0.f);
        label->addChild(s);
        left += w;
    }
    label->setPosition(x, at.y);
    addChild(label);
    label->runAction(fw::MoveTo::create(kLifetime, fw::Vec2(x, at.y + kRise)));
    // Runs beside the rise and takes as long, 0.35 s of waiting and 0.65 s of fading, so the label
    // is removed as it reaches the top.
    label->runAction(fw::Sequence::create(fw::DelayTime::create(kFadeDelay),
                                          fw::FadeOut::create(kLifetime - kFadeDelay),
                                          fw::CallFuncN::create(this, &ScorePopups::removePopup)));
}

void ScorePopups::removePopup(fw::Node* popup) { popup->removeFromParent(); }
