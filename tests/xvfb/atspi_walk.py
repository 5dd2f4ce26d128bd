"""Walks the program's windows as a screen reader does (AT-SPI, through pyatspi) and fails on any
control that acts without a role that says what it is and a name to speak.

The main window is walked first; then buttons are pressed through their AT-SPI actions to open
the make dialog, the help window and the sleep dialog, which are walked too.
Prints what it found; exits 1 on a fault, 2 when the program never showed up."""

import sys
import time

import pyatspi

APP = sys.argv[1]
# Roles of controls that act; an object with an action other than taking the focus acts too.
ACTING_ROLES = {
    "push button", "toggle button", "check box", "radio button", "slider", "spin button",
    "combo box", "text", "password text", "entry", "list", "list item", "table", "tree table",
    "menu item", "check menu item", "radio menu item", "page tab", "link", "scroll bar",
}
# Roles that say nothing of what a control is.
EMPTY_ROLES = {"filler", "panel", "unknown", "invalid", "redundant object", "label"}


def wait_for(condition, seconds=20, what="something"):
    end = time.time() + seconds
    while time.time() < end:
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    raise TimeoutError(f"waited {seconds} s for {what}")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP and app.childCount > 0:
            return app
    return None


def actions_of(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def walk(acc, found, path=""):
    try:
        role = acc.getRoleName()
        name = (acc.name or "").strip()
    except Exception:  # gone while walked
        return
    if not showing(acc):
        return
    here = f"{path}/{role}[{name}]"
    acts = [a for a in actions_of(acc) if a != "SetFocus"]
    focusable = acc.getState().contains(pyatspi.STATE_FOCUSABLE)
    if role in ACTING_ROLES or acts or focusable:
        fault = None
        if role in EMPTY_ROLES:
            fault = f"role '{role}' says nothing"
        elif not name:
            fault = "no name"
        found.append((here, fault))
    if role in ("list", "table", "tree table"):
        return  # rows are the list's text, walked by the reader as it moves
    for child in acc:
        if child is not None:
            walk(child, found, here)


def windows(app):
    return [w for w in app if w is not None and showing(w)]


def find(acc, role, name):
    if acc.getRoleName() == role and (acc.name or "").strip() == name and showing(acc):
        return acc
    for child in acc:
        if child is not None:
            hit = find(child, role, name)
            if hit:
                return hit
    return None


def press(app, name):
    for window in windows(app):
        button = find(window, "push button", name)
        if button:
            action = button.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Press":
                    action.doAction(i)
                    return
    raise LookupError(f"no button '{name}'")


def new_window(app, before):
    return wait_for(lambda: next((w for w in windows(app) if w not in before), None), 20, "a new window")


def report(title, found):
    faults = [(path, fault) for path, fault in found if fault]
    print(f"{title}: {len(found) - len(faults)} of {len(found)} acting controls have a role and a name")
    for path, fault in faults:
        print(f"  FAULT {fault}: {path}")
    return not faults


def main():
    try:
        app = wait_for(application, 30, f"the application '{APP}'")
        main_window = wait_for(lambda: next((w for w in windows(app) if w.name.startswith("岚影音乐电子相册")), None),
                               20, "the main window")
    except TimeoutError as error:
        print(error)
        return 2
    ok = True
    found = []
    walk(main_window, found)
    ok &= report("main window", found)

    # Dialogs the toolbar opens, each pressed as a reader presses it, walked and closed.
    # (Menus are not walked: a reader meets their items as they get the focus.)
    for button, title in (("制作(加密)相册！", "make dialog"), ("帮助！", "help window"),
                          ("进入临睡音乐状态...", "sleep dialog")):
        before = windows(app)
        press(app, button)
        dialog = new_window(app, before)
        time.sleep(0.5)  # its controls are made before it is mapped; names may follow
        found = []
        walk(dialog, found)
        ok &= report(f"{title} '{dialog.name}'", found)
        pyatspi.Registry.generateKeyboardEvent(9, None, pyatspi.KEY_PRESSRELEASE)  # Escape
        wait_for(lambda: len(windows(app)) <= len(before), 10, f"the {title} to close")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
