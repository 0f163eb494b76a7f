/*
 * Downloads an image, decodes it on a pool thread and paints it scaled into the item. `load()`
 * starts a request, `finished()` hands the body to a worker, and `applyResult()` takes the picture
 * back on the main thread and sets the phase. Each load raises `m_generation`, and a result
 * carrying an older number is discarded. Changing the fill mode or radius only repaints; changing
 * the address loads again.
 */
#include "ui/live/ImageLoader.h"

#include "ui/app/PosterCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThreadPool>
#include <QtMath>

namespace kalvane {

ImageLoader::ImageLoader(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ImageLoader::~ImageLoader()
{
    abortReply();
}

void ImageLoader::classBegin()
{
    QQuickPaintedItem::classBegin();
    // While QML is still assigning properties, `setUrl()` only stores the address;
    // `componentComplete()` then starts a single load, when the item's initial size can be known
    // for decoding.
    m_complete = false;
}

void ImageLoader::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_complete = true;
    load();
}

void ImageLoader::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    if (m_complete)
        load();
}

void ImageLoader::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void ImageLoader::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void ImageLoader::reload()
{
    load();
}

QNetworkAccessManager *ImageLoader::network()
{
    // An injected manager comes first, then the one shared by the QML engine; an own manager is
    // created only for an item outside any engine, and is then kept for later loads.
    if (m_nam)
        return m_nam;
    if (QQmlEngine *engine = qmlEngine(this))
        return engine->networkAccessManager();
    if (!m_ownNam)
        m_ownNam = new QNetworkAccessManager(this);
    return m_ownNam;
}

QSize ImageLoader::targetSize() const
{
    if (m_decodeSize.isValid())
        return m_decodeSize;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels, rounded up: a width of 100.5 at ratio 1.5 is 150.75 and gives 151. An item
    // without area yields an invalid size, which `decode()` takes as no scaling.
    const QSize s(qCeil(width() * dpr), qCeil(height() * dpr));
    return s.isEmpty() ? QSize() : s;
}

void ImageLoader::abortReply()
{
    if (QNetworkReply *r = m_reply) {
        // The pointer is cleared and the signals are cut before `abort()`, because aborting emits
        // `finished` at once and would otherwise re-enter this object.
        m_reply = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

// A newer load supersedes the older one: its request is aborted and a late
// result of it is dropped by the generation.
void ImageLoader::load()
{
    abortReply();
    // Raised even when the address is empty or refused, so a decode still running for the previous
    // address cannot bring its picture back.
    const quint64 generation = ++m_generation;
    m_decoding = false;
    if (m_url.isEmpty()) {
        setPhase(Empty, QImage(), QString());
        return;
    }
    if (!isAllowedImageUrl(m_url)) {
        setPhase(Failure, QImage(), QStringLiteral("image addresses must be http or https"));
        emit loaded();
        return;
    }
    QNetworkRequest request(m_url);
    // The phase and picture are left alone here, so the previous image stays visible until a
    // result arrives.
    QNetworkReply *reply = network()->get(request);
    m_reply = reply;
    const qint64 cap = m_maxBytes;
    auto tooLarge = [this, reply, cap, generation](qint64 received, qint64 total) {
        // `total` is -1 when the server gives no length, so then only the received bytes count. A
        // declared length over the cap stops the download at the first progress signal.
        if (generation != m_generation || (received <= cap && total <= cap))
            return;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        applyResult(generation, QImage(), QStringLiteral("the image is too large"));
    };
    connect(reply, &QNetworkReply::downloadProgress, this, tooLarge);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] { finished(reply, generation); });
}

void ImageLoader::finished(QNetworkReply *reply, quint64 generation)
{
    reply->deleteLater();
    if (generation != m_generation || reply != m_reply)
        return;
    m_reply = nullptr;
    // The status is not looked at: a body that decodes is the image whatever
    // the status; only a transport failure (no HTTP answer) is an error.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QString error = reply->error() != QNetworkReply::NoError && !answered ? reply->errorString() : QString();
    const QByteArray body = reply->readAll();
    // Checked again on the complete body, so the cap does not depend on progress signals alone.
    if (body.size() > m_maxBytes) {
        applyResult(generation, QImage(), QStringLiteral("the image is too large"));
        return;
    }
    // An empty body with a transport error ends in `Failure`, one without in `Empty`.
    if (body.isEmpty()) {
        applyResult(generation, QImage(), error);
        return;
    }
    m_decoding = true;
    // Size and fill mode are copied here because the worker must not touch the item.
    const QSize target = targetSize();
    const FillMode mode = m_fillMode;
    QPointer<ImageLoader> guard(this);
    QObject *mainThread = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([guard, mainThread, body, target, mode, generation, error] {
        const QImage image = decode(body, target, mode);
        // Posted to the application object, which outlives this item; `guard` is tested on the
        // main thread, where the item is also destroyed, so it cannot vanish between test and
        // call.
        QMetaObject::invokeMethod(
            mainThread,
            [guard, generation, image, error] {
                if (guard)
                    guard->applyResult(generation, image, error);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::applyResult(quint64 generation, const QImage &image, const QString &error)
{
    if (generation != m_generation)
        return;
    m_decoding = false;
    // A decoded picture wins over an error. A body that does not decode, with no transport error,
    // ends in `Empty`.
    if (!image.isNull())
        setPhase(Success, image, QString());
    else if (!error.isEmpty())
        setPhase(Failure, QImage(), error);
    else
        setPhase(Empty, QImage(), QString());
    emit loaded();
}

void ImageLoader::setPhase(Phase phase, const QImage &image, const QString &error)
{
    m_error = error;
    // Null images share one cache key, so going from `Empty` to `Empty` neither signals nor
    // repaints.
    const bool changed = phase != m_phase || image.cacheKey() != m_image.cacheKey();
    m_phase = phase;
    m_image = image;
    if (changed) {
        emit phaseChanged();
        update();
    }
}

QImage ImageLoader::decode(const QByteArray &body, const QSize &target, FillMode mode)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (target.isValid() && natural.isValid() && !natural.isEmpty()) {
        // For a 1000x500 picture and a 200x200 target, `Crop` decodes at 400x200 to cover the
        // target, and the other mode at 200x100 to fit inside. When the format cannot tell its
        // size beforehand, the picture is read in full.
        QSize scaled = natural.scaled(target, mode == Crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // Never enlarge; a small logo is drawn scaled up instead.
        if (scaled.width() < natural.width() && scaled.height() < natural.height() && !scaled.isEmpty())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    return image;
}

void ImageLoader::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF bounds(0, 0, width(), height());
    QSizeF size = m_image.size();
    size.scale(bounds.size(), m_fillMode == Crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Centred, so `Crop` overflows evenly: a 200x100 picture in a 100x100 item starts at x = -50,
    // and the clip below cuts 50 from each side.
    const QRectF target(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_radius, m_radius);
        painter->setClipPath(clip);
    } else {
        painter->setClipRect(bounds);
    }
    painter->drawImage(target, m_image);
}

} // namespace kalvane
