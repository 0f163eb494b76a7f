#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kalvane {

// Loads one image over http(s) through the app's image network access (whose
// cache answers repeats), decodes it off the main thread scaled to the item,
// and draws it fitted or filling, clipped to a rounded rectangle. `phase`
// tells the caller whether to show its placeholder.
class ImageLoader : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    enum Phase { Empty, Success, Failure };
    Q_ENUM(Phase)
    enum FillMode { Fit, Crop };
    Q_ENUM(FillMode)

    static constexpr qint64 kDefaultMaxBytes = 8 * 1024 * 1024;

    explicit ImageLoader(QQuickItem *parent = nullptr);
    ~ImageLoader() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    Phase phase() const { return m_phase; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    const QImage &image() const { return m_image; }
    QString errorString() const { return m_error; }

    // Tests: the network access to use (QML items use their engine's) and
    // the body size above which a download is dropped.
    void setNetworkAccessManager(QNetworkAccessManager *nam) { m_nam = nam; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // The size images are decoded to; the item's size × device pixel ratio when unset.
    void setDecodeSize(const QSize &size) { m_decodeSize = size; }
    bool isLoading() const { return m_reply != nullptr || m_decoding; }

    // Loads the current URL again (the item came back on screen).
    Q_INVOKABLE void reload();

    void paint(QPainter *painter) override;

    // Decodes `body` to an image no larger than needed for `target` (fitted, or
    // covering it for Crop); a null image when the body is no image.
    static QImage decode(const QByteArray &body, const QSize &target, FillMode mode);

signals:
    void urlChanged();
    void phaseChanged();
    void fillModeChanged();
    void radiusChanged();
    // A load of the current URL ended (whatever the phase).
    void loaded();

protected:
    void classBegin() override;
    void componentComplete() override;

private:
    void load();
    void abortReply();
    void finished(QNetworkReply *reply, quint64 generation);
    void applyResult(quint64 generation, const QImage &image, const QString &error);
    void setPhase(Phase phase, const QImage &image, const QString &error);
    QNetworkAccessManager *network();
    QSize targetSize() const;

    QUrl m_url;
    Phase m_phase = Empty;
    FillMode m_fillMode = Fit;
    double m_radius = 0;
    QImage m_image;
    QString m_error;
    QPointer<QNetworkAccessManager> m_nam;
    QNetworkAccessManager *m_ownNam = nullptr;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
    bool m_decoding = false;
    bool m_complete = true;
    qint64 m_maxBytes = kDefaultMaxBytes;
    QSize m_decodeSize;
};

} // namespace kalvane
