#include "widgets/TextField.h"

#include <new>
#include <utility>

#include "fw/Director.h"
#include "fw/Platform.h"
#include "widgets/AFEMenu.h"
#include "widgets/GlyphText.h"

namespace {

constexpr float kLineWidth = 396.f;  // the plank's inside, less the caret
constexpr float kQuestionY = TextField::kPlankY + 64.f, kHintY = TextField::kPlankY - 60.f;
constexpr float kCountY = kHintY - 24.f;
constexpr float kSmallScale = 0.8f;
const char kCaret = '_';

// What closes the field, in the words of the keys the player has: a phone has no Return or Escape key,
// but its keyboard's Done (which types Return) and its own Back key (Escape); the desktop and the page
// name their keys. A tap beside the plank cancels everywhere.
const char* keysHint() {
    return fw::platform().name == "android" ? "Done on the keyboard: accept    Back: cancel"
                                            : "Return: done    Escape: cancel";
}

bool printable(char c) { return c >= 32 && c <= 126; }

// The end of a text that is too long for the line, after "...", so the caret and what was typed last show.
std::string tailThatFits(const std::string& text) {
    const std::string shown = text + kCaret;
    if (GlyphText::measure(shown, GlyphText::Style::Dark) <= kLineWidth) return shown;
    for (size_t cut = 1; cut < shown.size(); ++cut) {
        const std::string tail = "..." + shown.substr(cut);
        if (GlyphText::measure(tail, GlyphText::Style::Dark) <= kLineWidth) return tail;
    }
    return std::string(1, kCaret);
}

}  // namespace

TextField* TextField::open(fw::Node* parent, const std::string& question, const std::string& text, size_t maxChars,
                           Accepted accepted, std::function<void()> cancelled) {
    if (!parent) return nullptr;
    TextField* field = new (std::nothrow) TextField();
    if (!field) return nullptr;
    field->m_maxChars = maxChars;
    for (char c : text)
        if (printable(c) && field->m_text.size() < maxChars) field->m_text += c;
    field->m_accepted = std::move(accepted);
    field->m_cancelled = std::move(cancelled);
    if (!field->init() || !field->build(question)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    parent->addChild(field, kDepth, kTag);
    return field;
}

bool TextField::build(const std::string& question) {
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const fw::Vec2 origin = director.getVisibleOrigin();
    // A tap on the shade, beside the plank, cancels.
    fw::MenuItem* shade = ui::shadeItem([this](fw::Ref*) { close(false); });
    if (!shade || !shade->getNormalImage()) return false;
    shade->setOpacity(200);
    shade->setKeyFocusable(false);
    if (!ui::addMenu(this, shade, fw::Vec2(visible.width / 2, visible.height / 2 + origin.y), 0)) return false;
    // The plank takes the taps on itself (nothing happens), so only a tap beside it reaches the shade.
    if (!ui::addMenu(this, ui::inertItem(ui::frame("ml_row.png"), ui::frame("ml_row.png")), fw::Vec2(240, kPlankY), 1))
        return false;

    GlyphText* ask = GlyphText::create(question, 440.f);
    m_line = GlyphText::create("", 0.f, GlyphText::Style::Dark);
    GlyphText* hint = GlyphText::create(keysHint(), 440.f / kSmallScale);
    m_count = GlyphText::create("", 0.f);
    if (!ask || !m_line || !hint || !m_count) return false;
    ask->setPosition(240, kQuestionY);
    addChild(ask, 2);
    m_line->setAnchorPoint(fw::Vec2(0, 0.5f));
    m_line->setPosition(240 - kLineWidth / 2, kPlankY + 2);
    addChild(m_line, 2);
    for (GlyphText* small : {hint, m_count}) {
        small->setScale(kSmallScale);
        small->setTint(fw::Color4B(255, 236, 160, 255));
        addChild(small, 2);
    }
    hint->setPosition(240, kHintY);
    m_count->setPosition(240, kCountY);
    refresh();
    return true;
}

bool TextField::available() { return fw::platform().typesText; }

TextField* TextField::shown() {
    fw::Node* scene = fw::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (fw::Node* child : scene->getChildren()) {
        if (auto* field = dynamic_cast<TextField*>(child->getChildByTag(kTag))) return field;
        if (auto* field = dynamic_cast<TextField*>(child)) return field;
    }
    return nullptr;
}

void TextField::refresh() {
    m_line->setText(tailThatFits(m_text));
    m_count->setText(std::to_string(m_text.size()) + " of " + std::to_string(m_maxChars));
}

void TextField::onEnter() {
    fw::Layer::onEnter();
    fw::Director::instance().touchDispatcher().setTextReceiver(this);
}

void TextField::onExit() {
    fw::TouchDispatcher& touches = fw::Director::instance().touchDispatcher();
    if (touches.textReceiver() == this) touches.setTextReceiver(nullptr);
    fw::Layer::onExit();
}

void TextField::onText(const std::string& typed) {
    if (m_closing) return;
    bool changed = false;
    for (char c : typed) {
        if (!printable(c) || m_text.size() >= m_maxChars) continue;
        m_text += c;
        changed = true;
    }
    if (changed) refresh();
}

void TextField::onTextKey(fw::Key key) {
    if (m_closing) return;
    switch (key) {
        case fw::Key::Backspace:
            if (m_text.empty()) return;
            m_text.pop_back();
            refresh();
            return;
        case fw::Key::Return: close(true); return;
        case fw::Key::Escape: close(false); return;
        default: return;  // the arrows, Tab, Space (typed as text too) change nothing
    }
}

// The field goes first (its owner may open another, or leave the screen), then the owner hears of it.
void TextField::close(bool accept) {
    if (m_closing) return;
    m_closing = true;
    fw::RefPtr<TextField> self(this);
    Accepted accepted = std::move(m_accepted);
    std::function<void()> cancelled = std::move(m_cancelled);
    const std::string text = m_text;
    removeFromParentAndCleanup(true);
    if (accept && accepted) accepted(text);
    if (!accept && cancelled) cancelled();
}
