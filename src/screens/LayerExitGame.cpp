/*
 * Asks whether to quit the game, on a page laid over the start screen. init picks one of two
 * layouts, promotional or plain, from what the bridge offers, and m_plain keeps that choice for
 * the button handlers. Cancel is handed to the parent start screen, which closes this page. More
 * opens a more-games page as a child; m_moreGamesPage is set from then until its slide away has
 * finished, and the start screen's keypad is off for the same time.
 */
#include "screens/LayerExitGame.h"

#include <new>

#include "bridge/AAABridge.h"
#include "fw/Actions.h"
#include "fw/Director.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/LayerMoreGames.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"

namespace {
// The more-games page starts here, 1280 units below its resting place at (0, 0), and slides back
// here before it is removed.
const fw::Vec2 kMorePageHidden(0, -1280);
}

LayerExitGame* LayerExitGame::create() {
    LayerExitGame* page = new (std::nothrow) LayerExitGame();
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool LayerExitGame::init() {
    if (!fw::Layer::init()) return false;
    m_moreGamesPage = nullptr;

    fw::MenuItem* blocker = ui::inertItem(ui::file("exit/bgbg.png"), ui::file("exit/bgbg.png"));
    if (!ui::addMenu(this, blocker, fw::Vec2(240, 400), 0)) return false;
    // Must be set before the buttons are added: it selects the layout here, and later makes the
    // two promotional handlers stop after the click.
    m_plain = !AAABridge::offersHostPages();
    if (!m_plain) ui::addPicture(this, ui::file("exit/promptbg.png"), fw::Vec2(240, 400), 1);
    ui::addPicture(this, ui::file("exit/exittitle.png"), fw::Vec2(240, 781), 2);

    if (!(m_plain ? addPlainButtons() : addPromotionButtons())) return false;

    AAABridge::showBanner();
    return true;
}

namespace {
// One row of a button table. The handler also identifies the button, which is how the loops below
// find Cancel and More.
struct Button {
    const char* normal;
    const char* selected;
    void (LayerExitGame::*handler)(fw::Ref*);
    fw::Vec2 position;
    int z;
};
}  // namespace

bool LayerExitGame::addPromotionButtons() {
    const Button buttons[] = {
        {"exit/bgbgbg.jpg", "exit/bgbgbg.jpg", &LayerExitGame::gotomarketFun, {240, 410}, 3},
        {"exit/exitcancelbtn1.png", "exit/exitcancelbtn2.png", &LayerExitGame::cancelFun, {395, 40}, 3},
        {"exit/exitgamebtn1.png", "exit/exitgamebtn2.png", &LayerExitGame::exitFun, {85, 40}, 4},
        {"exit/exitmorebtn1.png", "exit/exitmorebtn2.png", &LayerExitGame::moreFun, {240, 40}, 5},
    };
    for (const Button& b : buttons) {
        fw::MenuItem* item = ui::fileItem(b.normal, b.selected, this, b.handler);
        fw::Menu* menu = ui::addMenu(this, item, b.position, b.z);
        if (!menu) return false;
        if (b.handler == &LayerExitGame::cancelFun) item->setDefaultFocus(true);  // the keys start on Cancel
        // Kept for moreFun, which passes it to slideIn so that More can still be pressed while the
        // page is up.
        if (b.handler == &LayerExitGame::moreFun) m_moreMenu = menu;
    }
    return true;
}

// The question on a panel of its own where the promotion would be, Quit and Cancel on it.
bool LayerExitGame::addPlainButtons() {
    ui::addPicture(this, ui::file("exit/quitprompt.png"), fw::Vec2(240, 420), 3);
    const Button buttons[] = {
        {"exit/exitquitbtn1.png", "exit/exitquitbtn2.png", &LayerExitGame::exitFun, {146, 342}, 4},
        {"exit/exitcancelbtn1.png", "exit/exitcancelbtn2.png", &LayerExitGame::cancelFun, {334, 342}, 4},
    };
    for (const Button& b : buttons) {
        fw::MenuItem* item = ui::fileItem(b.normal, b.selected, this, b.handler);
        if (!ui::addMenu(this, item, b.position, b.z)) return false;
        if (b.handler == &LayerExitGame::cancelFun) item->setDefaultFocus(true);  // the keys start on Cancel
    }
    return true;
}

// Null when the parent is not a StartLayer, so each caller tests the result before using it.
StartLayer* LayerExitGame::startScreen() const { return dynamic_cast<StartLayer*>(getParent()); }

void LayerExitGame::exitFun(fw::Ref*) {
    playButtonSound();
    fw::Director::instance().end();
}

// The start screen's closeExitGame plays the click, so the press is heard once.
void LayerExitGame::cancelFun(fw::Ref*) {
    if (StartLayer* start = startScreen())
        start->closeExitGame();
    else
        playButtonSound();
}

void LayerExitGame::gotomarketFun(fw::Ref*) {
    playButtonSound();
    if (m_plain) return;
    AAABridge::showMoreGames(promotedPackage(1));
}

void LayerExitGame::moreFun(fw::Ref*) {
    playButtonSound();
    if (m_plain) return;
    // A second press on More closes the page. The click has already played, so this calls
    // slideMoreGamesAway and not closeShowMoreGames, which would click again.
    if (m_moreGamesPage) {
        slideMoreGamesAway();
        return;
    }
    LayerMoreGames* page = LayerMoreGames::create(LayerMoreGames::kFromExitPage);
    if (!page) return;
    // While this page's more-games page is up, only that page answers the Back key.
    if (StartLayer* start = startScreen()) start->setKeypad(false);
    m_moreGamesPage = page;
    page->slideIn(this, kMorePageHidden, 100000, {m_moreMenu});  // More closes it again
}

void LayerExitGame::closeShowMoreGames() {
    if (!m_moreGamesPage) return;
    slideMoreGamesAway();
    playButtonSound();
}

void LayerExitGame::slideMoreGamesAway() {
    if (!m_moreGamesPage) return;
    // The pointer stays set during the slide, so another press restarts the slide from where the
    // page is. The restart stops the earlier sequence along with its callback, so the page is
    // removed only when the last slide ends.
    m_moreGamesPage->slideAway(kMorePageHidden, fw::CallFuncN::create(this, &LayerExitGame::removeShowMoreGames));
}

void LayerExitGame::removeShowMoreGames(fw::Node*) {
    if (!m_moreGamesPage) return;
    m_moreGamesPage->removeFromParentAndCleanup(true);
    m_moreGamesPage = nullptr;
    // The start screen gets the Back key again only now, with the page gone; until the slide ends
    // the key is still the page's.
    if (StartLayer* start = startScreen()) start->setKeypad(true);
}
