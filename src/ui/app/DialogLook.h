#pragma once

#include <QColor>
#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kalvane {

// The built-in file and folder dialogs draw their path bar on a plain
// rectangle with no colour of its own: white whatever the palette, so it
// glares in the dark theme. Once a dialog is open, settle() gives that bar
// the colour it is handed.
class DialogLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Returns how many path bars of `window` it coloured.
    Q_INVOKABLE static int settle(QQuickWindow *window, const QColor &fill);
    // The path bars of `window`'s open dialogs.
    static QList<QQuickItem *> pathBars(QQuickWindow *window);
};

} // namespace kalvane
