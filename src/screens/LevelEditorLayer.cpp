// The level editor: the session, the grid of cells (a menu that paints along a drag), the palette, the
// buttons.
#include "screens/LevelEditorLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "fw/Clipboard.h"
#include "fw/Director.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Grid.h"
#include "rules/LevelCheck.h"
#include "rules/Levels.h"
#include "rules/PlayerLevels.h"
#include "rules/Themes.h"
#include "screens/GameScene.h"
#include "screens/LevelExit.h"
#include "screens/MyLevelsLayer.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/GlyphText.h"

namespace {

constexpr float kTextScale = 0.75f;
constexpr float kTextWidth = 450.f;
constexpr int kMessageLines = 2;
constexpr float kMessagePitch = 19.f;

std::string bubbleFrame(int kind) {
    // Room for the 11 fixed characters, the 11 of the longest int and the terminator. Kind 3 gives
    // "bubble_3.png".
    char name[24];
    std::snprintf(name, sizeof name, "bubble_%d.png", kind);
    return name;
}

}  // namespace

// The cells as menu items: a key or a pad reaches each, activating it paints it as a stroke of its own;
// a finger paints every cell it passes over, the whole drag one stroke.
class PaintMenu : public fw::Menu {
public:
    static PaintMenu* create(LevelEditorLayer* editor) {
        PaintMenu* menu = new (std::nothrow) PaintMenu();
        if (!menu || !menu->init()) {
            delete menu;
            return nullptr;
        }
        menu->m_editor = editor;
        menu->autorelease();
        return menu;
    }
    bool onTouchBegan(fw::Touch* touch) override {
        int row = 0, col = 0;
        // A touch that is not near a cell is refused, which leaves it to the other buttons.
        if (!isVisible() || !LevelEditorLayer::cellAt(touch->getLocation(), row, col)) return false;
        m_painting = true;
        m_last = touch->getLocation();
        // Opened before the first cell is painted, so that this cell belongs to the same stroke as
        // the rest of the drag.
        m_editor->beginStroke();
        m_editor->paintCell(row, col);
        return true;
    }
    // Every cell along the way from the last point, however far the finger went between two reports.
    void onTouchMoved(fw::Touch* touch) override {
        if (!m_painting) return;
        const fw::Vec2 to = touch->getLocation();
        const float dx = to.x - m_last.x, dy = to.y - m_last.y;
        // A move of (30, 40) is 50 points long: 50 / 8 rounds up to 7 samples about 7 points
        // apart. At least one step is taken, so a report without movement does not divide by zero
        // below.
        const int steps = std::max(1, int(std::ceil(std::sqrt(dx * dx + dy * dy) / kStep)));
        // Starts at 1 because the last point was already sampled by the previous report.
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            int row = 0, col = 0;
            if (LevelEditorLayer::cellAt(fw::Vec2(m_last.x + dx * t, m_last.y + dy * t), row, col))
                m_editor->paintCell(row, col);
        }
        m_last = to;
    }
    void onTouchEnded(fw::Touch*) override { finish(); }
    void onTouchCancelled(fw::Touch*) override { finish(); }
    void onExit() override {
        // Leaving the stage in the middle of a drag must still close the stroke, since the draft
        // lives on in the session.
        finish();
        fw::Menu::onExit();
    }

private:
    void finish() {
        // Makes the end of a stroke happen once, however many of the end, cancel and exit calls
        // arrive.
        if (!m_painting) return;
        m_painting = false;
        m_editor->endStroke();
    }
    static constexpr float kStep = 8.f;    // points between the samples of a move
    LevelEditorLayer* m_editor = nullptr;  // the parent
    bool m_painting = false;
    fw::Vec2 m_last;
};

