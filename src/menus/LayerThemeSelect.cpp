/*
 * Lays the theme pages side by side in a scroll view, where a swipe changes the page, a tap enters
 * its theme and the back button or Back key returns to the start screen. m_curPage is the shared
 * state: the scroll offset and the white dot are both worked out from it, and adjustView moves it.
 * The touch handlers drag the container themselves and judge the gesture when the finger lifts or
 * the touch is cancelled.
 */
#include "menus/LayerThemeSelect.h"

#include <cmath>
#include <new>

#include "fw/Director.h"
#include "fw/Log.h"
#include "menus/CCSubjectItem.h"
#include "menus/StartLayer.h"
#include "progress/AFEUserDefaultManager.h"
#include "progress/LevelSelectLayer.h"
#include "shell/AAABridge.h"
#include "widgets/AFEMenu.h"

namespace {
// The part of the screen a tap must start in to enter the page's theme (edges included).
const fw::Rect kTapArea(80, 290, 280, 270);
// The screen's backdrop and title.
const char* const kBackdrop = "selectmap.png";
const char* const kTitle = "selectmaptitle.png";
}  // namespace

LayerThemeSelect* LayerThemeSelect::create(int page) {
    LayerThemeSelect* layer = new (std::nothrow) LayerThemeSelect();
    if (!layer) return nullptr;
    // Must come before init, which already places the scroll offset and the white dot by this
    // page.
    layer->m_curPage = page;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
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

// The anchors are 30 apart and the offset adds 15 a page, so the dots stand 45 apart: x 190, 235
// and 280, all at y 130. initExtra applies the same offset to m_dotAnchors, so both tables must
// agree for the white dot to cover its page's dot.
fw::Vec2 LayerThemeSelect::dotPosition(int page) {
    FW_ASSERT(page >= 1 && page <= kPageCount, "theme selection opened on a page outside 1 to 3");
    const fw::Vec2 anchors[kPageCount] = {fw::Vec2(210, 100), fw::Vec2(240, 100), fw::Vec2(270, 100)};
    const int i = page - 1;
    return anchors[i] + fw::Vec2(float(15 * i - 20), 30);
}

// Pages outside the range are refused before levelOf is asked; a theme opens once the max level m
// reaches its first level.
bool LayerThemeSelect::mayEnter(int page, int m) {
    if (page < 1 || page > kPageCount) return false;
    return LevelSelectLayer::levelOf(page, 1) <= m;
}

std::vector<std::string> LayerThemeSelect::pictures() { return {kBackdrop, kTitle}; }

bool LayerThemeSelect::init() {
    if (!fw::Layer::init()) return false;
    const fw::Director& director = fw::Director::instance();
    const fw::Size visible = director.getVisibleSize();
    const float w = visible.width, h = visible.height;

    m_pageContainer = fw::Layer::create();
    if (!m_pageContainer) return false;
    for (int t = 1; t <= kPageCount; ++t) {
        CCSubjectItem* item = CCSubjectItem::create();
        if (!item) continue;
        // A page without a picture is still added, so the other pages keep their places and tags.
        if (!item->initSubjectIdx(t)) fw::warn("theme page %d has no picture", t);
        // Centres page t in its own screen width: with w at 480 the pages stand at 240, 720 and
        // 1200, which matches the offsets scrollToCurrentPage uses.
        item->setPosition((float(t) - 0.5f) * w, h / 2 - 20);
        m_pageContainer->addChild(item, 0, t);
    }
    m_pageContainer->setContentSize(fw::Size(kPageCount * w, h));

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

    // The back button is required, unlike the pictures above: without it init fails and no scene
    // is made.
    if (!ui::addMenu(this, ui::frameItem("bubblebackbtn1.png", "bubblebackbtn2.png", this, &LayerThemeSelect::menuBack),
                     fw::Vec2(60, 45), 100))
        return false;

    initExtra();
    fw::warmPictures(LevelSelectLayer::pictures());
    AAABridge::showBanner();
    setKeypadEnabled(true);
    // Single touches after the back button's menu, shared with anything else that wants them.
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void LayerThemeSelect::initExtra() {
    for (int i = 0; i < kPageCount; ++i)
        ui::addPicture(this, ui::frame("dian2.png"), m_dotAnchors[i] + fw::Vec2(float(15 * i - 20), 30), kDotDepth);
    m_whitePoint = ui::addPicture(this, ui::frame("dian1.png"), dotPosition(m_curPage), kWhiteDotDepth);
}

void LayerThemeSelect::updateWhitePoint() {
    if (m_whitePoint) m_whitePoint->setPosition(dotPosition(m_curPage));
}

void LayerThemeSelect::scrollToCurrentPage(bool animated) {
    const float w = fw::Director::instance().getVisibleSize().width;
    // The container moves left by one width for each page before the current one: page 3 at width
    // 480 gives -960.
    m_scrollView->setContentOffset(fw::Vec2(-w * float(m_curPage - 1), 0), animated);
}

// ----- touches

bool LayerThemeSelect::onTouchBegan(fw::Touch* touch) {
    // m_touchPoint keeps the start of the gesture for the final verdict, while m_lastPoint
    // advances with each move.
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
    // Adds only the movement since the last event, and holds y at 0 so that a slanted drag stays
    // horizontal.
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
        // The start point decides whether the tap hits the page, not the point where the finger
        // lifted.
        if (kTapArea.containsPoint(m_touchPoint)) menuBegin();
    } else if (std::fabs(dx) > kSwipe) {
        adjustView(dx);
    }
}

// A cancelled touch can still turn the page but never counts as a tap. When onTouchEnded has
// already cleared m_tracking, nothing happens here.
void LayerThemeSelect::onTouchCancelled(fw::Touch* touch) {
    if (!m_tracking) return;
    m_tracking = false;
    const float dx = touch->getLocation().x - m_touchPoint.x;
    if (std::fabs(dx) > kSwipe) adjustView(dx);
}

// Dragging left (negative dx) goes to the next page, dragging right to the previous one. A right
// swipe on page 1 leaves the screen.
void LayerThemeSelect::adjustView(float dx) {
    if (dx < 0)
        ++m_curPage;
    else
        --m_curPage;
    if (m_curPage < 1) {
        // Back in range before leaving, since dotPosition asserts a page of 1 to 3. The return
        // also avoids a second button sound, as menuBack plays its own.
        m_curPage = 1;
        menuBack(this);
        return;
    }
    // Past the last page the number is put back to 3 and the dot has not moved; the scroll below
    // then brings the dragged container back.
    if (m_curPage <= kPageCount)
        updateWhitePoint();
    else
        m_curPage = kPageCount;
    scrollToCurrentPage(true);
    playButtonSound();
}

// ----- entering a theme, leaving

void LayerThemeSelect::menuBegin() {
    // Sounds even when the theme turns out to be locked. The max level is read at each tap, and a
    // null next scene leaves this screen showing.
    playButtonSound();
    const int m = getMaxLevel();
    if (!mayEnter(m_curPage, m)) return;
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

// Scroll events change nothing here, because the page follows the layer's own touch handlers.
void LayerThemeSelect::scrollViewDidScroll(fw::ScrollView*) {}
void LayerThemeSelect::scrollViewDidZoom(fw::ScrollView*) {}
