#pragma once

#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace kalvane {

// Posters with their corners rounded (and, for cards far from the focus,
// blurred) once when they are loaded, so a card draws them as one plain
// textured quad instead of masking or blurring an offscreen copy every time
// it is drawn. The finished images live in the engine's image cache, per
// address, size, radius and blur.
class PosterImages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr const char *providerId = "poster";

    explicit PosterImages(QQmlEngine *engine, QObject *parent = nullptr);
    static PosterImages *create(QQmlEngine *qml, QJSEngine *);

    // The image address that shows `source` filling the Image's sourceSize
    // (cropped, not squeezed) with corners of `radius` pixels, blurred by
    // `blur` pixels. Empty when `source` is not an image address we load:
    // the card then shows its placeholder at once.
    Q_INVOKABLE QUrl rounded(const QUrl &source, qreal radius, qreal blur = 0) const;

    // Decodes `bytes` to cover `size` (the decoded size when empty), crops
    // the middle, rounds the corners and blurs. Null with `error` set when
    // the bytes are no image.
    static QImage compose(const QByteArray &bytes, const QSize &size, qreal radius, qreal blur,
                          QString *error = nullptr);
};

// Serves "image://poster/<radius>/<blur>/<percent-encoded address>": fetches
// the address through the engine's network factory (so the poster cache and
// its scheme rules apply) on the image loader's thread.
class PosterImageProvider : public QQuickAsyncImageProvider
{
public:
    explicit PosterImageProvider(QQmlEngine *engine);
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QQmlEngine *m_engine;
};

} // namespace kalvane
