#pragma once
// The widget or action of that object name below a window; a test fails where it is missing.
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

template <class T>
T* FindNamed(const QObject* in, const char* name) {
    T* found = in->findChild<T*>(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no " << name;
    return found;
}
