/*
 * Shows a scrolling list of promoted applications over the screen that opened it, and asks the
 * bridge to show the one pressed. create() records which kind of opener it is, and slideIn then
 * makes the page that opener's child and moves it into view. Closing runs the other way: the page
 * finds its parent, casts it to the recorded kind and asks it to close, and the opener calls
 * slideAway with an action of its own for the end. Touch priorities decide whether the page, its
 * list or the opener's buttons get a touch first.
 */
#include "screens/LayerMoreGames.h"

#include <cstdio>
#include <new>

#include "bridge/AAABridge.h"
#include "fw/Actions.h"
#include "fw/Log.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/LayerExitGame.h"
#include "screens/LevelFailedLayer.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/AFEScrollView.h"

namespace {

// Example names of the studio's own applications.
const char* const kPromotedPackages[kPromotedCount] = {
    "com.pellomirca.lanternfall", "com.pellomirca.pebblestack", "com.pellomirca.mossgarden",
    "com.pellomirca.tidepool",    "com.pellomirca.kitewind",    "com.pellomirca.embercave",
    "com.pellomirca.froststep",   "com.pellomirca.orchardrun",  "com.pellomirca.glimmerjar",
    "com.pellomirca.cloudferry",
};

// A lower number is offered a touch earlier. From first to last: close button, top bar, the
// opener's raised buttons, list, blocker. The opener's buttons therefore work through the list but
// not through the bar, and the blocker takes what is left before the screen beneath sees it.
constexpr int kBlockerPriority = fw::kMenuTouchPriority;
constexpr int kTopBarPriority = -999999;
constexpr int kCloseButtonPriority = -9999999;
constexpr int kListPriority = -99999;
static_assert(kCloseButtonPriority < kTopBarPriority && kTopBarPriority < LayerMoreGames::kOpenerButtonPriority &&
                  LayerMoreGames::kOpenerButtonPriority < kListPriority && kListPriority < kBlockerPriority,
              "the opener's buttons come after the page's bars and before its list and blocker");

}  // namespace

const char* promotedPackage(int k) {
    // k counts from 1, so 1 gives the first name; 0 or anything above kPromotedCount gives null,
    // which callers have to expect.
    if (k < 1 || k > kPromotedCount) return nullptr;
    return kPromotedPackages[k - 1];
}

