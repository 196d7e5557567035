// Menus and menu items: press, drag across items, activate on release, unselect on cancel.
#include "fw/Menu.h"

#include <algorithm>

namespace fw {

// ----- MenuItem

MenuItem::MenuItem() = default;

// The unnamed Ref parameter is ignored. The item comes back autoreleased, so a caller who wants to
// hold it has to retain it or add it to a parent; a failed init gives null.
MenuItem* MenuItem::create(Node* normal, Node* selected, Ref*, MenuFn callback) {
    MenuItem* item = new MenuItem();
    if (item->initWith(normal, selected, std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWith(Node* normal, Node* selected, MenuFn callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_callback = std::move(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    return true;
}

void MenuItem::setNormalImage(Node* image) {
    // Setting the same picture again must stop here, since removing it first could free the very
    // node about to be added.
    if (image == m_normal) return;
    if (m_normal) removeChild(m_normal, true);
    m_normal = image;
    if (!image) return;
    // The picture fills the item's box: lower-left corner at the item's origin.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(Vec2(0, 0));
    addChild(image);
    setContentSize(image->getContentSize());
    // The normal picture gives way only when the item is pressed and has a selected picture to
    // show instead.
    image->setVisible(!(m_selected && m_selectedImage));
}

// Does not touch the content size: the item's box, and so its touch area, follows the normal
// picture alone.
void MenuItem::setSelectedImage(Node* image) {
    if (image == m_selectedImage) return;
    if (m_selectedImage) removeChild(m_selectedImage, true);
    m_selectedImage = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
        image->setVisible(m_selected);
    }
    if (m_normal) m_normal->setVisible(!(m_selected && m_selectedImage));
}

// An item without a selected picture keeps showing its normal one while pressed.
void MenuItem::selected() {
    m_selected = true;
    if (m_selectedImage) {
        m_selectedImage->setVisible(true);
        if (m_normal) m_normal->setVisible(false);
    }
}

void MenuItem::unselected() {
    m_selected = false;
    if (m_selectedImage) m_selectedImage->setVisible(false);
    if (m_normal) m_normal->setVisible(true);
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    // Holds a reference until the callback has returned, in case the callback drops the last other
    // one.
    RefPtr<MenuItem> keep(this);
    MenuFn fn = m_callback;  // the callback may replace this item's callback or remove the item
    fn(this);
}

Rect MenuItem::rect() const { return getBoundingBox(); }

// ----- Menu

Menu::Menu() = default;

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::create(MenuItem* item) { return createWithItems(std::vector<MenuItem*>{item}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* m = new Menu();
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    for (MenuItem* item : items)
        if (item) m->addChild(item);
    m->autorelease();
    return m;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    m_touchPriority = kMenuTouchPriority;
    m_swallowsTouches = true;
    setTouchEnabled(true);
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const { return itemAt(touch->getLocation()); }

// One hidden ancestor is enough to make the menu count as not shown, so the walk goes up to the
// root.
bool Menu::isShown() const {
    if (!m_enabled) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// getChildren is sorted in drawing order, so walking it backwards finds the topmost item first.
// Hidden and disabled items are skipped and do not shield an item beneath them.
MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    // Item rectangles are in the menu's own space, so the point is brought there first.
    Vec2 local = convertToNodeSpace(worldPoint);
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        MenuItem* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One finger at a time: a new touch means an earlier one we never heard the end of is over.
    if (m_tracking) resetSelection();
    // Returning false leaves the touch unclaimed, which also happens when it lands beside the
    // items.
    if (m_keyOnly || !isShown()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_selectedItem = item;
    m_tracking = true;
    item->selected();
    return true;
}

// The pressed item may have been removed from the menu meanwhile (and freed): forget it then.
static MenuItem* stillChild(const std::vector<Node*>& children, MenuItem* item) {
    if (!item) return nullptr;
    // Compares pointers without reading through item, which may already be freed.
    return std::find(children.begin(), children.end(), item) != children.end() ? item : nullptr;
}

// Sliding off the items selects none but keeps tracking, so the finger can slide back onto one and
// still activate it on release.
void Menu::onTouchMoved(Touch* touch) {
    if (!m_tracking) return;
    m_selectedItem = stillChild(m_children, m_selectedItem);
    MenuItem* item = itemForTouch(touch);
    if (item == m_selectedItem) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*) {
    if (!m_tracking) return;
    // The reference keeps the item alive through both calls. The menu's own state is cleared
    // before activate, because the callback may change or remove the menu; nothing of the menu is
    // used after it.
    RefPtr<MenuItem> item(stillChild(m_children, m_selectedItem));
    m_selectedItem = nullptr;
    m_tracking = false;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*) { resetSelection(); }

// Ends a press without activating anything; shared by cancel, exit and a new touch that replaces
// an old one.
void Menu::resetSelection() {
    m_selectedItem = stillChild(m_children, m_selectedItem);
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_tracking = false;
}

void Menu::onExit() {
    Layer::onExit();
    // A menu taken off the stage in the middle of a press would otherwise come back with its item
    // still selected.
    resetSelection();
}

}  // namespace fw
