#pragma once

#include <QQuickItem>
#include <QString>

namespace kalvane::bench {

// Visible items below `item` (itself included) whose objectName starts with `prefix`.
inline int countNamed(QQuickItem *item, const QString &prefix)
{
    int n = item->objectName().startsWith(prefix) && item->isVisible() ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += countNamed(child, prefix);
    return n;
}

} // namespace kalvane::bench
