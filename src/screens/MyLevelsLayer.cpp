/*
 * Lists the player's own levels in pages of rows and lets the player create, play, edit, share,
 * delete, import and rename them. reload reads the level files into m_levels, finds the chosen one
 * again and has showPage build the visible rows; a tap on a row goes through choose, and the
 * buttons act on what chosen returns. The choice is remembered as a file name in chosenFile, so it
 * outlives both a reload and this layer. Actions that change files set or clear that name first,
 * then call reload, then say their result, because reload may write a message of its own.
 */
#include "screens/MyLevelsLayer.h"

#include <algorithm>
#include <new>

#include "fw/Clipboard.h"
#include "fw/Director.h"
#include "fw/Documents.h"
#include "fw/Log.h"
#include "fw/Sprite.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Levels.h"
#include "screens/GameScene.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelEditorLayer.h"
#include "screens/LevelExit.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/GlyphText.h"
#include "widgets/TextField.h"

namespace {

// Wrapping works in unscaled units, so the width is divided by the scale: 440 / 0.8 = 550 units of
// text fill 440 on screen.
constexpr float kMessageScale = 0.8f;
constexpr float kMessageWidth = 440.f;
constexpr float kMessagePitch = 20.f;
constexpr int kMessageLines = 3;
constexpr float kNameScale = 0.95f;

// A labelled button of the player's levels sheet, from its normal and pressed pictures.
template <class T>
fw::Menu* addButton(fw::Node* parent, const char* normal, const char* pressed, T* target, void (T::*member)(fw::Ref*),
                    float x, float y) {
    return ui::addMenu(parent, ui::frameItem(normal, pressed, target, member), fw::Vec2(x, y), 10);
}

}  // namespace

constexpr float MyLevelsLayer::kButtonX[3];

// A function-local static, so the choice survives the replacement of this scene by the editor or
// the play scene. It holds a file name and not an index, because indexes shift when levels are
// added or removed. Callers assign through the returned reference.
std::string& MyLevelsLayer::chosenFile() {
    static std::string file;
    return file;
}

fw::Scene* MyLevelsLayer::scene() {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    MyLevelsLayer* layer = create();
    if (!layer) return nullptr;
    s->addChild(layer);
    return s;
}

MyLevelsLayer* MyLevelsLayer::create() {
    MyLevelsLayer* layer = new (std::nothrow) MyLevelsLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Reached with a null layer when the allocation failed; deleting null does nothing.
    delete layer;
    return nullptr;
}

bool MyLevelsLayer::init() {
    if (!fw::Layer::init()) return false;
    // The sheet is loaded before the first ml_ picture is asked for; without it the screen is not
    // built.
    if (!ui::loadPlayerLevelsSheet()) return false;
    ui::addPicture(this, ui::frame("selectmap.png"), fw::Vec2(240, 400), 0);
    ui::addPicture(this, ui::frame("ml_title.png"), fw::Vec2(240, 741), 5);
    ui::addPicture(this, ui::frame("ml_footer.png"), fw::Vec2(240, 48), 5);

    // The rows get a node of their own so that showPage can clear them all without touching the
    // buttons, pictures or message.
    m_rows = fw::Node::create();
    if (!m_rows) return false;
    addChild(m_rows, 2);
    // The lines are stacked from the top: with three of them the offsets from kMessageY are +20, 0
    // and -20. A line that cannot be made fails init, so say and messageLines can use each entry
    // without a null check.
    for (int i = 0; i < kMessageLines; ++i) {
        GlyphText* line = GlyphText::create("", kMessageWidth / kMessageScale);
        if (!line) return false;
        line->setScale(kMessageScale);
        line->setPosition(240, kMessageY + kMessagePitch * (float(kMessageLines - 1) / 2.f - float(i)));
        addChild(line, 6);
        m_message.push_back(line);
    }

    addButton(this, "ml_new1.png", "ml_new2.png", this, &MyLevelsLayer::newLevel, kButtonX[0], kButtonsY1);
    addButton(this, "ml_play1.png", "ml_play2.png", this, &MyLevelsLayer::playLevel, kButtonX[1], kButtonsY1);
    addButton(this, "ml_edit1.png", "ml_edit2.png", this, &MyLevelsLayer::editLevel, kButtonX[2], kButtonsY1);
    addButton(this, "ml_share1.png", "ml_share2.png", this, &MyLevelsLayer::shareLevel, kButtonX[0], kButtonsY2);
    addButton(this, "ml_delete1.png", "ml_delete2.png", this, &MyLevelsLayer::deleteLevel, kButtonX[1], kButtonsY2);
    addButton(this, "ml_import1.png", "ml_import2.png", this, &MyLevelsLayer::importLevel, kButtonX[2], kButtonsY2);
    m_prev = ui::addMenu(this, ui::frameItem("ml_prev1.png", "ml_prev2.png", this, &MyLevelsLayer::previousPage),
                         fw::Vec2(kPreviousPageX, kPageButtonsY), 10);
    m_next = ui::addMenu(this, ui::frameItem("ml_next1.png", "ml_next2.png", this, &MyLevelsLayer::nextPage),
                         fw::Vec2(kNextPageX, kPageButtonsY), 10);
    // The page buttons may be absent, here and in showPage; the back button below is required, and
    // init fails without it.
    if (m_prev) m_prev->setScale(0.6f);
    if (m_next) m_next->setScale(0.6f);
    if (!ui::addMenu(this, ui::frameItem("bubblebackbtn1.png", "bubblebackbtn2.png", this, &MyLevelsLayer::menuBack),
                     fw::Vec2(60, 45), 100))
        return false;

    // Comes after the rows node, the message lines and the page buttons, since reload fills or
    // switches all of them.
    reload();
    setKeypadEnabled(true);
    return true;
}

