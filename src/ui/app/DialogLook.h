#pragma once

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The built-in file and folder dialogs draw their path bar on a plain
// rectangle with no colour of its own: white whatever the palette, so it
// glares in the dark theme. Once a dialog is open, settle() gives that bar
// the colour it is handed.
// They also open with the keyboard nowhere: Tab and typing did nothing
// until a click. takeKeyboard() puts it in the file name field where the
// dialog has one, else in the file or folder list.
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
    // Returns the control of `window`'s open dialog that now has the
    // keyboard, or null when no dialog is open.
    Q_INVOKABLE static QQuickItem *takeKeyboard(QQuickWindow *window);
};

} // namespace kalvane
