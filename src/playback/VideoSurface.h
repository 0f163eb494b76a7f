#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <atomic>
#include <functional>
#include <QHash>

struct libvlc_media_player_t;
class QVideoSink;

namespace kalvane {

// The one video output of the libVLC player. libVLC decodes I420 straight
// into mapped QVideoFrames (plane pitches taken from the frame, so they match
// bytesPerLine); each finished frame goes, on the main thread, to the sink of
// the active host. Hosts attach and detach; the last to attach shows the
// video, the others are cleared to black. Moving between hosts never touches
// the media player.
class VideoSurface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *activeHost READ activeHost NOTIFY activeHostChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)

public:
    explicit VideoSurface(QObject *parent = nullptr);
    ~VideoSurface() override;

    // Routes the player's video into this surface (before the first play).
    void install(libvlc_media_player_t *player);

    // `host` identifies the place (e.g. the QML item); `sink` receives frames.
    // Attaching again (also with a new sink) moves the video there.
    void attach(QObject *host, QVideoSink *sink);
    // The host goes away; the most recent host still attached takes the video.
    void detach(QObject *host);
    bool isAttached(QObject *host) const;

    QObject *activeHost() const;
    QVideoSink *activeSink() const;
    // The place the active host names (its "place" property: "panel",
    // "expanded", "detached", "pip"); empty when the video is nowhere.
    QString activePlace() const;

    // The sink the platform player draws into; its frames go to the active
    // host like libVLC's, and follow it between places.
    QVideoSink *platformSink();
    QSize frameSize() const { return m_frameSize; }
    // The last frame shown (invalid after the output closed).
    QVideoFrame lastFrame() const { return m_lastFrame; }

    // Frames libVLC finished, frames handed to a sink, and frames replaced
    // before the main thread could show them.
    quint64 framesDecoded() const { return m_framesDecoded.load(); }
    quint64 framesShown() const { return m_framesShown; }
    quint64 framesSkipped() const { return m_framesSkipped.load(); }

    // The frames for a picture of `size`: rows padded so that every plane
    // pitch is a multiple of 32 bytes (GPU uploads need at least 4); the
    // viewport is the picture.
    static QVideoFrameFormat formatFor(QSize size);

    // libVLC offers its decoder's padded buffer size (e.g. 1920x1090 for
    // 1080p H.264) and scales the picture into whatever size we answer. The
    // picture size: what an earlier output learned for that buffer, else the
    // common height just below the padding.
    static QSize guessPictureSize(QSize bufferSize);
    QSize pictureSizeFor(QSize bufferSize) const;

    // Tells the real picture size once the media knows it (main thread);
    // later outputs with the same buffer size use it.
    using PictureSizeProvider = std::function<QSize()>;
    void setPictureSizeProvider(PictureSizeProvider provider) { m_pictureSize = std::move(provider); }

signals:
    void activeHostChanged();
    void frameSizeChanged();
    // A frame was handed to the active sink (main thread).
    void frameShown();

private:
    struct Host
    {
        QPointer<QObject> host;
        QPointer<QVideoSink> sink;
        QMetaObject::Connection watch;
    };
    struct Slot;

    static unsigned formatCallback(void **opaque, char *chroma, unsigned *width, unsigned *height,
                                   unsigned *pitches, unsigned *lines);
    static void cleanupCallback(void *opaque);
    static void *lockCallback(void *opaque, void **planes);
    static void unlockCallback(void *opaque, void *picture, void *const *planes);
    static void displayCallback(void *opaque, void *picture);

    void deliverPending();
    // Shows a frame on the active sink; the platform sink's frames come here too.
    void present(const QVideoFrame &frame);
    void outputClosed();
    void showOn(QVideoSink *sink, const QVideoFrame &frame);
    void pruneHosts();
    // After the showing host left: the most recent host still attached that
    // is not inactive takes the video.
    void handOver();

    QList<Host> m_hosts; // in attach order; the last one is active
    QVideoSink *m_platformSink = nullptr;
    PictureSizeProvider m_pictureSize;
    bool m_pictureSizeChecked = false;
    QVideoFrame m_lastFrame;
    QSize m_frameSize;
    quint64 m_framesShown = 0;

    // Shared with libVLC's output thread.
    mutable QMutex m_mutex;
    QVideoFrameFormat m_format;
    QSize m_bufferSize; // what libVLC offered
    QHash<quint64, QSize> m_learned; // buffer size -> picture size
    QVideoFrame m_pending;
    bool m_deliveryQueued = false;
    std::atomic<quint64> m_framesDecoded{0};
    std::atomic<quint64> m_framesSkipped{0};
    QByteArray m_scratch; // written when a frame cannot be mapped
    // Buffers lent to libVLC: unlock and display may come in either order,
    // and a dropped picture is unlocked but never displayed.
    QList<Slot *> m_slots;
    quint64 m_nextSeq = 0;
};

} // namespace kalvane
