/*
 * Computes wrapped positions in one pass, without touching any item.
 */
#include "ui/parental/FlowArrange.h"

#include <algorithm>

namespace kalvane {

FlowArrangement flowArrange(const QList<QSizeF> &sizes, qreal spacing, qreal width)
{
    FlowArrangement out;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal widest = 0;
    out.positions.reserve(sizes.size());
    for (const QSizeF &s : sizes) {
        // The x > 0 test lets an oversized child stay first on its line. With width 100, spacing
        // 10 and three 40-wide children, x runs 0, 50, then 100 + 40 wraps.
        if (x > 0 && x + s.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        out.positions.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, s.height());
        x += s.width() + spacing;
        widest = std::max(widest, x);
    }
    out.size = QSizeF(widest, y + lineHeight);
    return out;
}

} // namespace kalvane
