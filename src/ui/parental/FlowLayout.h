#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// Places its children left to right at their implicit sizes and wraps them
// onto new lines within its width (one line while it has none).
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
public:
    explicit FlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

signals:
    void spacingChanged();

private:
    void watch(QQuickItem *child);

    qreal m_spacing = 0;
};

} // namespace kalvane