LayerMoreGames* LayerMoreGames::create(int openedFrom) {
    LayerMoreGames* page = new (std::nothrow) LayerMoreGames();
    if (!page) return nullptr;
    // This must match the node later passed to slideIn: closeThroughOpener casts the parent to
    // this kind, and on a mismatch the close button would only click.
    page->m_openedFrom = openedFrom;
    if (page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool LayerMoreGames::init() {
    if (!fw::Layer::init()) return false;

    // The blocker: takes every touch that would reach the screen beneath.
    fw::MenuItem* blocker = ui::inertItem(ui::file("exit/bgbg.png"), ui::file("exit/bgbg.png"));
    if (blocker) {
        blocker->setScaleX(1.5f);
        blocker->setScaleY(1.6f);
    }
    fw::Menu* blockerMenu = ui::addMenu(this, blocker, fw::Vec2(360, 640), 0);
    if (!blockerMenu) return false;
    blockerMenu->setTouchPriority(kBlockerPriority);

    // The top bar, above the list and its touches.
    fw::MenuItem* topBar = ui::inertItem(ui::file("exit/topmenubg.png"), ui::file("exit/topmenubg.png"));
    if (!topBar) return false;
    fw::Menu* topMenu = ui::addMenu(this, topBar, fw::Vec2(360, 1220), 200);
    if (!topMenu) return false;
    topMenu->setTouchPriority(kTopBarPriority);

    // The close button slides in from beyond the right edge half a second after the page is built.
    fw::MenuItem* close = ui::fileItem("exit/closebtn1.png", "exit/closebtn2.png", this, &LayerMoreGames::closeFun);
    if (!close) return false;
    close->setDefaultFocus(true);  // the keys start on the close button
    fw::Menu* closeMenu = ui::addMenu(this, close, fw::Vec2(760, 1040), 201);
    if (!closeMenu) return false;
    closeMenu->setTouchPriority(kCloseButtonPriority);
    closeMenu->runAction(
        fw::Sequence::create(fw::DelayTime::create(0.5f), fw::MoveTo::create(0.5f, fw::Vec2(680, 1040))));

    // The list.
    fw::Layer* container = fw::Layer::create();
    if (!container) return false;
    container->setContentSize(fw::Size(360, 1440));
    ui::addPicture(container, ui::file("exit/topmenubg.png"), fw::Vec2(360, 1320), 0);
    char name[32];
    for (int k = 1; k <= kPromotedCount; ++k) {
        // Rows are 120 apart, counted down from the container's height of 1440: k = 1 sits at 1200
        // and k = 10 at 120.
        const float y = float(1440 - 120 * (k + 1));
        if (fw::MenuItem* entry = ui::fileItem("exit/moregamesbtn1.png", "exit/moregamesbtn2.png", this,
                                               &LayerMoreGames::gomoregameFun)) {
            // The tag carries k to gomoregameFun, which turns it back into a package name.
            entry->setTag(k);
            ui::addListMenu(container, entry, fw::Vec2(360, y), 2);
        }
        std::snprintf(name, sizeof name, "exit/icon%d.png", k);
        if (fw::Sprite* icon = ui::addPicture(container, ui::file(name), fw::Vec2(60, y - 4), 11)) icon->setScale(1.1f);
        std::snprintf(name, sizeof name, "exit/desc%d.png", k);
        ui::addPicture(container, ui::file(name), fw::Vec2(360, y), 11);
    }
    ui::addPicture(container, ui::file("exit/buttonbg.png"), fw::Vec2(360, 0), 0);

    m_scrollView = AFEScrollView::create(fw::Size(720, 1280), container);
    if (!m_scrollView) return false;
    m_scrollView->setTouchEnabled(true);
    m_scrollView->setTouchPriority(kListPriority);
    m_scrollView->setDelegate(this);
    m_scrollView->setPosition(0, 0);
    m_scrollView->setContentOffset(fw::Vec2(0, kTopOffset), false);
    m_scrollView->setDirection(fw::ScrollDirection::Vertical);
    addChild(m_scrollView, 5, kScrollViewTag);

    setKeypadEnabled(true);
    setTouchEnabled(true);
    return true;
}

// Call once on a page fresh from create(). Adding it to the opener gives it an owner beyond the
// autorelease pool. The menus in pressable are raised above the list's priority so they still
// answer under the page; null entries are skipped.
void LayerMoreGames::slideIn(fw::Node* opener, const fw::Vec2& hidden, int z, const std::vector<fw::Menu*>& pressable) {
    setScaleX(kScaleX);
    setScaleY(kScaleY);
    setPosition(hidden);
    opener->addChild(this, z);
    for (fw::Menu* menu : pressable) {
        if (!menu) continue;
        menu->setTouchPriority(kOpenerButtonPriority);
        m_pressable.emplace_back(menu);
    }
    runAction(fw::EaseSineIn::create(fw::MoveTo::create(0.5f, fw::Vec2(0, 0))));
}

void LayerMoreGames::onExit() {
    fw::Layer::onExit();
    // Gives the opener's menus the default priority, not the one they had before, so only menus at
    // the default should be passed to slideIn. The RefPtrs keep them alive until this has run.
    for (const fw::RefPtr<fw::Menu>& menu : m_pressable) menu->setTouchPriority(fw::kMenuTouchPriority);
    m_pressable.clear();
}

void LayerMoreGames::slideAway(const fw::Vec2& hidden, fw::Action* done) {
    // Cuts short a slide still under way, in or out. An earlier slide's done action goes with it,
    // so only the latest one runs.
    stopAllActions();
    runAction(fw::Sequence::create(fw::EaseSineIn::create(fw::MoveTo::create(0.5f, hidden)), done));
}

void LayerMoreGames::gomoregameFun(fw::Ref* sender) {
    fw::Node* node = dynamic_cast<fw::Node*>(sender);
    if (!node) return;
    if (const char* package = promotedPackage(node->getTag())) AAABridge::showMoreGames(package);
}

// Returns false when the parent is not of the recorded kind, and then nothing is closed. The page
// never removes itself, because the opener holds a pointer to it and clears that on removal.
bool LayerMoreGames::closeThroughOpener() {
    fw::Node* parent = getParent();
    switch (m_openedFrom) {
        case kFromStartScreen:
            if (StartLayer* start = dynamic_cast<StartLayer*>(parent)) {
                start->closeShowMoreGames();
                return true;
            }
            break;
        case kFromExitPage:
            if (LayerExitGame* exitPage = dynamic_cast<LayerExitGame*>(parent)) {
                exitPage->closeShowMoreGames();
                return true;
            }
            break;
        case kFromLevelFailed:
            if (LevelFailedLayer* failed = dynamic_cast<LevelFailedLayer*>(parent)) {
                failed->closeShowMoreGames();
                return true;
            }
            break;
        default: break;
    }
    return false;
}

// True when the start screen opened the page and still listens for keys. onBackKey then does
// nothing, so that one press is not answered by both.
bool LayerMoreGames::openerTakesBackKey() const {
    if (m_openedFrom != kFromStartScreen) return false;
    const StartLayer* start = dynamic_cast<const StartLayer*>(getParent());
    return start && start->isKeypadEnabled();
}

// Each opener's close operation plays the click itself; the page plays it only when it has no opener
// to hand the close to, so one press is heard once. A press while the page slides away clicks and
// starts the slide again from where the page is.
void LayerMoreGames::closeFun(fw::Ref*) {
    if (!closeThroughOpener()) playButtonSound();
}

void LayerMoreGames::onBackKey() {
    if (openerTakesBackKey()) return;
    // Over a lost level the play scene beneath clicks on every Back key itself.
    if (m_openedFrom == kFromLevelFailed) {
        if (LevelFailedLayer* failed = dynamic_cast<LevelFailedLayer*>(getParent())) {
            // Slides without the click that closeShowMoreGames would add to the play scene's own.
            failed->slideMoreGamesAway();
            return;
        }
    }
    closeFun(this);
}

// Holds the list between its two ends by putting an offset beyond a limit back on it, without
// animation. An offset exactly on a limit passes both tests, so a scroll report caused by the
// correction itself changes nothing more.
void LayerMoreGames::scrollViewDidScroll(fw::ScrollView* view) {
    const fw::Vec2 offset = view->getContentOffset();
    if (offset.y < kTopOffset)
        view->setContentOffset(fw::Vec2(0, kTopOffset), false);
    else if (offset.y > kBottomOffset)
        view->setContentOffset(fw::Vec2(0, kBottomOffset), false);
}

void LayerMoreGames::scrollViewDidZoom(fw::ScrollView*) {}
