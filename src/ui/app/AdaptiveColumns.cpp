/*
 * Works out a centred column grid for a given width and does the key and scroll arithmetic that
 * goes with it. The free functions keep no state; the class holds four inputs, and a setter that
 * gets a new value runs update(), which recomputes the whole layout and emits layoutChanged.
 */
#include "AdaptiveColumns.h"

#include <algorithm>
#include <cmath>

namespace kalvane {

ColumnLayout adaptiveColumns(double width, double minimum, double maximum, double spacing)
{
    ColumnLayout layout;
    minimum = std::max(1.0, minimum);
    maximum = std::max(minimum, maximum);
    spacing = std::max(0.0, spacing);
    // The negated test also catches NaN. The layout keeps its single column and zero inset.
    if (!(width > 0) || !std::isfinite(width)) {
        layout.itemWidth = minimum;
        return layout;
    }
    // n items have n - 1 gaps, so one spacing is added before dividing: width 700, minimum 160 and
    // spacing 12 give 712 / 172, so 4 columns of (700 - 36) / 4 = 166.
    layout.count = std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
    const double share = (width - (layout.count - 1) * spacing) / layout.count;
    layout.itemWidth = std::clamp(share, minimum, maximum);
    const double used = layout.count * layout.itemWidth + (layout.count - 1) * spacing;
    layout.leadingInset = std::max(0.0, (width - used) / 2);
    return layout;
}

int gridKeyTarget(int key, int current, int count, int columns, int pageRows)
{
    if (count <= 0)
        return -1;
    columns = std::max(1, columns);
    pageRows = std::max(1, pageRows);
    const int last = count - 1;
    // The first key only shows where the focus starts.
    if (current < 0 || current > last) {
        switch (key) {
        case Qt::Key_End:
            return last;
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home:
            return 0;
        default:
            return -1;
        }
    }
    // With 10 items in 4 columns, Down from 7 overshoots to 11 and lands on 9, one row lower; from
    // 8, already in the last row, it stays.
    const auto rowsDown = [&](int rows) {
        const qint64 target = qint64(current) + qint64(rows) * columns;
        if (target <= last)
            return int(target);
        // Short of a full step at the bottom: the last item, if on a lower row.
        return last / columns > current / columns ? last : current;
    };
    const auto rowsUp = [&](int rows) {
        // Overshooting the top keeps the column: three rows up from 6 in 4 columns gives 2.
        const qint64 target = qint64(current) - qint64(rows) * columns;
        return target >= 0 ? int(target) : current % columns;
    };
    switch (key) {
    case Qt::Key_Left: return std::max(0, current - 1);
    case Qt::Key_Right: return std::min(last, current + 1);
    case Qt::Key_Up: return rowsUp(1);
    case Qt::Key_Down: return rowsDown(1);
    case Qt::Key_PageUp: return rowsUp(pageRows);
    case Qt::Key_PageDown: return rowsDown(pageRows);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return last;
    default: return -1;
    }
}

AdaptiveColumns::AdaptiveColumns(QObject *parent) : QObject(parent)
{
    update();
}

void AdaptiveColumns::setAvailableWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    update();
}

void AdaptiveColumns::setMinimum(double minimum)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    update();
}

void AdaptiveColumns::setMaximum(double maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    update();
}

void AdaptiveColumns::setSpacing(double spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    update();
}

void AdaptiveColumns::update()
{
    m_layout = adaptiveColumns(m_width, m_minimum, m_maximum, m_spacing);
    emit layoutChanged();
}

double gridEdgeContentY(int index, int count, int columns, double contentY, double originY,
                        double contentHeight, double viewHeight, double topMargin, double bottomMargin)
{
    if (columns < 1 || index < 0 || index >= count)
        return contentY;
    const double top = originY - topMargin;
    if (index < columns)
        return top;
    // Integer division drops to the row's first index: 10 items in 4 columns give 8.
    const int lastRowStart = (count - 1) / columns * columns;
    // Content shorter than the view would give a position above the top, hence the max.
    if (index >= lastRowStart)
        return std::max(top, originY + contentHeight + bottomMargin - viewHeight);
    return contentY;
}

} // namespace kalvane
