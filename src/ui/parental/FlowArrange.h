#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <limits>

namespace kalvane {

struct FlowArrangement
{
    QList<QPointF> positions;
    QSizeF size;
};

// Left to right, wrapping onto a new line when a child would pass `width`
// (infinity: one line). The size's width includes the spacing after the last
// child of the widest line.
FlowArrangement flowArrange(const QList<QSizeF> &sizes, qreal spacing,
                            qreal width = std::numeric_limits<qreal>::infinity());

} // namespace kalvane
