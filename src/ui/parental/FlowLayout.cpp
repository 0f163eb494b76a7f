/*
 * Arranges visible children during Qt Quick's polish step. Changes to spacing, width, the children
 * or their implicit sizes only request a polish, so several of them share one updatePolish() pass,
 * which gets positions from flowArrange() and applies them.
 */
#include "ui/parental/FlowLayout.h"

#include "ui/parental/FlowArrange.h"

namespace kalvane {

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayout::watch(QQuickItem *child)
{
    // Actual sizes are not watched, because updatePolish() sets them itself.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A child moved to another parent must no longer trigger layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Line breaks depend on the width alone, so a new height needs no pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::updatePolish()
{
    QList<QQuickItem *> items;
    QList<QSizeF> sizes;
    for (QQuickItem *child : childItems()) {
        // A Repeater sits among the children it makes; it takes no place.
        if (!child->isVisible() || child->inherits("QQuickRepeater"))
            continue;
        items.append(child);
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    }
    // Passing a width of 0 on would wrap after every child that has a width.
    const qreal available = width() > 0 ? width() : std::numeric_limits<qreal>::infinity();
    const FlowArrangement arrangement = flowArrange(sizes, m_spacing, available);
    // Both lists were filled together, so index i means the same child in items, sizes and
    // positions.
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(arrangement.positions.at(i));
        items[i]->setSize(sizes.at(i));
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

} // namespace kalvane