// A cell for the keys: Up and Down keep its column, so the focus zigzags straight up and down the
// hexagonal rows instead of drifting to one side; Left, Right and the way off the grid are the key
// focus's own.
class CellItem : public fw::MenuItem {
public:
    static CellItem* create(fw::Node* picture, int row, int col, fw::MenuFn paint) {
        CellItem* item = new (std::nothrow) CellItem();
        if (!item || !item->initWith(picture, nullptr, std::move(paint))) {
            delete item;
            return nullptr;
        }
        item->m_row = row;
        item->m_col = col;
        item->autorelease();
        return item;
    }
    bool onFocusedKey(fw::Key key) override {
        // Returning false leaves the key to the key focus's own moves; so does a step off the top
        // or bottom row.
        if (key != fw::Key::Up && key != fw::Key::Down) return false;
        const int row = m_row + (key == fw::Key::Down ? 1 : -1);
        if (row < 0 || row >= rules::kMaxLevelRows || !getParent()) return false;
        // Cells are found by the tag buildGrid gave them: the base, plus the row times the
        // columns, plus the column.
        auto* next = dynamic_cast<fw::MenuItem*>(
            getParent()->getChildByTag(LevelEditorLayer::kCellTagBase + row * rules::kLevelColumns + m_col));
        return fw::Director::instance().keyFocus().focusOn(next);
    }

private:
    CellItem() = default;
    int m_row = 0, m_col = 0;
};

// Gives the array declared in the class its storage, which indexing a static constexpr member
// required before C++17.
constexpr float LevelEditorLayer::kButtonX[3];

// Made on first use and kept for the rest of the run. The layer is destroyed and built again
// around a test play, so the draft, the chosen paint, the message and the unsaved mark live here
// and not in the layer.
LevelEditorLayer::Session& LevelEditorLayer::session() {
    static Session s;
    return s;
}

// Starts a new editing session: the previous draft, its undo steps and the chosen paint are
// dropped. The session must be filled before scene() is called, because init shows what it holds.
fw::Scene* LevelEditorLayer::sceneFor(const LevelLayout& layout, bool saved) {
    Session& s = session();
    s = Session();
    s.draft = LevelDraft(layout);
    s.name = layout.name;
    s.author = layout.author;
    s.unsaved = !saved;
    s.message = saved ? "" : "Tap or drag on the field to paint; pick a colour or the eraser below.";
    return scene();
}

// Opens the editor on the session as it stands, which is how a test play comes back to the same
// draft.
fw::Scene* LevelEditorLayer::scene() {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    LevelEditorLayer* layer = create();
    if (!layer) return nullptr;
    s->addChild(layer);
    return s;
}

