/*
 * Lays the pages out as one wide strip inside a scroll view and moves that strip itself, from the
 * layer's own touches and from the keys. m_curPage, counted from 1, is the state the rest follows:
 * the resting offset, the white dot and what a tap enters are all worked out from it. A drag
 * shifts the strip freely, and the release hands its direction to adjustView, which changes
 * m_curPage by one and animates the strip to that page. A tap and the key-only item both end in
 * menuBegin, which checks the highest level reached before it replaces the scene. create must
 * store the page before init runs, because init scrolls to it and places the white dot on it.
 */
#include "screens/LayerThemeSelect.h"

#include <cmath>
#include <new>

#include "bridge/AAABridge.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/Themes.h"
#include "screens/LevelSelectLayer.h"
#include "screens/MyLevelsLayer.h"
#include "screens/StartLayer.h"
#include "widgets/AFEMenu.h"
#include "widgets/CCSubjectItem.h"
#include "widgets/GlyphText.h"

namespace {
// The part of the screen a tap must start in to enter the page's theme (edges included).
const fw::Rect kTapArea(80, 290, 280, 270);
// The screen's backdrop and title.
const char* const kBackdrop = "selectmap.png";
const char* const kTitle = "selectmaptitle.png";
const char* const kPlayerLevelsCard = "ml_page.png";
}  // namespace

LayerThemeSelect* LayerThemeSelect::create(int page) {
    LayerThemeSelect* layer = new (std::nothrow) LayerThemeSelect();
    if (!layer) return nullptr;
    layer->m_curPage = page;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // The layer joins the autorelease pool only after a successful init, so on this path it is
    // still owned here and has to be deleted by hand.
    delete layer;
    return nullptr;
}

fw::Scene* LayerThemeSelect::scene(int page) {
    fw::Scene* s = fw::Scene::create();
    if (!s) return nullptr;
    // A screen that cannot be built is not shown: its caller stays where it is.
    LayerThemeSelect* layer = create(page);
    if (!layer) return nullptr;
    s->addChild(layer);
    return s;
}

int LayerThemeSelect::getMaxLevel() { return AFEUserDefaultManager::sharedAFEUserDefaultManager()->getMaxLevel(); }

int LayerThemeSelect::pageCount() { return themes::count(); }

// The centring counts the themes only, so the extra dot does not shift theirs. The halving is done
// in floats to keep the half of an even count: four themes put page 1 at 235 + 45 * (0 - 1.5) =
// 167.5.
fw::Vec2 LayerThemeSelect::dotPosition(int page) {
    FW_ASSERT(page >= 1 && page <= myLevelsPage(), "theme selection opened on a page it does not have");
    return fw::Vec2(235.f + 45.f * (float(page - 1) - float(pageCount() - 1) / 2.f), 130.f);
}

// The player's page has to be tested first: it lies one past pageCount(), so the range check would
// refuse it. That check in turn keeps levelOf from being asked about a theme that does not exist.
bool LayerThemeSelect::mayEnter(int page, int m) {
    if (page == myLevelsPage()) return true;
    if (page < 1 || page > pageCount()) return false;
    return LevelSelectLayer::levelOf(page, 1) <= m;
}

// The player's levels card is on the last page, drawn from the first frame on (its sheet is loaded by
// ui::loadPlayerLevelsSheet).
std::vector<std::string> LayerThemeSelect::pictures() { return {kBackdrop, kTitle, kPlayerLevelsCard}; }

