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
    if (!(width > 0) || !std::isfinite(width)) {
        layout.itemWidth = minimum;
        return layout;
    }
    layout.count = std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
    const double share = (width - (layout.count - 1) * spacing) / layout.count;
    layout.itemWidth = std::clamp(share, minimum, maximum);
    const double used = layout.count * layout.itemWidth + (layout.count - 1) * spacing;
    layout.leadingInset = std::max(0.0, (width - used) / 2);
    return layout;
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

} // namespace kalvane