LevelEditorLayer* LevelEditorLayer::create() {
    LevelEditorLayer* layer = new (std::nothrow) LevelEditorLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LevelEditorLayer::init() {
    if (!fw::Layer::init()) return false;
    // Comes before the first ml_ picture is asked for; without the sheet the editor does not open.
    if (!ui::loadPlayerLevelsSheet()) return false;
    // An empty sprite for now: refresh gives it the background that suits the number of rows.
    m_background = ui::addPicture(this, fw::Sprite::create(), fw::Vec2(240, 400), 0);
    ui::addPicture(this, ui::frame("ml_tray.png"), fw::Vec2(240, 131), 3);
    if (!buildGrid() || !buildPalette()) return false;

    m_name = GlyphText::create("", kTextWidth / kTextScale);
    if (!m_name) return false;
    m_name->setScale(kTextScale);
    m_name->setPosition(240, kNameY);
    addChild(m_name, 6);
    for (int i = 0; i < kMessageLines; ++i) {
        GlyphText* line = GlyphText::create("", kTextWidth / kTextScale);
        if (!line) return false;
        line->setScale(kTextScale);
        line->setTint(fw::Color4B(255, 236, 160, 255));
        line->setPosition(240, kMessageY + kMessagePitch * (float(kMessageLines - 1) / 2.f - float(i)));
        addChild(line, 6);
        m_message.push_back(line);
    }

    struct Button {
        const char* normal;
        const char* pressed;
        void (LevelEditorLayer::*member)(fw::Ref*);
        float x, y;
    };
    const Button buttons[] = {
        {"ml_undo1.png", "ml_undo2.png", &LevelEditorLayer::undo, kButtonX[0], kButtonsY1},
        {"ml_checkbtn1.png", "ml_checkbtn2.png", &LevelEditorLayer::checkLevel, kButtonX[1], kButtonsY1},
        {"ml_test1.png", "ml_test2.png", &LevelEditorLayer::testLevel, kButtonX[2], kButtonsY1},
        {"ml_save1.png", "ml_save2.png", &LevelEditorLayer::saveLevel, kButtonX[1], kButtonsY2},
        {"ml_share1.png", "ml_share2.png", &LevelEditorLayer::shareLevel, kButtonX[2], kButtonsY2},
    };
    for (const Button& b : buttons) {
        if (!ui::addMenu(this, ui::frameItem(b.normal, b.pressed, this, b.member), fw::Vec2(b.x, b.y), 10))
            return false;
    }
    if (!ui::addMenu(this, ui::frameItem("bubblebackbtn1.png", "bubblebackbtn2.png", this, &LevelEditorLayer::menuBack),
                     fw::Vec2(70, kButtonsY2), 10))
        return false;

    // Shows again the message left in the session. This and refresh write into the texts, the grid
    // and the ring, so both have to wait until those are built.
    say(session().message);
    refresh();
    setKeypadEnabled(true);
    return true;
}

// ----- the grid

fw::Vec2 LevelEditorLayer::cellPosition(int row, int col) { return cellCentreAt(row, col, 0); }

// Finds the cell whose centre is nearest to the point, within kPaintReach. The limit shrinks to
// each closer cell found, and squared distances are compared, which spares the roots. When nothing
// is in reach, row and col are left as they were.
bool LevelEditorLayer::cellAt(const fw::Vec2& point, int& row, int& col) {
    float best = kPaintReach * kPaintReach;
    bool found = false;
    for (int r = 0; r < rules::kMaxLevelRows; ++r) {
        for (int c = 0; c < rules::kLevelColumns; ++c) {
            const fw::Vec2 p = cellPosition(r, c);
            const float dx = p.x - point.x, dy = p.y - point.y;
            if (dx * dx + dy * dy > best) continue;
            best = dx * dx + dy * dy;
            row = r;
            col = c;
            found = true;
        }
    }
    return found;
}

bool LevelEditorLayer::buildGrid() {
    PaintMenu* grid = PaintMenu::create(this);
    if (!grid) return false;
    m_grid = grid;
    m_grid->setPosition(0, 0);
    addChild(m_grid, 2);
    for (int r = 0; r < rules::kMaxLevelRows; ++r) {
        for (int c = 0; c < rules::kLevelColumns; ++c) {
            // Runs when a key or a pad activates the cell, and opens and closes its own stroke, so
            // each press is one undo step. A finger goes through PaintMenu's touch handlers
            // instead.
            fw::MenuItem* item = CellItem::create(ui::frame("ml_cell.png"), r, c, [this, r, c](fw::Ref*) {
                beginStroke();
                paintCell(r, c);
                endStroke();
            });
            if (!item) return false;
            item->setPosition(cellPosition(r, c));
            const fw::Size size = item->getContentSize();
            // Created empty and hidden or given a picture later by refresh, which finds it by
            // kBubbleTag.
            fw::Sprite* bubble = fw::Sprite::create();
            if (bubble) ui::addPicture(item, bubble, fw::Vec2(size.width / 2, size.height / 2), 1, kBubbleTag);
            m_grid->addChild(item, 0, kCellTagBase + r * rules::kLevelColumns + c);
        }
    }
    return true;
}

bool LevelEditorLayer::buildPalette() {
    // Kind 0 is the eraser and the bubble kinds follow from 1, hence the inclusive end. refresh
    // places the ring with the same x formula, so the two must change together.
    for (int kind = 0; kind <= rules::kBubbleKinds; ++kind) {
        const std::string picture = kind == 0 ? "ml_eraser.png" : bubbleFrame(kind);
        fw::MenuItem* item =
            fw::MenuItem::create(ui::frame(picture), ui::frame(picture), nullptr, [this, kind](fw::Ref*) {
                playButtonSound();
                choosePaint(kind);
            });
        if (!ui::addMenu(this, item, fw::Vec2(kPaletteX0 + kPalettePitch * float(kind), kPaletteY), 8)) return false;
    }
    m_ring = ui::addPicture(this, ui::frame("ml_ring.png"), fw::Vec2(0, 0), 9);
    return true;
}

// Redraws the whole screen from the session. The layer keeps no copy of the level, so whatever
// changes the draft, the paint, the name or the unsaved mark has to call this afterwards.
void LevelEditorLayer::refresh() {
    const Session& s = session();
    const LevelLayout& layout = s.draft.layout();
    for (int r = 0; r < rules::kMaxLevelRows; ++r) {
        for (int c = 0; c < rules::kLevelColumns; ++c) {
            fw::Node* item = m_grid->getChildByTag(kCellTagBase + r * rules::kLevelColumns + c);
            auto* bubble = item ? dynamic_cast<fw::Sprite*>(item->getChildByTag(kBubbleTag)) : nullptr;
            if (!bubble) continue;
            // The grid shows the most rows a level may have, while the layout may hold fewer; its
            // cells are read only for rows it has, and the others count as empty.
            const int kind = r < layout.rows ? layout.cell(r, c) : 0;
            // An empty cell keeps its old picture and is merely hidden, as there is no frame for
            // kind 0.
            if (kind > 0) bubble->setSpriteFrame(bubbleFrame(kind));
            bubble->setVisible(kind > 0);
        }
    }
    if (m_ring) m_ring->setPosition(kPaletteX0 + kPalettePitch * float(s.paint), kPaletteY);
    // The field shows the background of the theme the level plays in.
    if (const themes::Theme* theme = themes::theme(themes::themeOfRowCount(layout.rows)))
        if (m_background && m_background->imageName() != theme->background)
            m_background->setSpriteFrame(theme->background);
    const int bubbles = layout.bubbleCount();
    // For example "Arrow*: 1 bubble, 3 rows", where the star marks unsaved changes.
    m_name->setText(s.name + (s.unsaved ? "*" : "") + ": " + std::to_string(bubbles) +
                    (bubbles == 1 ? " bubble, " : " bubbles, ") + std::to_string(layout.rows) +
                    (layout.rows == 1 ? " row" : " rows"));
}

void LevelEditorLayer::say(const std::string& text) {
    // The full text is kept for the next time the layer is built, even when the lines below show
    // it shortened. init passes this same string in, which makes this a harmless self-assignment.
    session().message = text;
    std::vector<std::string> lines = GlyphText::wrap(text, kTextWidth / kTextScale);
    // A text that wraps to three or more lines keeps the first two, and the second ends in dots.
    if (lines.size() > m_message.size()) {
        lines.resize(m_message.size());
        lines.back() += "...";
    }
    // Goes over all the lines and not just the text's, so a short message wipes what a longer one
    // left behind.
    for (size_t i = 0; i < m_message.size(); ++i) m_message[i]->setText(i < lines.size() ? lines[i] : "");
}

// Joins the lines as they appear on the screen, so a shortened message comes back shortened.
std::string LevelEditorLayer::messageShown() const {
    std::string out;
    for (const GlyphText* line : m_message) {
        if (line->shown().empty()) continue;
        if (!out.empty()) out += ' ';
        out += line->shown();
    }
    return out;
}

// ----- painting

void LevelEditorLayer::choosePaint(int kind) {
    session().paint = kind;
    refresh();
}

void LevelEditorLayer::beginStroke() { session().draft.beginStroke(); }

void LevelEditorLayer::endStroke() { session().draft.endStroke(); }

void LevelEditorLayer::paintCell(int row, int col) {
    Session& s = session();
    // Only a paint the draft accepts marks the level as unsaved and redraws it.
    if (!s.draft.paint(row, col, s.paint)) return;
    s.unsaved = true;
    // New work withdraws an earlier Back warning, so the player is warned again before losing it.
    m_backArmed = false;
    refresh();
}

void LevelEditorLayer::undo(fw::Ref*) {
    playButtonSound();
    Session& s = session();
    if (!s.draft.undo()) {
        say("Nothing to undo.");
        return;
    }
    // After a save, an undo makes the draft differ from the file again.
    s.unsaved = true;
    say("");
    refresh();
}

// ----- the buttons

LevelLayout LevelEditorLayer::levelNow() const {
    // Works on a copy: the draft supplies the cells, and the name and author come from the
    // session, where sceneFor put them.
    LevelLayout layout = session().draft.layout();
    layout.name = session().name;
    layout.author = session().author;
    return layout;
}

// The gate in front of testing, checking, saving and sharing. It reports the reason itself, so
// those callers simply return.
bool LevelEditorLayer::playableNow() {
    std::string error;
    if (session().draft.playable(error)) return true;
    say("Not a level yet: " + error);
    return false;
}

void LevelEditorLayer::testLevel(fw::Ref*) {
    playButtonSound();
    if (!playableNow()) return;
    // The level and the way back are both set before the play scene is created, since that scene
    // is only told kCustomLevel.
    playerlevels::setAsPlayersLevel(levelNow());
    levelexit::set(
        [] {
            // Runs when the test game is left, not now. It calls scene() and not sceneFor, which
            // would throw the draft away.
            StartLayer::playTitleMusic();
            return LevelEditorLayer::scene();
        },
        true);
    // Clears the message in the session too, so the editor does not come back with a stale one.
    say("");
    if (GameScene* next = GameScene::create(levels::kCustomLevel)) fw::Director::instance().replaceScene(next, 0.5f);
}

void LevelEditorLayer::checkLevel(fw::Ref*) {
    playButtonSound();
    if (!playableNow()) return;
    const int shots = playerlevels::plannerShots(levelNow());
    // Zero or less means the planner found no win within its tries, which does not prove that
    // there is none.
    if (shots > 0)
        say("Winnable in " + std::to_string(shots) + (shots == 1 ? " shot." : " shots."));
    else
        say("No win found in " + std::to_string(levelcheck::kTries) + " tries: make it easier.");
}

void LevelEditorLayer::saveLevel(fw::Ref*) {
    playButtonSound();
    if (!playableNow()) return;
    std::string error;
    const LevelLayout layout = levelNow();
    // A failed save leaves the unsaved mark set, so Back still warns.
    if (!playerlevels::save(layout, error)) {
        say(error);
        return;
    }
    session().unsaved = false;
    m_backArmed = false;
    // Makes the saved file the chosen one on the player's levels screen, under the same name the
    // message gives.
    MyLevelsLayer::chosenFile() = playerlevels::fileNameFor(layout.name);
    say("Saved as " + playerlevels::fileNameFor(layout.name) + ".");
    refresh();
}

void LevelEditorLayer::shareLevel(fw::Ref*) {
    playButtonSound();
    if (!playableNow()) return;
    const std::string code = levelformat::encodeCode(levelNow());
    // The code is shown whether or not the clipboard took it; only the word in front differs.
    say(fw::copyToClipboard(code) ? "Copied: " + code : "Code: " + code);
}

void LevelEditorLayer::menuBack(fw::Ref*) {
    playButtonSound();
    // The first Back on unsaved work only arms and warns, and the second leaves. A saved level
    // leaves at once.
    if (session().unsaved && !m_backArmed) {
        m_backArmed = true;
        say("Not saved. Tap Back again to leave without saving.");
        return;
    }
    if (fw::Scene* next = MyLevelsLayer::scene()) fw::Director::instance().replaceScene(next, 0.5f);
}

// The key takes the button's path, so the warning guards it as well.
void LevelEditorLayer::onBackKey() { menuBack(this); }
