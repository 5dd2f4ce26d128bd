#pragma once
// Finding a window's controls and controllers the way a debugger would: controls by the names the
// forms give them (their object names), controllers as the window's Qt children. A missing one is
// a test failure.

#include <QList>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace lyalbum::test {

template <class T> T* control(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// Every control of a control array, in the order they were made.
template <class T> QList<T*> controls(const QObject& root, const char* name) {
    return root.findChildren<T*>(QString::fromLatin1(name));
}

template <class T> T& controller(const QObject& root) {
    T* found = root.findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
    if (!found)
        ADD_FAILURE() << "no such controller";
    return *found;
}

} // namespace lyalbum::test
