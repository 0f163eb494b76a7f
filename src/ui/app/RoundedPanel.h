#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// A rounded rectangle with a border, drawn as one plain textured quad: the
// shape is rasterised once per size and colours and shared by every panel
// that shows it. A screen of cards then draws a copied image each instead of
// several translucent fills, which the software renderer hands to worker
// threads line band by line band on every repaint. Unscaled it is drawn pixel
// for pixel; set `smooth` while it is scaled.
class RoundedPanel : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY appearanceChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY appearanceChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY appearanceChanged)
public:
    explicit RoundedPanel(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double radius() const { return m_radius; }
    void setRadius(double radius);

    struct Look
    {
        QColor color;
        QColor borderColor;
        double borderWidth = 0;
        double radius = 0;
    };
    // The panel filling `pixels` at `dpr` device pixels per unit: the fill
    // inside the border, the border inside the edge, as a Rectangle draws
    // them (radius kept to half the shorter side). Null for an empty size.
    static QImage render(const QSize &pixels, qreal dpr, const Look &look);

signals:
    void appearanceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void changed();

    QColor m_color = Qt::white;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
    double m_radius = 0;
    QString m_textureKey;
};

} // namespace kalvane
