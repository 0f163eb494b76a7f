/*
 * Draws a bordered rounded rectangle as a texture and makes a new one only when its look changes.
 * Setters, size changes and pixel ratio changes only ask for an update; updatePaintNode() then
 * compares the key of the wanted image with m_textureKey and calls render() when they differ.
 * cacheKey() serves both the shared image cache and this comparison, so whatever affects the
 * pixels has to be part of it.
 */
#include "ui/app/RoundedPanel.h"

#include "ui/app/SharedImageCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>

namespace kalvane {

namespace {

QString cacheKey(const QSize &pixels, qreal dpr, const RoundedPanel::Look &look)
{
    // A 200x100 pixel panel at ratio 2, opaque black, with a radius of 8 and no border width
    // starts with 200x100@2|ff000000| and ends with |0|8. The separators keep neighbouring numbers
    // from running together.
    return QStringLiteral("%1x%2@%3|%4|%5|%6|%7")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(dpr)
        .arg(look.color.rgba(), 8, 16)
        .arg(look.borderColor.rgba(), 8, 16)
        .arg(look.borderWidth)
        .arg(look.radius);
}

} // namespace

RoundedPanel::RoundedPanel(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents, true);
    connect(this, &QQuickItem::smoothChanged, this, &QQuickItem::update);
}

void RoundedPanel::changed()
{
    update();
    emit appearanceChanged();
}

void RoundedPanel::setColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void RoundedPanel::setBorderColor(const QColor &color)
{
    if (color != m_borderColor) {
        m_borderColor = color;
        changed();
    }
}

void RoundedPanel::setBorderWidth(double width)
{
    if (width != m_borderWidth) {
        m_borderWidth = width;
        changed();
    }
}

void RoundedPanel::setRadius(double radius)
{
    if (radius != m_radius) {
        m_radius = radius;
        changed();
    }
}

void RoundedPanel::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A panel that only moves keeps its image, so scrolling costs no new texture.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void RoundedPanel::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    QQuickItem::itemChange(change, value);
}

QImage RoundedPanel::render(const QSize &pixels, qreal dpr, const Look &look)
{
    if (pixels.isEmpty() || dpr <= 0)
        return {};
    static SharedImageCache cache(16 * 1024);
    return cache.get(cacheKey(pixels, dpr, look), [&] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        // From here on the units are item units, not pixels. 200x100 pixels at ratio 2 give
        // 100x50; a radius of 40 is cut to 25, and a border of 4 leaves a 92x42 inside with a
        // radius of 21, so both curves share a centre.
        const QRectF outer(0, 0, pixels.width() / dpr, pixels.height() / dpr);
        const double radius = std::clamp(look.radius, 0.0, std::min(outer.width(), outer.height()) / 2);
        const double border = std::clamp(look.borderWidth, 0.0, std::min(outer.width(), outer.height()) / 2);
        const QRectF inner = outer.adjusted(border, border, -border, -border);
        const double innerRadius = std::max(0.0, radius - border);
        if (border > 0 && look.borderColor.alpha() > 0) {
            p.setBrush(look.borderColor);
            p.drawRoundedRect(outer, radius, radius);
        }
        // The fill replaces the border's colour inside it rather than blending over it.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // In source mode a transparent brush clears the middle, so a panel without fill shows only
        // its border ring.
        p.setBrush(look.color.alpha() > 0 ? QBrush(look.color) : QBrush(Qt::transparent));
        if (!inner.isEmpty())
            p.drawRoundedRect(inner, innerRadius, innerRadius);
        p.end();
        return image;
    });
}

// Runs on the render thread while the GUI thread is blocked, which is why the members can be read
// without a lock. The cast holds because this method returns only image nodes or null.
QSGNode *RoundedPanel::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Whole device pixels, as a Rectangle is drawn, so the image is copied unscaled.
    const QSize pixels(int(std::round(width() * dpr)), int(std::round(height() * dpr)));
    const bool nothing = m_color.alpha() == 0 && (m_borderWidth <= 0 || m_borderColor.alpha() == 0);
    if (pixels.isEmpty() || nothing) {
        // The node owns its texture and takes it along. The key has to go too, or a later node
        // would count as up to date and get no texture.
        delete node;
        m_textureKey.clear();
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_textureKey.clear();
    }
    const Look look{m_color, m_borderColor, m_borderWidth, m_radius};
    const QString key = cacheKey(pixels, dpr, look);
    if (key != m_textureKey) {
        m_textureKey = key;
        node->setTexture(window()->createTextureFromImage(render(pixels, dpr, look), QQuickWindow::TextureCanUseAtlas));
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    // The rectangle comes from the rounded pixel count, not from width(): 100.3 units at ratio 1.5
    // become 150 pixels and are drawn 100 units wide, one texel for each device pixel.
    node->setRect(QRectF(0, 0, pixels.width() / dpr, pixels.height() / dpr));
    return node;
}

} // namespace kalvane
