/*
 * Gives the shape-masked lyrics window an invisible X11 input-only window, the band, over the
 * rectangle of its line, so that presses between the strokes of the letters still reach it. FrmLrc
 * makes one only when it is not translucent, and calls cover with the line's global rectangle on
 * every move, resize, show and hide (an empty rectangle while hidden). cover sizes, maps or unmaps
 * the band and stacks it just below the lyrics window. The native event filter turns the band's X
 * button and motion events into Qt mouse events sent to the target, adding double clicks. Without
 * XCB or an X connection, the constructor returns before making a band.
 */
#include "InputBand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#ifdef LYALBUM_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace lyalbum::ui {

#ifdef LYALBUM_HAS_XCB
namespace {

xcb_connection_t* xConnection() {
    // Null when there is no GUI application or it does not run on X11; every caller then does
    // nothing.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// X numbers the core buttons 1 left, 2 middle and 3 right; 4 to 7 are wheel steps.
Qt::MouseButton buttonOf(xcb_button_t detail) {
    switch (detail) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    default:
        return Qt::NoButton; // the wheel and the extra buttons
    }
}

} // namespace
#endif

InputBand::InputBand(QWidget& target) : target_(target) {
#ifdef LYALBUM_HAS_XCB
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    // The four-way arrow of the X cursor font, as the lyrics window shows over its letters.
    constexpr std::uint16_t kFleur = 52;
    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, 6, "cursor");
    cursor_ = xcb_generate_id(connection);
    // The glyph and its mask are neighbouring glyphs of the font, drawn black on white.
    xcb_create_glyph_cursor(connection, cursor_, font, font, kFleur, kFleur + 1, 0, 0, 0, 0xffff, 0xffff,
                            0xffff);
    xcb_close_font(connection, font);

    window_ = xcb_generate_id(connection);
    // Not managed by the window manager: it stays where it is put, with no frame and no entry.
    const std::uint32_t values[] = {
        1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION,
        cursor_};
    // The values follow the order of the mask bits: override-redirect (1), the event mask, then
    // the cursor. Button motion reports moves only while a button is held, which is all a drag
    // needs. The band starts at 1×1 and stays unmapped until cover places it.
    xcb_create_window(connection, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                      values);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

InputBand::~InputBand() {
#ifdef LYALBUM_HAS_XCB
    if (!window_)
        return;
    // At exit the application may already be gone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = xConnection()) {
        xcb_destroy_window(connection, window_);
        xcb_free_cursor(connection, cursor_);
        xcb_flush(connection);
    }
#endif
}

void InputBand::cover(const QRect& global) {
    // area_ is kept even without a connection. A hidden window passes an empty rectangle, which
    // unmaps the band.
    if (global == area_)
        return;
    area_ = global;
#ifdef LYALBUM_HAS_XCB
    xcb_connection_t* connection = window_ ? xConnection() : nullptr;
    if (!connection)
        return;
    if (area_.isEmpty()) {
        if (mapped_)
            xcb_unmap_window(connection, window_);
        mapped_ = false;
        xcb_flush(connection);
        return;
    }
    // Device pixels, as X counts them.
    const QRect device(QPoint(area_.topLeft() * target_.devicePixelRatioF()),
                       (QSizeF(area_.size()) * target_.devicePixelRatioF()).toSize());
    const std::uint32_t geometry[] = {
        static_cast<std::uint32_t>(device.x()), static_cast<std::uint32_t>(device.y()),
        static_cast<std::uint32_t>(device.width()), static_cast<std::uint32_t>(device.height())};
    xcb_configure_window(connection, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geometry);
    // mapped_ makes sure map and unmap are each sent only when the state changes.
    if (!mapped_)
        xcb_map_window(connection, window_);
    mapped_ = true;
    // The band is restacked on every change, because the lyrics window may have been raised since.
    stackUnderTarget();
    xcb_flush(connection);
#endif
}

void InputBand::stackUnderTarget() {
#ifdef LYALBUM_HAS_XCB
    xcb_connection_t* connection = xConnection();
    // The lyrics window as the desktop stacks it: its frame, when the window manager gave it one.
    xcb_window_t top = static_cast<xcb_window_t>(target_.winId());
    // Climbs parents until the window whose parent is the root. That window is the one stacked
    // among its siblings.
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (!tree)
            return;
        const bool atRoot = tree->parent == tree->root || tree->parent == XCB_NONE;
        const xcb_window_t parent = tree->parent;
        // The reply is allocated with malloc, so it is released with free.
        std::free(tree);
        if (atRoot)
            break;
        top = parent;
    }
    // The lyrics window, cut to its letters, takes the presses that land on its strokes. The band
    // just below it catches those that fall between the strokes.
    const std::uint32_t values[] = {top, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
#endif
}

void InputBand::deliver(QEvent::Type type, const QPoint& global, Qt::MouseButton button) {
    const QPointF local = target_.mapFromGlobal(QPointF(global));
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    // held_ changes before the event is built, so a press already counts its own button and a
    // release no longer counts it.
    if (type == QEvent::MouseButtonPress)
        held_ |= button;
    else if (type == QEvent::MouseButtonRelease)
        held_ &= ~Qt::MouseButtons(button);
    QMouseEvent event(type, local, QPointF(global), button, held_, modifiers);
    QCoreApplication::sendEvent(&target_, &event);
    if (type != QEvent::MouseButtonPress || button != Qt::LeftButton)
        return;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // For example, with a 400 ms interval and a distance of 5, presses at (10,10) and then 300 ms
    // later at (13,11) are 4 apart. The second press is sent as itself and then as a double click.
    const bool second = lastLeftPress_.isValid() &&
                        lastLeftPress_.elapsed() < hints->mouseDoubleClickInterval() &&
                        (global - lastLeftPressAt_).manhattanLength() <= hints->mouseDoubleClickDistance();
    if (second) {
        lastLeftPress_.invalidate(); // a third press starts a new pair
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, local, QPointF(global), button, held_,
                                modifiers);
        QCoreApplication::sendEvent(&target_, &doubleClick);
        return;
    }
    lastLeftPress_.start();
    lastLeftPressAt_ = global;
}

bool InputBand::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef LYALBUM_HAS_XCB
    if (!window_ || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit only marks events sent by another client.
    const auto kind = static_cast<std::uint8_t>(event->response_type & ~0x80);
    if (kind != XCB_BUTTON_PRESS && kind != XCB_BUTTON_RELEASE && kind != XCB_MOTION_NOTIFY)
        return false;
    // Press, release and motion share their layout.
    auto* pointer = reinterpret_cast<xcb_button_press_event_t*>(event);
    // Events for other windows are left for Qt.
    if (pointer->event != window_)
        return false;
    const QPoint global =
        QPointF(QPointF(pointer->root_x, pointer->root_y) / target_.devicePixelRatioF()).toPoint();
    if (kind == XCB_MOTION_NOTIFY) {
        deliver(QEvent::MouseMove, global, Qt::NoButton);
        return true;
    }
    const Qt::MouseButton button = buttonOf(pointer->detail);
    if (button != Qt::NoButton)
        deliver(kind == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, global,
                button);
    // Wheel and extra-button events on the band are taken without being delivered.
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

} // namespace lyalbum::ui
