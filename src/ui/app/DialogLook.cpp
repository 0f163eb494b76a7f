/*
 * Reaches into the item tree of the dialogs shown in a window, to hand one of their controls the
 * keyboard and to recolour their path bars. The public methods start at overlayRoot() and look
 * parts up afresh by object or class name, so they find only items that exist at the time of the
 * call.
 */
#include "ui/app/DialogLook.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace kalvane {

namespace {

bool isPathBar(const QQuickItem *item)
{
    // Comparing names up the superclass chain also matches types derived from the bar.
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

QQuickItem *overlayRoot(QQuickWindow *window)
{
    if (!window || !window->contentItem())
        return nullptr;
    // The dialogs live on the window's overlay, beside the content.
    return window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
}

QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    // A hidden item ends the search of its whole subtree, so a control in a closed dialog is
    // passed over.
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findShown(child, name))
            return found;
    return nullptr;
}

} // namespace

QQuickItem *DialogLook::takeKeyboard(QQuickWindow *window)
{
    QQuickItem *root = overlayRoot(window);
    if (!root)
        return nullptr;
    // A save dialog's name field first: the name is what the user came to give.
    for (const QString &name : {QStringLiteral("fileNameTextField"), QStringLiteral("fileDialogListView"),
                                QStringLiteral("folderDialogListView")}) {
        // The first name with a shown item decides: if that item fails to take focus, the result
        // is null and later names are not tried.
        QQuickItem *target = findShown(root, name);
        if (!target)
            continue;
        // The Tab reason makes Qt Quick Controls draw the focus as keyboard focus.
        target->forceActiveFocus(Qt::TabFocusReason);
        // The list marks its current row: make sure it has one to mark.
        if (target->property("currentIndex").toInt() < 0 && target->property("count").toInt() > 0)
            target->setProperty("currentIndex", 0);
        return target->hasActiveFocus() ? target : nullptr;
    }
    return nullptr;
}

QList<QQuickItem *> DialogLook::pathBars(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    if (QQuickItem *root = overlayRoot(window))
        collect(root, out);
    return out;
}

int DialogLook::settle(QQuickWindow *window, const QColor &fill)
{
    int coloured = 0;
    for (QQuickItem *bar : pathBars(window)) {
        // A bar counts only if it has a background item whose declared "color" property accepted
        // the fill.
        auto *background = bar->property("background").value<QQuickItem *>();
        if (background && background->setProperty("color", fill))
            ++coloured;
    }
    return coloured;
}

} // namespace kalvane