// ----- the list

void MyLevelsLayer::reload() {
    playerlevels::Listing listing = playerlevels::list();
    m_levels = std::move(listing.levels);
    // Nothing is chosen until the remembered file is found. Clearing m_chosenSaid means the first
    // tap after a reload describes the level, even the one already lit, and only the next tap
    // renames it.
    m_chosen = -1;
    m_chosenSaid = false;
    for (size_t i = 0; i < m_levels.size(); ++i)
        if (m_levels[i].file == chosenFile()) m_chosen = int(i);
    // When the remembered file is gone or none was set, the first level is chosen; an empty list
    // keeps -1.
    if (m_chosen < 0 && !m_levels.empty()) m_chosen = 0;
    // Opens on the page that holds the chosen level, by integer division.
    m_page = m_chosen < 0 ? 0 : m_chosen / kRowsPerPage;
    // Every damaged file is logged, while the message has room only for the count and the first
    // problem. Damage is reported ahead of the empty-list hint, and with neither to report the old
    // message stays.
    for (const std::string& problem : listing.problems) fw::warn("my levels: %s", problem.c_str());
    if (!listing.problems.empty())
        say(listing.problems.size() == 1
                ? listing.problems.front()
                : std::to_string(listing.problems.size()) +
                      " level files are damaged and left as they are: " + listing.problems.front());
    else if (m_levels.empty())
        say("No levels yet. Tap New to make one, or Import a code.");
    showPage();
}

void MyLevelsLayer::showPage() {
    m_rows->removeAllChildren();
    // Rounds up so a partly filled last page counts: if a page held 5 rows, 11 levels would give
    // (11 + 4) / 5 = 3 pages. At least one page is kept, so the clamp below has a valid range for
    // an empty list.
    const int pages = std::max(1, (int(m_levels.size()) + kRowsPerPage - 1) / kRowsPerPage);
    m_page = std::clamp(m_page, 0, pages - 1);
    for (int i = 0; i < kRowsPerPage; ++i) {
        const int index = m_page * kRowsPerPage + i;
        if (index >= int(m_levels.size())) break;
        // Tagged by the slot on the page and not by the level's index; choose finds the rows again
        // by the same tags.
        if (fw::Node* row = buildRow(index)) m_rows->addChild(row, 0, kRowTagBase + i);
    }
    if (m_prev) m_prev->setVisible(m_page > 0);
    if (m_next) m_next->setVisible(m_page + 1 < pages);
}

