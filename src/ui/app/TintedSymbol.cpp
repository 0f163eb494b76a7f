/*
 * Turns a bundled SVG into a tinted image and shows it as a scene graph image node. Setters,
 * resizes and pixel ratio changes only mark the image dirty and request an update; the work
 * happens later in updatePaintNode(), which builds a key, calls render() and uploads a texture.
 * render() goes through one cache shared by all items, so equal symbol, size and colours are
 * rasterised once while the entry stays cached.
 */
#include "ui/app/TintedSymbol.h"

#include "ui/app/Icons.h"
#include "ui/app/SharedImageCache.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSvgRenderer>
#include <cmath>

namespace kalvane {

namespace {

// Holds everything that affects the pixels, so two equal keys can share an image. "play" at 48 by
// 48 in opaque white gives "play|48x48|ffffffff"; alpha comes first in the colour.
QString cacheKey(const QString &symbol, const QSize &size, const QColor &color, const QColor &bottomColor)
{
    QString key = QStringLiteral("%1|%2x%3|%4").arg(symbol).arg(size.width()).arg(size.height()).arg(color.rgba(), 8, 16);
    // A gradient adds a fourth part, which keeps it apart from the flat tint of the same top
    // colour.
    if (bottomColor.isValid())
        key += QStringLiteral("|%1").arg(bottomColor.rgba(), 8, 16);
    return key;
}

} // namespace

TintedSymbol::TintedSymbol(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents, true);
}

void TintedSymbol::setSymbol(const QString &symbol)
{
    // An unchanged value must not cost a new texture or wake bindings.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_imageDirty = true;
    update();
    emit symbolChanged();
}

void TintedSymbol::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_imageDirty = true;
    update();
    emit colorChanged();
}

void TintedSymbol::setBottomColor(const QColor &color)
{
    if (color == m_bottomColor)
        return;
    m_bottomColor = color;
    m_imageDirty = true;
    update();
    emit bottomColorChanged();
}

void TintedSymbol::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the image; only a new size needs other pixels.
    if (newGeometry.size() != oldGeometry.size()) {
        m_imageDirty = true;
        update();
    }
}

void TintedSymbol::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged) {
        m_imageDirty = true;
        update();
    }
    QQuickItem::itemChange(change, value);
}

QImage TintedSymbol::render(const QString &symbol, const QSize &size, const QColor &color,
                            const QColor &bottomColor)
{
    if (size.isEmpty() || symbol.isEmpty())
        return {};
    // The limit is in KiB: a 48 by 48 image takes 9216 bytes, counted as 9 + 1 = 10, so about 400
    // of them fit. The callback runs with the cache's lock held and must not call render() itself.
    static SharedImageCache cache(4000);
    return cache.get(cacheKey(symbol, size, color, bottomColor), [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer svg(QStringLiteral(":/qt/qml/Kalvane/icons/%1.svg").arg(Icons::fileFor(symbol)));
        // An unreadable SVG leaves the image transparent, and the tint below then adds nothing.
        if (svg.isValid()) {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // A 24 by 12 symbol in a 48 by 48 image scales to 48 by 24 and is placed at (0, 12).
            // An SVG without a default size fills the whole image.
            QSizeF fitted = svg.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(svg.defaultSize());
            fitted.scale(QSizeF(size), Qt::KeepAspectRatio);
            const QPointF at((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2);
            svg.render(&p, QRectF(at, fitted));
        }
        // The symbols are white ink; a darker detail drawn over the ink (a
        // clock's hands, a screen) is a cut-out, so it stays visible once the
        // whole shape is filled with one colour.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = line[x];
                // Pixels are premultiplied, so a half-covered white edge of 128 in all channels
                // keeps ink 128, while an opaque black detail gives min(255, 0) = 0 and becomes a
                // hole.
                const int ink = qMin(qAlpha(px), qMax(qRed(px), qMax(qGreen(px), qBlue(px))));
                line[x] = qRgba(ink, ink, ink, ink);
            }
        }
        QPainter p(&image);
        // SourceIn replaces the colour but scales it by the ink's alpha, which preserves soft
        // edges and holes.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        if (bottomColor.isValid()) {
            QLinearGradient ink(0, 0, 0, image.height());
            ink.setColorAt(0, color);
            ink.setColorAt(1, bottomColor);
            p.fillRect(image.rect(), ink);
        } else {
            p.fillRect(image.rect(), color);
        }
        p.end();
        return image;
    });
}

// Runs on the render thread while the GUI thread is blocked, so the item's members can be used
// here without a lock.
QSGNode *TintedSymbol::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a fractional size is still fully covered: 24.5 at a ratio of 1.25 is
    // 30.625 and becomes 31 pixels.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty() || m_symbol.isEmpty()
        || (m_color.alpha() == 0 && (!m_bottomColor.isValid() || m_bottomColor.alpha() == 0))) {
        // Returning null tells the scene graph that nothing is drawn, so the old node has to be
        // deleted here.
        delete node;
        m_textureKey.clear();
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet and needs one before it is drawn.
        m_imageDirty = true;
    }
    const QString key = cacheKey(m_symbol, pixels, m_color, m_bottomColor);
    // A dirty image with the same key, such as a resize from 24.2 to 24.4 at ratio 1, can come
    // straight from the cache and only repeats the upload.
    if (m_imageDirty || key != m_textureKey) {
        m_imageDirty = false;
        m_textureKey = key;
        const QImage image = render(m_symbol, pixels, m_color, m_bottomColor);
        node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    }
    // The rectangle is in item units and the texture in device pixels; at ratio 2 a 24-unit item
    // shows 48 pixels.
    node->setRect(QRectF(0, 0, width(), height()));
    return node;
}

} // namespace kalvane
