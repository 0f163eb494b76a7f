/*
 * Builds image addresses that carry a corner radius and a blur, and serves them as finished
 * images. PosterImages registers the provider and rounded() writes the address; when QML loads it,
 * the provider creates a PosterResponse, which parses the address again, downloads the source and
 * passes the bytes to compose(). The address layout is therefore a contract between rounded() and
 * the PosterResponse constructor, and both have to change together. compose() keeps no state and
 * can be called on its own.
 */
#include "ui/app/PosterImages.h"

#include "ui/app/PosterCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QThreadStorage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kalvane {

namespace {

// One pass of a box blur of `r` pixels along rows (or columns), edges
// clamped, over premultiplied ARGB.
void boxPass(QImage &image, int r, bool rows)
{
    const int w = image.width(), h = image.height();
    const int lines = rows ? h : w, length = rows ? w : h;
    // The result is written over the source pixels, so the window has to read from an untouched
    // copy of the line.
    std::vector<QRgb> line(length);
    const int span = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb & {
            return rows ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                        : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        auto px = [&](int i) { return line[std::clamp(i, 0, length - 1)]; };
        // The sums cover the 2r+1 pixels around i and slide by one pixel per step, so the cost
        // does not grow with r. With r = 1 and the values 10, 40, 70, the first sum is 10+10+40 =
        // 60, giving 20; then 10 leaves and 70 enters, giving 120 / 3 = 40; the last is 180 / 3 =
        // 60.
        int a = 0, rr = 0, g = 0, b = 0;
        for (int i = -r; i <= r; ++i) {
            const QRgb c = px(i);
            a += qAlpha(c), rr += qRed(c), g += qGreen(c), b += qBlue(c);
        }
        for (int i = 0; i < length; ++i) {
            // All four channels are divided by the same span, so no colour can exceed its alpha
            // and the pixel stays validly premultiplied.
            at(i) = qRgba(rr / span, g / span, b / span, a / span);
            const QRgb out = px(i - r), in = px(i + r + 1);
            a += qAlpha(in) - qAlpha(out), rr += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
        }
    }
}

// Three box passes each way come close to a gaussian of about `radius`
// (as the blur the cards were drawn with before).
void blurInPlace(QImage &image, qreal radius)
{
    // A radius of 12 gives passes of 6 pixels; anything below 1 rounds to 0 and leaves the image
    // as it is.
    const int r = int(std::lround(radius / 2));
    if (r < 1 || image.isNull())
        return;
    for (int k = 0; k < 3; ++k) {
        boxPass(image, r, true);
        boxPass(image, r, false);
    }
}

// Each loader thread fetches through its own manager made by the engine's
// factory: the poster cache and its scheme rules stay in force.
QNetworkAccessManager *threadManager(QQmlEngine *engine)
{
    // A network manager may only be used on the thread it was made on, hence one for each thread.
    // QThreadStorage deletes it when the thread ends.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData()) {
        QQmlNetworkAccessManagerFactory *factory = engine ? engine->networkAccessManagerFactory() : nullptr;
        managers.setLocalData(factory ? factory->create(nullptr) : new QNetworkAccessManager);
    }
    return managers.localData();
}

class PosterResponse : public QQuickImageResponse
{
public:
    PosterResponse(QQmlEngine *engine, const QString &id, const QSize &size) : m_size(size)
    {
        const QStringList parts = id.split(QLatin1Char('/'));
        bool radiusOk = false, blurOk = false;
        if (parts.size() >= 3) {
            m_radius = parts[0].toDouble(&radiusOk);
            m_blur = parts[1].toDouble(&blurOk);
        }
        // The parts after the second slash are joined again, so an address whose own slashes
        // arrive unescaped is still read whole. With fewer than three parts both flags stay false
        // and the request fails below.
        const QUrl url(QUrl::fromPercentEncoding(parts.mid(2).join(QLatin1Char('/')).toUtf8()));
        // The scheme is checked again because an id can be written by hand in QML without passing
        // through rounded().
        if (!radiusOk || !blurOk || !isAllowedImageUrl(url)) {
            failLater(QStringLiteral("Not a poster address"));
            return;
        }
        QNetworkRequest request(url);
        m_reply = threadManager(engine)->get(request);
        connect(m_reply, &QNetworkReply::finished, this, &PosterResponse::onFinished);
    }
    ~PosterResponse() override
    {
        if (m_reply)
            m_reply->deleteLater();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        // Aborting makes the reply finish with an error, so onFinished() still runs and the loader
        // gets its finished() signal.
        if (m_reply)
            m_reply->abort();
    }

private:
    void failLater(const QString &error)
    {
        m_error = error;
        // The loader connects to finished() after the response is handed over.
        QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
    }