// Builds one row as a menu with a single item. The tap handler captures the index, which holds as
// long as m_levels does: reload replaces the list and rebuilds the rows together. Returns null if
// a row picture, the item or the menu cannot be made, and showPage then leaves that slot empty.
fw::Node* MyLevelsLayer::buildRow(int index) {
    const playerlevels::Level& level = m_levels[size_t(index)];
    fw::Sprite* normal = ui::frame("ml_row.png");
    fw::Sprite* pressed = ui::frame("ml_row_on.png");
    if (!normal || !pressed) return nullptr;
    // A tap chooses the level and says what it is; another tap on it renames it.
    fw::MenuItem* item = fw::MenuItem::create(normal, pressed, nullptr, [this, index](fw::Ref*) {
        playButtonSound();
        // Renaming takes a level that is both chosen and already described by a tap. Where no
        // typing is available, a repeated tap just describes the level again.
        if (index == m_chosen && m_chosenSaid && TextField::available())
            askName();
        else
            choose(index);
    });
    fw::Menu* menu = item ? fw::Menu::create(item) : nullptr;
    if (!menu) return nullptr;
    // The remainder gives the slot on the page, so each page starts again at kFirstRowY.
    menu->setPosition(kRowX, kFirstRowY - kRowPitch * float(index % kRowsPerPage));
    item->setDefaultFocus(index == m_chosen);  // the keys start on the chosen level
    // The row's contents sit on the item, over its pictures; the chosen row is lit.
    const fw::Size size = item->getContentSize();
    // Every row carries its own light, hidden unless chosen, so that choose can move the light by
    // switching visibility without rebuilding a row.
    if (fw::Sprite* lit = ui::frame("ml_row_on.png")) {
        lit->setAnchorPoint(fw::Vec2(0, 0));
        lit->setVisible(index == m_chosen);
        item->addChild(lit, 1, kLitTag);
    }
    // The limit is divided by the scale so that the name takes at most 250 units of the row once
    // scaled.
    if (GlyphText* name = GlyphText::create(level.layout.name, 250.f / kNameScale, GlyphText::Style::Dark)) {
        name->setAnchorPoint(fw::Vec2(0, 0.5f));
        name->setScale(kNameScale);
        name->setPosition(28, size.height / 2 + 2);
        item->addChild(name, 3);
    }
    const int stars = playerlevels::bestStars(level.layout);
    // Three places at x 300, 332 and 364. With 2 stars, s = 0 and 1 show a star and s = 2 shows
    // the empty slot.
    for (int s = 0; s < 3; ++s) {
        fw::Sprite* star = ui::frame(s < stars ? "starstar.png" : "ml_slot.png");
        if (!star) continue;
        if (s < stars) star->setScale(0.75f);
        ui::addPicture(item, star, fw::Vec2(300.f + 32.f * float(s), size.height / 2 + 2), 3);
    }
    if (playerlevels::plannerShots(level.layout) > 0)
        ui::addPicture(item, ui::frame("ml_tick.png"), fw::Vec2(size.width - 34, size.height / 2 + 2), 3);
    return menu;
}

// Makes a level the current one, remembers its file and describes it in the message. It also
// disarms a pending delete, so a confirmation asked for one level cannot fall on another. An index
// outside the list changes nothing.
void MyLevelsLayer::choose(int index) {
    if (index < 0 || index >= int(m_levels.size())) return;
    m_chosen = index;
    m_chosenSaid = true;
    m_deleteArmed = false;
    chosenFile() = m_levels[size_t(index)].file;
    const playerlevels::Level& level = m_levels[size_t(index)];
    const int shots = playerlevels::plannerShots(level.layout);
    // For example, a level named Level with 8 rows and 12 shots reads "Level: 8 rows, winnable in
    // 12 shots." and, where typing is available, the hint about renaming follows.
    say(level.layout.name + ": " + std::to_string(level.layout.rows) + (level.layout.rows == 1 ? " row, " : " rows, ") +
        (shots > 0 ? "winnable in " + std::to_string(shots) + (shots == 1 ? " shot" : " shots") : "no win found") +
        (TextField::available() ? ". Choose it again to rename it." : "."));
    // Only the light moves: the row whose item is calling stays as it is.
    for (int i = 0; i < kRowsPerPage; ++i) {
        // A short page or a row that could not be built leaves slots without a menu, so each step
        // down to the light is checked. The item is the menu's first child, as buildRow creates
        // the menu from it.
        fw::Node* menu = m_rows->getChildByTag(kRowTagBase + i);
        fw::Node* item = menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
        if (fw::Node* lit = item ? item->getChildByTag(kLitTag) : nullptr)
            lit->setVisible(m_page * kRowsPerPage + i == m_chosen);
    }
}

// Points into m_levels, or is null when nothing is chosen. The pointer dies when reload replaces
// the list, so callers copy what they need afterwards.
const playerlevels::Level* MyLevelsLayer::chosen() const {
    return m_chosen >= 0 && m_chosen < int(m_levels.size()) ? &m_levels[size_t(m_chosen)] : nullptr;
}

void MyLevelsLayer::say(const std::string& text) {
    std::vector<std::string> lines = GlyphText::wrap(text, kMessageWidth / kMessageScale);
    // Text beyond the available lines is dropped, and the last kept line ends in "..." to show it.
    if (lines.size() > m_message.size()) {
        lines.resize(m_message.size());
        lines.back() += "...";
    }
    // Every line is set, unused ones to empty, so nothing of a longer earlier message remains.
    for (size_t i = 0; i < m_message.size(); ++i) m_message[i]->setText(i < lines.size() ? lines[i] : "");
}

