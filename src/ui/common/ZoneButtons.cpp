/*
 * Makes a widget's zones usable from the keyboard and by screen readers by attaching a ZoneList to
 * it as a named direct child, which every other function finds again through zoneListOf. The
 * ZoneList filters the widget's focus and key events, moves a current zone and a FocusRing across
 * the zones, and calls a zone's press on Space or Enter. The first call to offer installs one
 * program-wide factory that answers Qt's accessibility queries for such widgets. It returns a tool
 * bar whose children are zone buttons made on demand, or a single button when the whole picture is
 * one. Presses from a screen reader are queued so the reader's call returns first.
 */
#include "ZoneButtons.h"

#include "FocusRing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <mutex>

namespace lyalbum::ui {

namespace {

// The object name zoneListOf searches for; a widget counts as zoned only when it has a direct
// child with this name.
const QString kZoneListName = QStringLiteral("lyalbumZoneButtons");

// Kept on the picture as a child object: its zones, the one the keys act on, and the interfaces
// made for screen readers.
class ZoneList : public QObject {
public:
    // ids_ holds one registered accessible id per zone, 0 until a screen reader first asks for
    // that zone. The ring gets an empty rect for a whole-picture button and the current zone's
    // rect otherwise.
    ZoneList(QWidget& picture, std::vector<ZoneButton> zones, bool wholePicture)
        : QObject(&picture), picture_(picture), zones_(std::move(zones)), wholePicture_(wholePicture) {
        setObjectName(kZoneListName);
        ids_.assign(zones_.size(), 0);
        picture.setFocusPolicy(Qt::TabFocus);
        ring_ = new FocusRing(picture, [this] { return wholePicture_ ? QRect() : zoneRect(current_); });
        picture.installEventFilter(this);
    }
    // Each zone interface that was registered is deleted from Qt's registry together with the
    // list. Ids still 0 were never made and are skipped.
    ~ZoneList() override {
        for (const QAccessible::Id id : ids_) {
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    const std::vector<ZoneButton>& zones() const { return zones_; }
    bool wholePicture() const { return wholePicture_; }
    QAccessible::Id& idOf(std::size_t zone) { return ids_[zone]; }
    int current() const { return current_; }
    // A zone counts as focused only while the picture itself has keyboard focus and that zone is
    // the current one.
    bool hasKeys(std::size_t zone) const { return picture_.hasFocus() && std::size_t(current_) == zone; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &picture_)
            return false;
        if (event->type() == QEvent::FocusIn) {
            announceCurrent();
            return false;
        }
        // ShortcutOverride is taken as well as KeyPress, so accepting it keeps window shortcuts on
        // these keys from firing while the picture has focus. Only KeyPress moves the zone or
        // presses it.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad flag passes the key on, so keypad arrows and keypad
        // Enter still work.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // With three zones, last is 2. Right at zone 2 stays at 2 and Left at zone 0 stays at 0,
        // yet the key is still consumed.
        const int last = int(zones_.size()) - 1;
        int wanted = current_;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            wanted = std::max(0, current_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            wanted = std::min(last, current_ + 1);
            break;
        case Qt::Key_Home:
            wanted = 0;
            break;
        case Qt::Key_End:
            wanted = last;
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Auto-repeat is ignored, so holding Space presses once. A disabled picture consumes
            // the key without pressing.
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && picture_.isEnabled())
                zones_[std::size_t(current_)].press();
            event->accept();
            return true;
        default:
            return false;
        }
        event->accept();
        // The ring and the screen reader are told only when the zone really moved.
        if (event->type() == QEvent::KeyPress && wanted != current_) {
            current_ = wanted;
            ring_->refresh();
            announceCurrent();
        }
        return true;
    }

private:
    // An index outside the list gives an empty rect.
    QRect zoneRect(int zone) const {
        return zone >= 0 && std::size_t(zone) < zones_.size() ? zones_[std::size_t(zone)].rect() : QRect();
    }
    void announceCurrent();

    QWidget& picture_;
    std::vector<ZoneButton> zones_;
    bool wholePicture_;
    std::vector<QAccessible::Id> ids_;
    FocusRing* ring_ = nullptr;
    int current_ = 0;
};

// Only direct children are searched, so a zoned child widget's list is never taken for its
// parent's.
ZoneList* zoneListOf(const QObject* picture) {
    return picture->findChild<ZoneList*>(kZoneListName, Qt::FindDirectChildrenOnly);
}

// A screen reader's press, carried out after the reader has its answer: a press may open a
// dialog that waits for the user, and the reader would hang on its call until then.
void pressLater(QWidget& picture, std::size_t zone) {
    // The call is queued on the picture, so Qt drops it if the picture is destroyed first. When it
    // runs, the lambda looks up the list again and checks the zone index and the enabled state at
    // that moment.
    QMetaObject::invokeMethod(
        &picture,
        [picture = &picture, zone] {
            const ZoneList* list = zoneListOf(picture);
            if (list && zone < list->zones().size() && picture->isEnabled())
                list->zones()[zone].press();
        },
        Qt::QueuedConnection);
}

// One zone: a button without an object of its own.
class ZoneAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps the picture through a QPointer and the zone only as an index. Every call therefore
    // re-reads the current list and yields nothing once the picture or its list is gone.
    ZoneAccessible(QWidget* picture, std::size_t zone) : picture_(picture), zone_(zone) {}

