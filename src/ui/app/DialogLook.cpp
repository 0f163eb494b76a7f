#include "ui/app/DialogLook.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace kalvane {

namespace {

bool isPathBar(const QQuickItem *item)
{
    for (const QMetaObject *m = item->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), "QQuickFolderBreadcrumbBar") == 0)
            return true;
    return false;
}

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (isPathBar(item)) {
        out << item;
        return;
    }
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

} // namespace

QList<QQuickItem *> DialogLook::pathBars(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    if (!window || !window->contentItem())
        return out;
    // The dialogs live on the window's overlay, beside the content.
    QQuickItem *root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    collect(root, out);
    return out;
}

int DialogLook::settle(QQuickWindow *window, const QColor &fill)
{
    int coloured = 0;
    for (QQuickItem *bar : pathBars(window)) {
        auto *background = bar->property("background").value<QQuickItem *>();
        if (background && background->setProperty("color", fill))
            ++coloured;
    }
    return coloured;
}

} // namespace kalvane