std::vector<std::string> MyLevelsLayer::messageLines() const {
    std::vector<std::string> lines;
    for (const GlyphText* line : m_message)
        if (!line->shown().empty()) lines.push_back(line->shown());
    return lines;
}

// ----- the buttons

void MyLevelsLayer::newLevel(fw::Ref*) {
    playButtonSound();
    LevelLayout layout;
    // The new layout gets a name that no listed level has before the editor opens on it.
    layout.name = playerlevels::unusedName(m_levels, "Level");
    if (fw::Scene* next = LevelEditorLayer::sceneFor(layout, false)) fw::Director::instance().replaceScene(next, 0.5f);
}

void MyLevelsLayer::playLevel(fw::Ref*) {
    playButtonSound();
    const playerlevels::Level* level = chosen();
    if (!level) {
        say("Choose a level to play first.");
        return;
    }
    // The play scene is created from the number kCustomLevel alone, so the layout has to be handed
    // over before GameScene::create.
    playerlevels::setAsPlayersLevel(level->layout);
    levelexit::set(
        [] {
            // Runs when the played level is left: the title music starts again and a new list
            // screen is built, which finds the same level through chosenFile.
            StartLayer::playTitleMusic();
            return MyLevelsLayer::scene();
        },
        false);
    if (GameScene* next = GameScene::create(levels::kCustomLevel)) fw::Director::instance().replaceScene(next, 0.8f);
}

void MyLevelsLayer::editLevel(fw::Ref*) {
    playButtonSound();
    const playerlevels::Level* level = chosen();
    if (!level) {
        say("Choose a level to edit first.");
        return;
    }
    if (fw::Scene* next = LevelEditorLayer::sceneFor(level->layout, true))
        fw::Director::instance().replaceScene(next, 0.5f);
}

void MyLevelsLayer::shareLevel(fw::Ref*) {
    playButtonSound();
    const playerlevels::Level* level = chosen();
    if (!level) {
        say("Choose a level to share first.");
        return;
    }
    const std::string code = levelformat::encodeCode(level->layout);
    // If copying fails, the code itself goes into the message so the player can still read it.
    say(fw::copyToClipboard(code) ? "Copied to the clipboard: " + code : "Its code: " + code);
}

void MyLevelsLayer::deleteLevel(fw::Ref*) {
    playButtonSound();
    const playerlevels::Level* level = chosen();
    if (!level) {
        say("Choose a level to delete first.");
        return;
    }
    // The first press only arms the delete and names the level; the second carries it out.
    // Choosing a level in between disarms it.
    if (!m_deleteArmed) {
        m_deleteArmed = true;
        say("Tap Delete again to delete " + level->layout.name + ".");
        return;
    }
    m_deleteArmed = false;
    // Copied because reload below replaces m_levels, after which level no longer points at
    // anything valid.
    const std::string name = level->layout.name;
    std::string error;
    if (!playerlevels::remove(level->file, error)) {
        say(error);
        return;
    }
    // The deleted file is forgotten, so reload falls back to the first remaining level.
    chosenFile().clear();
    reload();
    say("Deleted " + name + ".");
}

namespace {
// Strips spaces, tabs and line ends from both sides: "  Q1 \n" loses two characters in front, then
// everything after the 1, and becomes "Q1". Text of blanks alone has no first match, so the first
// erase empties it, and the second then erases from position 0 of an empty string.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}
}  // namespace

// A level code on the clipboard imports at once; without one, the player types it.
void MyLevelsLayer::importLevel(fw::Ref*) {
    playButtonSound();
    const std::optional<std::string> pasted = fw::clipboardText();
    const std::string code = pasted ? trimmed(*pasted) : "";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Clipboard text without the prefix is ignored, not reported as a bad code.
    if (code.rfind(levelformat::kCodePrefix, 0) == 0) {
        importCode(code);
        return;
    }
    if (!TextField::available()) {
        say(fw::hasClipboard() ? "Nothing to import: copy a level code (Q1-...) first."
                               : "This device gives the game neither a clipboard nor typing to import from.");
        return;
    }
    TextField::open(
        this, "Type the level's code (Q1-...):", "", levelformat::kMaxCodeBytes,
        [this](const std::string& typed) {
            playButtonSound();
            // Typed text is not tested for the prefix; whatever is not blank goes to importCode,
            // which shows the decoder's error if it is no code.
            if (trimmed(typed).empty())
                say("Nothing to import: type or copy a level code (Q1-...).");
            else
                importCode(trimmed(typed));
        },
        playButtonSound);
}

