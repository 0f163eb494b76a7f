#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// A bundled symbol drawn in one colour, as one plain textured quad: the
// symbol is rasterised and tinted once per symbol, size and colour (shared by
// every item that shows it), so a screen full of icons draws in few batches
// and needs no offscreen pass.
class TintedSymbol : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // When set, the ink runs from `color` at the top to this at the bottom.
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY bottomColorChanged)
public:
    explicit TintedSymbol(QQuickItem *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor bottomColor() const { return m_bottomColor; }
    void setBottomColor(const QColor &color);

    // The symbol fitted into `size` pixels, centred, in `color` (its alpha
    // included), or from `color` at the top to a valid `bottomColor` at the
    // bottom; null for an empty size.
    static QImage render(const QString &symbol, const QSize &size, const QColor &color,
                         const QColor &bottomColor = QColor());

signals:
    void symbolChanged();
    void colorChanged();
    void bottomColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QString m_symbol;
    QColor m_color = Qt::black;
    QColor m_bottomColor;
    bool m_imageDirty = true;
    QString m_textureKey;
};

} // namespace kalvane
