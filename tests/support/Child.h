#pragma once
#include <QObject>
#include <QString>
#include <QtGlobal>

// A control of a window by its object name; a missing one ends the test program at once, naming it.
template <class T>
T* child(const QObject& parent, const char* name)
{
    T* c = parent.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