// Decodes a code, looks for the same level in the list and otherwise saves it under a free name.
// Nothing is written when decoding fails or the level is already here.
void MyLevelsLayer::importCode(const std::string& code) {
    LevelLayout layout;
    std::string error;
    if (!levelformat::decodeCode(code, layout, error)) {
        say(error);
        return;
    }
    // The decoded layout is encoded again, so both sides of the comparison come from the same
    // encoder and not from the text as pasted or typed.
    const std::string same = levelformat::encodeCode(layout);
    for (size_t i = 0; i < m_levels.size(); ++i) {
        if (levelformat::encodeCode(m_levels[i].layout) != same) continue;
        choose(int(i));
        // Said after choose, whose own description it replaces.
        say("Already here as " + m_levels[i].layout.name + ".");
        return;
    }
    layout.name = playerlevels::unusedName(m_levels, "Imported");
    if (!playerlevels::save(layout, error)) {
        say(error);
        return;
    }
    // Set before reload so that the list opens with the imported level chosen and its page
    // showing.
    chosenFile() = playerlevels::fileNameFor(layout.name);
    reload();
    say("Imported as " + layout.name + ".");
}

// ----- renaming

void MyLevelsLayer::askName() {
    // The current name is offered as the starting text. renameLevel looks the chosen level up
    // again when the answer comes, so no pointer is kept while the field is open.
    const playerlevels::Level* level = chosen();
    if (!level) return;
    TextField::open(
        this, "A new name for the level:", level->layout.name, levelformat::kMaxNameChars,
        [this](const std::string& typed) {
            playButtonSound();
            renameLevel(typed);
        },
        playButtonSound);
}

// Checks the typed name in turn for being empty, unchanged, or in conflict with another file, and
// touches the disk only when all of these pass. Each refusal leaves the level as it was and says
// why.
void MyLevelsLayer::renameLevel(const std::string& typed) {
    const playerlevels::Level* level = chosen();
    if (!level) return;
    const std::string name = trimmed(typed);
    if (name.empty()) {
        say("A level needs a name: it stays " + level->layout.name + ".");
        return;
    }
    if (name == level->layout.name) {
        say("The name stays " + name + ".");
        return;
    }
    // Conflicts are judged by file name and not by the displayed name, since the file is what a
    // save would write over.
    const std::string file = playerlevels::fileNameFor(name);
    for (const playerlevels::Level& other : m_levels) {
        if (&other == level || other.file != file) continue;
        say("Another level is called " + other.layout.name + " already: choose another name.");
        return;
    }
    // A damaged level file is not on the list, and is never written over either.
    fw::Documents* docs = fw::documents();
    // Without a documents store the list of files is empty and this check finds no conflict; the
    // save that follows reports its own failure.
    const std::vector<std::string> files = docs ? docs->list() : std::vector<std::string>();
    if (file != level->file && std::find(files.begin(), files.end(), file) != files.end()) {
        say("A level file " + file + " is here already: choose another name.");
        return;
    }
    // The level under its new name first, then the old file goes: a failure on the way loses nothing.
    LevelLayout renamed = level->layout;
    renamed.name = name;
    const std::string oldFile = level->file;
    std::string error;
    if (!playerlevels::save(renamed, error)) {
        say(error);
        return;
    }
    chosenFile() = file;
    // When the new name maps to the same file, the save has already replaced it, and removing it
    // would delete the renamed level. If removing a different old file fails, both files remain,
    // the new one is chosen and the error is shown.
    const bool removed = file == oldFile || playerlevels::remove(oldFile, error);
    reload();
    say(removed ? "Renamed to " + name + "." : error);
}

void MyLevelsLayer::previousPage(fw::Ref*) {
    playButtonSound();
    // May go below the first page; showPage clamps it, so -1 becomes 0 again. nextPage relies on
    // the same clamp at the other end.
    --m_page;
    showPage();
}

void MyLevelsLayer::nextPage(fw::Ref*) {
    playButtonSound();
    ++m_page;
    showPage();
}

void MyLevelsLayer::menuBack(fw::Ref*) {
    playButtonSound();
    // Returns to the theme selection at its page for the player's levels; if that scene cannot be
    // built, this one stays.
    if (fw::Scene* next = LayerThemeSelect::scene(LayerThemeSelect::myLevelsPage()))
        fw::Director::instance().replaceScene(next, 0.8f);
}

void MyLevelsLayer::onBackKey() { menuBack(this); }
