#include "ZoneButtons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <mutex>

namespace lyalbum::ui {

namespace {

// Kept on the picture as a child object: its zones, and the interfaces made for them.
class ZoneList : public QObject {
public:
    ZoneList(QWidget& picture, std::vector<ZoneButton> zones) : QObject(&picture), zones_(std::move(zones)) {
        setObjectName(QStringLiteral("lyalbumZoneButtons"));
        ids_.assign(zones_.size(), 0);
    }
    ~ZoneList() override {
        for (const QAccessible::Id id : ids_) {
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    const std::vector<ZoneButton>& zones() const { return zones_; }
    QAccessible::Id& idOf(std::size_t zone) { return ids_[zone]; }

private:
    std::vector<ZoneButton> zones_;
    std::vector<QAccessible::Id> ids_;
};

ZoneList* zoneListOf(const QObject* picture) {
    return picture->findChild<ZoneList*>(QStringLiteral("lyalbumZoneButtons"), Qt::FindDirectChildrenOnly);
}

// One zone: a button without an object of its own.
class ZoneAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ZoneAccessible(QWidget* picture, std::size_t zone) : picture_(picture), zone_(zone) {}

    bool isValid() const override { return picture_ && zoneListOf(picture_) != nullptr; }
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
        return QRect(picture_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !picture_ || !picture_->isVisible();
        state.disabled = !picture_ || !picture_->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        const ZoneButton* button = zone();
        if (action == pressAction() && button && picture_->isEnabled())
            button->press();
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
        QAccessible::Id& id = list->idOf(std::size_t(index));
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new ZoneAccessible(widget(), std::size_t(index)));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface* zone = child(i); zone && zone->rect().contains(x, y))
                return zone;
        }
        return nullptr;
    }
};

QAccessibleInterface* accessibleOf(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && zoneListOf(widget))
        return new ZonedPictureAccessible(widget); // Qt's accessibility owns it
    return nullptr;
}

} // namespace

void offerZonesToScreenReaders(QWidget& picture, std::vector<ZoneButton> zones) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleOf); });
    new ZoneList(picture, std::move(zones)); // a child of the picture
}

} // namespace lyalbum::ui