bool LayerThemeSelect::init() {
    if (!fw::Layer::init()) return false;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const float w = visible.width, h = visible.height;

    m_pageContainer = fw::Layer::create();
    if (!m_pageContainer) return false;
    for (int t = 1; t <= pageCount(); ++t) {
        CCSubjectItem* item = CCSubjectItem::create();
        // A page that cannot be made leaves a gap. Positions and tags come from t, so the pages
        // after it keep their places.
        if (!item) continue;
        if (!item->initSubjectIdx(t)) fw::warn("theme page %d has no picture", t);
        // The centre of page t in the strip: with a width of 480, page 1 sits at 240 and page 2 at
        // 720.
        item->setPosition((float(t) - 0.5f) * w, h / 2 - 20);
        m_pageContainer->addChild(item, 0, t);
    }
    if (ui::loadPlayerLevelsSheet()) {
        if (fw::Sprite* card = ui::frame(kPlayerLevelsCard)) {
            card->setPosition((float(myLevelsPage()) - 0.5f) * w, h / 2 - 20);
            m_pageContainer->addChild(card, 0, myLevelsPage());
        }
    }
    // The width counts the player's page even when its card could not be loaded, since that page
    // can still be turned to and entered.
    m_pageContainer->setContentSize(fw::Size(float(myLevelsPage()) * w, h));

    m_scrollView = fw::ScrollView::create(fw::Size(w, h), m_pageContainer);
    if (!m_scrollView) return false;
    m_scrollView->setTouchEnabled(false);  // the layer moves it
    m_scrollView->setDelegate(this);
    m_scrollView->setDirection(fw::ScrollDirection::Horizontal);
    m_scrollView->setPosition(director.getVisibleOrigin());
    addChild(m_scrollView, 1);
    scrollToCurrentPage(false);

    ui::addPicture(this, ui::frame(kBackdrop), fw::Vec2(240, 400), 0);
    ui::addPicture(this, ui::frame(kTitle), fw::Vec2(240, 680), 0);

    if (!ui::addMenu(this, ui::frameItem("bubblebackbtn1.png", "bubblebackbtn2.png", this, &LayerThemeSelect::menuBack),
                     fw::Vec2(60, 45), 100))
        return false;

    initExtra();
    fw::warmPictures(LevelSelectLayer::pictures());
    addWorldForKeys();
    AAABridge::showBanner();
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
    // Single touches after the back button's menu, shared with anything else that wants them.
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void LayerThemeSelect::initExtra() {
    for (int page = 1; page <= myLevelsPage(); ++page)
        ui::addPicture(this, ui::frame("dian2.png"), dotPosition(page), kDotDepth);
    // One sprite marks the current page. It lies a depth above the row of dots and is moved over
    // them, so turning a page leaves the other dots alone.
    m_whitePoint = ui::addPicture(this, ui::frame("dian1.png"), dotPosition(m_curPage), kWhiteDotDepth);
}

// The keys' way into the world in view: an item over the page's picture that only the keys press (the
// layer reads the touches on the page itself). It holds the focus when the screen appears.
void LayerThemeSelect::addWorldForKeys() {
    const fw::Size win = fw::Director::instance().getVisibleSize();
    // The item belongs to the layer and not to the strip, so it stays put while pages turn, and
    // the first page's box serves for whichever is in view. Only its size and height on the screen
    // are used.
    const fw::Node* page = m_pageContainer ? m_pageContainer->getChildByTag(1) : nullptr;
    fw::Rect box = page ? page->getBoundingBox() : fw::Rect();
    if (box.size.width <= 0 || box.size.height <= 0) box = kTapArea;
    fw::Node* area = fw::Node::create();
    if (!area) return;
    area->setContentSize(box.size);
    fw::MenuItem* world = fw::MenuItem::create(area, nullptr, this, [this](fw::Ref*) { menuBegin(); });
    fw::Menu* menu = fw::Menu::create(world);
    if (!world || !menu) return;
    world->setDefaultFocus(true);
    menu->setKeyOnly(true);
    menu->setPosition(win.width / 2, box.minY() + box.size.height / 2);
    addChild(menu, kWorldKeysDepth);
}

bool LayerThemeSelect::takesKey(fw::Key key) const { return key == fw::Key::Left || key == fw::Key::Right; }

// Left and Right turn the page as a swipe does (Left on the first page goes back to the start screen).
void LayerThemeSelect::onKeyDown(fw::Key key) {
    // A key pressed during a fade would otherwise turn the page or start a second scene change.
    if (fw::Director::instance().isTransitioning()) return;
    if (key == fw::Key::Right) adjustView(-kSwipe);
    if (key == fw::Key::Left) adjustView(kSwipe);
}

void LayerThemeSelect::updateWhitePoint() {
    if (m_whitePoint) m_whitePoint->setPosition(dotPosition(m_curPage));
}

void LayerThemeSelect::scrollToCurrentPage(bool animated) {
    const float w = fw::Director::instance().getVisibleSize().width;
    // The strip moves left by the pages before the current one: page 3 at a width of 480 gives an
    // offset of -960.
    m_scrollView->setContentOffset(fw::Vec2(-w * float(m_curPage - 1), 0), animated);
}

// ----- touches

bool LayerThemeSelect::onTouchBegan(fw::Touch* touch) {
    // m_touchPoint keeps the start of the touch for the decision at its end, while m_lastPoint
    // follows the finger for the drag.
    m_touchPoint = touch->getLocation();
    m_lastPoint = m_touchPoint;
    m_tracking = true;
    return true;
}

void LayerThemeSelect::onTouchMoved(fw::Touch* touch) {
    if (!m_tracking) return;
    const fw::Vec2 p = touch->getLocation();
    const float dx = p.x - m_lastPoint.x;
    m_lastPoint = p;
    m_scrollView->setContentOffset(fw::Vec2(m_scrollView->getContentOffset().x + dx, 0), false);
}

void LayerThemeSelect::onTouchEnded(fw::Touch* touch) {
    if (!m_tracking) return;
    m_tracking = false;  // a scene change started below cancels the touch that is ending: ignore that
    fw::log("m_touchPoint.x : %f", double(m_touchPoint.x));
    fw::log("m_touchPoint.y : %f", double(m_touchPoint.y));
    const fw::Vec2 end = touch->getLocation();
    const float dx = end.x - m_touchPoint.x;
    const float dy = end.y - m_touchPoint.y;
    if (std::fabs(dx) < kTapSlop && std::fabs(dy) < kTapSlop) {
        // Judged by where the touch began, so a tap that slips just over the edge of the area
        // still counts.
        if (kTapArea.containsPoint(m_touchPoint)) menuBegin();
    } else if (std::fabs(dx) > kSwipe) {
        adjustView(dx);
    }
}

// A cancelled touch may still turn the page, but it does not enter a theme.
void LayerThemeSelect::onTouchCancelled(fw::Touch* touch) {
    if (!m_tracking) return;
    m_tracking = false;
    const float dx = touch->getLocation().x - m_touchPoint.x;
    if (std::fabs(dx) > kSwipe) adjustView(dx);
}

// Only the sign of dx matters: negative, a finger moving left, goes to the next page.
void LayerThemeSelect::adjustView(float dx) {
    if (dx < 0)
        ++m_curPage;
    else
        --m_curPage;
    if (m_curPage < 1) {
        // Put back in range before leaving, because this screen stays up if the start screen
        // cannot be built.
        m_curPage = 1;
        menuBack(this);
        return;
    }
    if (m_curPage <= myLevelsPage())
        updateWhitePoint();
    else
        m_curPage = myLevelsPage();
    // Also needed when the page did not change: with three themes a swipe past page 4 sets 5,
    // falls back to 4, and this brings the dragged strip back into place.
    scrollToCurrentPage(true);
    playButtonSound();
}

// ----- entering a theme, leaving

void LayerThemeSelect::menuBegin() {
    playButtonSound();
    const int m = getMaxLevel();
    if (!mayEnter(m_curPage, m)) return;
    if (m_curPage == myLevelsPage()) {
        if (fw::Scene* next = MyLevelsLayer::scene()) fw::Director::instance().replaceScene(next, 0.8f);
        return;
    }
    // Stored before the level screen is built, so the choice is already in place while that
    // happens.
    AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_curTheme = m_curPage;
    if (fw::Scene* next = LevelSelectLayer::scene(m_curPage)) fw::Director::instance().replaceScene(next, 0.8f);
}

void LayerThemeSelect::menuBack(fw::Ref*) {
    playButtonSound();
    if (fw::Scene* next = StartLayer::scene()) fw::Director::instance().replaceScene(next, 1.0f);
}

void LayerThemeSelect::onBackKey() {
    playButtonSound();
    if (fw::Scene* next = StartLayer::scene()) fw::Director::instance().replaceScene(next, 0.8f);
}

// The layer drives the strip itself, so there is nothing to follow here.
void LayerThemeSelect::scrollViewDidScroll(fw::ScrollView*) {}
void LayerThemeSelect::scrollViewDidZoom(fw::ScrollView*) {}
