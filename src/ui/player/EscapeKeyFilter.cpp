#include "ui/player/EscapeKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

namespace kalvane {

EscapeKeyFilter::EscapeKeyFilter(std::function<void()> action, QObject *parent)
    : QObject(parent), m_action(std::move(action))
{
}

EscapeKeyFilter::~EscapeKeyFilter()
{
    remove();
}

void EscapeKeyFilter::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void EscapeKeyFilter::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool EscapeKeyFilter::leaveFullScreen(QWindow *window)
{
    if (!window || !(window->windowStates() & Qt::WindowFullScreen))
        return false;
    window->setWindowStates(window->windowStates() & ~Qt::WindowFullScreen);
    return true;
}

namespace {

// Whether an open popup closes on Escape: menus do, and popovers and sheets
// that have the keyboard and close on Escape; tool tips do not.
bool closesOnEscape(QObject *popup, QQuickItem *popupItem)
{
    if (popup->inherits("QQuickMenu"))
        return true;
    if (popup->inherits("QQuickToolTip") || !popupItem->hasActiveFocus())
        return false;
    const QMetaObject *meta = popup->metaObject();
    const int index = meta->indexOfProperty("closePolicy");
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    bool known = false;
    const int escape = property.enumerator().keyToValue("CloseOnEscape", &known);
    if (!known)
        return false;
    const QVariant value = property.read(popup);
    bool ok = false;
    int policy = value.toInt(&ok);
    if (!ok && value.metaType().sizeOf() == int(sizeof(int)))
        policy = *static_cast<const int *>(value.constData());
    return (policy & escape) != 0;
}

} // namespace

bool EscapeKeyFilter::popupOpen(QObject *watched)
{
    // An open menu, popover or sheet takes its own Escape: it closes, and
    // nothing else happens. Open popups live on the window's overlay item
    // (an application window keeps it beside its content, a plain window in it).
    // The event reaches the window first, then the item with the focus.
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (auto *item = qobject_cast<QQuickItem *>(watched))
        window = item->window();
    QQuickItem *content = window ? window->contentItem() : nullptr;
    if (!content)
        return false;
    for (QQuickItem *holder : {content, content->parentItem()}) {
        if (!holder)
            continue;
        for (QQuickItem *layer : holder->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                if (popupItem->isVisible() && popupItem->parent() && closesOnEscape(popupItem->parent(), popupItem))
                    return true;
            }
        }
    }
    return false;
}

bool EscapeKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || popupOpen(watched))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claiming the override keeps shortcuts (and popups' Escape) from
        // firing; the press that follows is taken below.
        event->accept();
        return true;
    }
    // Taken at the first object it reaches, so it goes no further.
    QPointer<EscapeKeyFilter> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_action)
            self->m_action();
    });
    return true;
}

} // namespace kalvane
