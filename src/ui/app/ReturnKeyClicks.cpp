/*
 * Lets Return and Enter work a focused button by sending the window Space events in their place.
 * install() puts the filter on the application; a Return press then remembers the button in
 * m_pressed, and the matching release completes the click. The Space events pass through this
 * filter too, but isReturn() rejects them, so nothing loops.
 */
#include "ui/app/ReturnKeyClicks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace kalvane {

namespace {

bool isReturn(const QKeyEvent *key)
{
    // Enter on the number pad carries KeypadModifier, so that one is ignored; with Shift or Ctrl
    // the key goes on unchanged.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ReturnKeyClicks::ReturnKeyClicks(QObject *parent) : QObject(parent) {}

ReturnKeyClicks::~ReturnKeyClicks()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void ReturnKeyClicks::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

bool ReturnKeyClicks::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Key events reach the window first; the window hands them to its
    // focused item, which is where a button's own Space handling runs.
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isReturn(key))
        return false;
    QQuickItem *focused = window->activeFocusItem();
    if (type == QEvent::KeyPress) {
        if (!focused || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled())
            return false;
        // Repeats of a held key are swallowed, so holding Return presses the button once.
        if (key->isAutoRepeat())
            return true;
        m_pressed = focused;
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(window, &space);
        return true;
    }
    // Without a remembered press the release belongs to someone else and goes on. QPointer also
    // gives this result when the button was destroyed in between.
    if (!m_pressed || key->isAutoRepeat())
        return m_pressed && key->isAutoRepeat();
    const bool same = m_pressed == focused;
    m_pressed = nullptr;
    if (!same)
        return true;
    QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(window, &space);
    return true;
}

} // namespace kalvane