    void onFinished()
    {
        QNetworkReply *reply = m_reply;
        // Cleared first, so that a later cancel() or the destructor leaves this reply alone. It is
        // released with deleteLater() because its own signal is still being delivered.
        m_reply = nullptr;
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            m_error = reply->errorString();
        } else {
            m_image = PosterImages::compose(reply->readAll(), m_size, m_radius, m_blur, &m_error);
        }
        emit finished();
    }

    QSize m_size;
    qreal m_radius = 0;
    qreal m_blur = 0;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    QString m_error;
};

} // namespace

PosterImages::PosterImages(QQmlEngine *engine, QObject *parent) : QObject(parent)
{
    // The engine takes ownership of the provider. The check keeps a second PosterImages on the
    // same engine from replacing it.
    if (engine && !engine->imageProvider(QLatin1String(providerId)))
        engine->addImageProvider(QLatin1String(providerId), new PosterImageProvider(engine));
}

PosterImages *PosterImages::create(QQmlEngine *qml, QJSEngine *)
{
    return new PosterImages(qml);
}

// A radius of 8 without blur gives poster/8.00/0.00/ and then the escaped source. Two fixed
// decimals let nearly equal radii share one cached image, and negative values count as 0. The
// source has to be the last arg(): its escapes, such as %2F, would otherwise be taken for place
// markers by the calls after it.
QUrl PosterImages::rounded(const QUrl &source, qreal radius, qreal blur) const
{
    if (!isAllowedImageUrl(source))
        return {};
    return QUrl(QStringLiteral("image://%1/%2/%3/%4")
                    .arg(QLatin1String(providerId))
                    .arg(std::max<qreal>(0, radius), 0, 'f', 2)
                    .arg(std::max<qreal>(0, blur), 0, 'f', 2)
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(source.toString(QUrl::FullyEncoded)))));
}

QImage PosterImages::compose(const QByteArray &bytes, const QSize &size, qreal radius, qreal blur, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    const QSize target = size.isEmpty() ? original : size;
    // Decoded straight at the size that covers the target, its middle cut
    // out, when the format can scale while decoding.
    if (original.isValid() && !target.isEmpty()) {
        // A 1000x1500 poster for a 200x200 card is decoded at 200x300 and clipped from y = 50, so
        // it already has the target size below. A source narrower than its cover size is decoded
        // whole and scaled up afterwards.
        const QSize cover = original.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (cover.width() <= original.width()) {
            reader.setScaledSize(cover);
            reader.setScaledClipRect(QRect(QPoint((cover.width() - target.width()) / 2,
                                                  (cover.height() - target.height()) / 2), target));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    if (!target.isEmpty() && image.size() != target) {
        // Smaller than the card: scaled up, as the card would draw it.
        image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        image = image.copy(QRect(QPoint((image.width() - target.width()) / 2, (image.height() - target.height()) / 2),
                                 target));
    }
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (radius > 0) {
        out.fill(Qt::transparent);
        // The painter lives only in this block, so it has finished with the image before
        // blurInPlace() writes to the pixels. The brush starts at the origin, which lines the
        // poster up with the equally large output.
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(image));
        p.drawRoundedRect(QRectF(out.rect()), radius, radius);
    } else {
        // The conversion is needed even for square corners, since boxPass() reads each pixel as 32
        // bits.
        out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Blurring comes after rounding so that the corners become soft as well.
    blurInPlace(out, blur);
    return out;
}

PosterImageProvider::PosterImageProvider(QQmlEngine *engine) : m_engine(engine) {}

QQuickImageResponse *PosterImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new PosterResponse(m_engine, id, requestedSize);
}

} // namespace kalvane