    bool isValid() const override { return picture_ && zoneListOf(picture_) != nullptr; }
    // The zone has no QObject of its own; it exists only as an index into the picture's list.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return picture_ ? picture_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(picture_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        const ZoneButton* button = zone();
        return button && kind == QAccessible::Name ? button->name() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const ZoneButton* button = zone();
        if (!button || !picture_)
            return {};
        const QRect local = button->rect();
        // Screen readers work in global coordinates, while the zone's rect is in the picture's
        // own, so only the top-left corner is mapped.
        return QRect(picture_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !picture_ || !picture_->isVisible();
        state.disabled = !picture_ || !picture_->isEnabled();
        state.focusable = true;
        const ZoneList* list = picture_ ? zoneListOf(picture_) : nullptr;
        state.focused = list && list->hasKeys(zone_);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered; any other interface type gets nullptr.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && picture_)
            pressLater(*picture_, zone_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const ZoneButton* zone() const {
        const ZoneList* list = picture_ ? zoneListOf(picture_) : nullptr;
        return list && zone_ < list->zones().size() ? &list->zones()[zone_] : nullptr;
    }

    QPointer<QWidget> picture_;
    std::size_t zone_;
};

// The picture: a tool bar whose children are its zones.
class ZonedPictureAccessible : public QAccessibleWidget {
public:
    explicit ZonedPictureAccessible(QWidget* picture) : QAccessibleWidget(picture, QAccessible::ToolBar) {}

    int childCount() const override {
        const ZoneList* list = zoneListOf(widget());
        return list ? int(list->zones().size()) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        ZoneList* list = zoneListOf(widget());
        if (!list || index < 0 || std::size_t(index) >= list->zones().size())
            return nullptr;
        // The id is written back through idOf, so each zone's interface is made and registered
        // once, on first request. Later calls return that same interface, and the list's
        // destructor deletes it.
        QAccessible::Id& id = list->idOf(std::size_t(index));
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new ZoneAccessible(widget(), std::size_t(index)));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // child(i) returns the same registered interface each time, so comparing pointers finds
        // the index.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            // Global point against global rects; where zones overlap, the first one in list order
            // wins.
            if (QAccessibleInterface* zone = child(i); zone && zone->rect().contains(x, y))
                return zone;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const ZoneList* list = zoneListOf(widget());
        // Reports the current zone only while the picture holds keyboard focus.
        return list && widget()->hasFocus() ? child(list->current()) : nullptr;
    }
};

// A picture that is one button.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Button) {}

    // The name comes from the one zone that offerAsButton gives.
    QString text(QAccessible::Text kind) const override {
        const ZoneList* list = zoneListOf(widget());
        if (kind == QAccessible::Name && list)
            return list->zones().front().name();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            pressLater(*widget(), 0);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Tells screen readers that focus moved by sending a Focus event on the current zone's child
// interface. Nothing is sent for a whole-picture button, which has no zone children, or while no
// assistive technology is active.
void ZoneList::announceCurrent() {
    if (wholePicture_ || !QAccessible::isActive())
        return;
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&picture_);
    // child() also creates and registers the zone's interface if none exists yet.
    if (QAccessibleInterface* zone = picture ? picture->child(current_) : nullptr) {
        QAccessibleEvent focus(zone, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// Returns nullptr for widgets without a zone list, so Qt's other factories answer. The kind of
// interface made follows the flag given to offer.
QAccessibleInterface* accessibleOf(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const ZoneList* list = widget ? zoneListOf(widget) : nullptr;
    if (!list)
        return nullptr;
    // Qt's accessibility owns what is returned.
    if (list->wholePicture())
        return new PictureButtonAccessible(widget);
    return new ZonedPictureAccessible(widget);
}

void offer(QWidget& picture, std::vector<ZoneButton> zones, bool wholePicture) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleOf); });
    // Parented to the picture, so Qt deletes it, and with it its registered interfaces, together
    // with the picture.
    new ZoneList(picture, std::move(zones), wholePicture); // a child of the picture
}

} // namespace

void offerZonesAsButtons(QWidget& picture, std::vector<ZoneButton> zones) {
    // An empty list is not offered at all. The picture then gets no key handling and no zoned
    // accessibility.
    if (!zones.empty())
        offer(picture, std::move(zones), false);
}

void offerAsButton(QWidget& picture, std::function<QString()> name, std::function<void()> press) {
    // The single zone's rect callback is left empty. wholePicture makes the ring ask for no zone
    // rect, and a screen reader sees the widget itself as the button.
    offer(picture, {ZoneButton{{}, std::move(name), std::move(press)}}, true);
}

// Returns the current zone whether or not the picture has focus.
int keyboardZone(const QWidget& picture) {
    const ZoneList* list = zoneListOf(&picture);
    return list ? list->current() : -1;
}

} // namespace lyalbum::ui
