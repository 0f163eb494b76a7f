/*
 * Takes decoded pictures from libVLC on its output thread and shows the newest one on the sink of
 * a single active host on the main thread. formatCallback fixes the frame layout, then a picture
 * passes through lockCallback, unlockCallback and displayCallback, which leaves it in m_pending
 * for deliverPending. From there present sends it to the active sink; frames drawn into
 * platformSink join at that same point. m_mutex guards the state both threads touch, while the
 * host list, the last frame and the shown size are used without it and belong to the main thread.
 */
#include "playback/VideoSurface.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QVariant>
#include <QVideoSink>
#include <cstring>
#include <vlc/vlc.h>

Q_LOGGING_CATEGORY(lcVlcVideo, "kalvane.playback.video", QtWarningMsg)

namespace kalvane {

// One picture buffer lent to libVLC between lock and unlock.
struct VideoSurface::Slot
{
    QVideoFrame frame;
    // Grows by one with each lock, so displayCallback can tell which slots are older than the
    // picture shown.
    quint64 seq = 0;
    bool mapped = false;
    // A slot may be deleted only once this is set; until then libVLC may still be writing into its
    // planes.
    bool unlocked = false;
    bool displayed = false;

    // Gives the frame's memory back once libVLC has written the picture.
    void unmap()
    {
        // Both unlockCallback and displayCallback call this, in either order, so the flag makes
        // the second call do nothing.
        if (mapped) {
            frame.unmap();
            mapped = false;
        }
    }
};

VideoSurface::VideoSurface(QObject *parent)
    : QObject(parent)
{
}

VideoSurface::~VideoSurface()
{
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_slots);
    m_slots.clear();
}

void VideoSurface::install(libvlc_media_player_t *player)
{
    if (!player)
        return;
    // The callbacks get this surface as a raw pointer, so it must outlive the player's use of
    // them.
    libvlc_video_set_callbacks(player, &VideoSurface::lockCallback, &VideoSurface::unlockCallback,
                               &VideoSurface::displayCallback, this);
    libvlc_video_set_format_callbacks(player, &VideoSurface::formatCallback, &VideoSurface::cleanupCallback);
}

namespace {
quint64 sizeKey(QSize s)
{
    // Width goes in the upper 32 bits and height in the lower. The cast through quint32 keeps a
    // negative height from spreading sign bits over the width.
    return (quint64(quint32(s.width())) << 32) | quint32(s.height());
}
} // namespace

QSize VideoSurface::guessPictureSize(QSize buffer)
{
    // Decoders pad to 16 or 32 rows and add a couple more; picture heights
    // are nearly always one of these.
    static const int heights[] = {4320, 2160, 1600, 1440, 1200, 1080, 1050, 1024, 900, 800, 768, 720, 600,
                                  576, 540, 480, 404, 400, 360, 288, 272, 240, 180, 144, 120};
    // The list runs from tall to short, so the tallest height that fits within 35 rows below the
    // buffer wins. A buffer of 1090 rows skips 1200 as too tall and takes 1080; one of 1000 rows
    // matches nothing, since 900 is too far below, and stays as it is.
    for (int h : heights)
        if (h <= buffer.height() && h > buffer.height() - 36)
            return QSize(buffer.width(), h);
    return buffer;
}

QSize VideoSurface::pictureSizeFor(QSize buffer) const
{
    // Takes the mutex itself, so it must not be called with m_mutex held: the mutex is not
    // recursive and the thread would block on itself.
    QMutexLocker lock(&m_mutex);
    return m_learned.value(sizeKey(buffer), guessPictureSize(buffer));
}

QVideoFrameFormat VideoSurface::formatFor(QSize bufferSize)
{
    // Qt lays a YUV420P frame out as Y rows of the frame width followed by
    // the two chroma planes at half that; a width that is a multiple of 64
    // keeps all three pitches multiples of 32.
    const QSize frame((bufferSize.width() + 63) & ~63, (bufferSize.height() + 15) & ~15);
    // For a 1366x768 picture the frame is 1408x768, giving pitches of 1408 and 704 bytes, both
    // multiples of 32. For 1920x1080 it is 1920x1088.
    QVideoFrameFormat format(frame, QVideoFrameFormat::Format_YUV420P);
    // Our own padding is cut off here.
    format.setViewport(QRect(QPoint(0, 0), bufferSize));
    // The matrix is chosen by height alone: 720 rows and up use BT.709, while 576 rows use BT.601.
    format.setColorSpace(bufferSize.height() >= 720 ? QVideoFrameFormat::ColorSpace_BT709
                                                 : QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    return format;
}

// --- libVLC's output thread ------------------------------------------------

unsigned VideoSurface::formatCallback(void **opaque, char *chroma, unsigned *width, unsigned *height,
                                      unsigned *pitches, unsigned *lines)
{
    auto *self = static_cast<VideoSurface *>(*opaque);
    // Returning 0 tells libVLC that the setup failed. The bounds also keep the casts to int and
    // the size sums below from overflowing.
    if (*width == 0 || *height == 0 || *width > 16384 || *height > 16384)
        return 0;
    const QSize offered{int(*width), int(*height)};
    // Answering the picture size keeps libVLC from scaling into its padding.
    const QSize bufferSize = self->pictureSizeFor(offered);
    *width = unsigned(bufferSize.width());
    *height = unsigned(bufferSize.height());
    const QVideoFrameFormat format = formatFor(bufferSize);
    // Ask Qt for the layout of such a frame and give libVLC exactly that, so
    // that every plane is written with the pitch Qt reads it with.
    QVideoFrame probe(format);
    if (!probe.map(QVideoFrame::WriteOnly) || probe.planeCount() != 3) {
        qCWarning(lcVlcVideo) << "cannot map an I420 frame of" << format.frameSize();
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        pitches[i] = unsigned(probe.bytesPerLine(i));
        // Rows are derived from the mapped size, so they include the padding rows; a zero pitch
        // gives zero lines, which the check below rejects.
        lines[i] = pitches[i] ? unsigned(probe.mappedBytes(i)) / pitches[i] : 0;
    }
    probe.unmap();
    // Chroma planes have half the size, rounded up so that an odd width or height keeps its last
    // column or row.
    const unsigned chromaWidth = (*width + 1) / 2, chromaLines = (*height + 1) / 2;
    if (pitches[0] < *width || lines[0] < *height || pitches[1] < chromaWidth || lines[1] < chromaLines
        || pitches[2] < chromaWidth || lines[2] < chromaLines) {
        qCWarning(lcVlcVideo) << "unexpected frame layout for" << bufferSize;
        return 0;
    }
    std::memcpy(chroma, "I420", 4);
    {
        QMutexLocker lock(&self->m_mutex);
        self->m_format = format;
        // Keeps the size libVLC offered, not the one answered, because pictureSizeFor looks sizes
        // up by the offered one.
        self->m_bufferSize = offered;
        // Room for all three planes together, so it also holds the largest one when lockCallback
        // points every plane at its start.
        qsizetype scratch = 0;
        for (int i = 0; i < 3; ++i)
            scratch += qsizetype(pitches[i]) * lines[i];
        self->m_scratch.resize(scratch);
    }
    qCDebug(lcVlcVideo) << "output" << offered << "->" << bufferSize << format.frameSize() << "pitches" << pitches[0] << pitches[1] << pitches[2]
                     << "lines" << lines[0] << lines[1] << lines[2];
    return 3;
}

void VideoSurface::cleanupCallback(void *opaque)
{
    auto *self = static_cast<VideoSurface *>(opaque);
    {
        QMutexLocker lock(&self->m_mutex);
        self->m_format = QVideoFrameFormat();
        // A delivery that is already queued then finds an invalid frame and returns without
        // showing anything.
        self->m_pending = QVideoFrame();
        // Only pictures libVLC has unlocked are freed; the others stay in the list for a later
        // unlock.
        self->m_slots.removeIf([](Slot *slot) {
            if (!slot->unlocked)
                return false;
            delete slot;
            return true;
        });
    }
    // Host and sink state belongs to the main thread, so the rest of the closing is queued there.
    QMetaObject::invokeMethod(self, [self] { self->outputClosed(); }, Qt::QueuedConnection);
}

void *VideoSurface::lockCallback(void *opaque, void **planes)
{
    auto *self = static_cast<VideoSurface *>(opaque);
    auto *slot = new Slot;
    QMutexLocker lock(&self->m_mutex);
    slot->seq = self->m_nextSeq++;
    self->m_slots.append(slot);
    if (self->m_format.isValid()) {
        // Each lock gets a new frame, because earlier ones may still be held by a sink or by
        // m_lastFrame.
        slot->frame = QVideoFrame(self->m_format);
        slot->mapped = slot->frame.map(QVideoFrame::WriteOnly);
    }
    if (slot->mapped) {
        for (int i = 0; i < 3; ++i)
            planes[i] = slot->frame.bits(i);
    } else {
        // libVLC must get writable memory; this picture is never shown.
        slot->frame = QVideoFrame();
        char *base = self->m_scratch.data();
        planes[0] = planes[1] = planes[2] = base;
    }
    // The slot pointer is the picture id that libVLC hands back to unlockCallback and
    // displayCallback.
    return slot;
}

void VideoSurface::unlockCallback(void *opaque, void *picture, void *const *)
{
    auto *self = static_cast<VideoSurface *>(opaque);
    auto *slot = static_cast<Slot *>(picture);
    QMutexLocker lock(&self->m_mutex);
    // Looks the pointer up before using it, so a slot that was already freed is never
    // dereferenced.
    if (!self->m_slots.contains(slot))
        return;
    slot->unmap();
    slot->unlocked = true;
    // The picture was displayed before it was unlocked, so displayCallback had to leave the slot
    // for this call to free.
    if (slot->displayed) {
        self->m_slots.removeOne(slot);
        delete slot;
    }
}

void VideoSurface::displayCallback(void *opaque, void *picture)
{
    auto *self = static_cast<VideoSurface *>(opaque);
    auto *slot = static_cast<Slot *>(picture);
    bool queue = false;
    {
        QMutexLocker lock(&self->m_mutex);
        if (!self->m_slots.contains(slot))
            return;
        // The write mapping must end before the frame reaches a sink, even if unlock has not come
        // yet.
        slot->unmap();
        const QVideoFrame frame = slot->frame; // shared, not copied
        const quint64 seq = slot->seq;
        // This one and every older picture libVLC let go of are done with.
        slot->displayed = true;
        // With slots 4 and 5 unlocked and 6 still lent out, displaying 5 frees 4, a dropped
        // picture, together with 5, and leaves 6. The frame and number were copied above because
        // the slot itself may go here.
        self->m_slots.removeIf([seq](Slot *s) {
            if (s->seq > seq || !s->unlocked)
                return false; // still lent out; unlock frees a displayed one
            delete s;
            return true;
        });
        if (!frame.isValid())
            return;
        self->m_framesDecoded.fetch_add(1);
        if (self->m_pending.isValid())
            self->m_framesSkipped.fetch_add(1);
        self->m_pending = frame;
        // At most one delivery is queued at a time. If three frames finish before the main thread
        // gets to run, the decoded count rises by three, the skipped count by two, and only the
        // last is shown.
        if (!self->m_deliveryQueued) {
            self->m_deliveryQueued = true;
            queue = true;
        }
    }
    if (queue)
        QMetaObject::invokeMethod(self, [self] { self->deliverPending(); }, Qt::QueuedConnection);
}

// --- main thread -------------------------------------------------------------

void VideoSurface::deliverPending()
{
    QVideoFrame frame;
    {
        // Frame and flag are reset under one lock, so a frame that finishes afterwards queues a
        // new delivery. The lock is released before the sink and the signal receivers run.
        QMutexLocker lock(&m_mutex);
        frame = m_pending;
        m_pending = QVideoFrame();
        m_deliveryQueued = false;
    }
    if (!frame.isValid())
        return;
    // Asks on each delivered frame until the provider gives a non-empty size, then not again until
    // outputClosed. The current output keeps its format; the learned size serves the next one with
    // the same buffer. If a 1920x1090 buffer turns out to hold 1920x800, the next such output gets
    // 800 rows instead of the guessed 1080.
    if (!m_pictureSizeChecked && m_pictureSize) {
        const QSize picture = m_pictureSize();
        if (!picture.isEmpty()) {
            m_pictureSizeChecked = true;
            QMutexLocker lock(&m_mutex);
            if (!m_bufferSize.isEmpty() && picture.width() <= m_bufferSize.width()
                && picture.height() <= m_bufferSize.height())
                m_learned.insert(sizeKey(m_bufferSize), picture);
        }
    }
    present(frame);
}

// An invalid frame clears the shown picture but keeps the known size and
// does not count as shown.
void VideoSurface::present(const QVideoFrame &frame)
{
    // Stored even when no host is attached, so that attach and handOver can show the picture at
    // once without waiting for a new frame.
    m_lastFrame = frame;
    const QSize size = frame.isValid() ? frame.surfaceFormat().viewport().size() : QSize();
    if (frame.isValid() && size != m_frameSize) {
        m_frameSize = size;
        emit frameSizeChanged();
    }
    if (QVideoSink *sink = activeSink()) {
        sink->setVideoFrame(frame);
        if (frame.isValid()) {
            ++m_framesShown;
            emit frameShown();
        }
    }
}

void VideoSurface::outputClosed()
{
    // Lets the next output ask for its picture size again.
    m_pictureSizeChecked = false;
    m_lastFrame = QVideoFrame();
    showOn(activeSink(), QVideoFrame());
}

void VideoSurface::showOn(QVideoSink *sink, const QVideoFrame &frame)
{
    if (sink)
        sink->setVideoFrame(frame);
}

namespace {
// Hosts made in QML say whether they still want the video; others always do.
bool wantsVideo(const QObject *host)
{
    const QVariant active = host->property("active");
    // A host without the property yields an invalid QVariant, which counts as wanting the video.
    return !active.isValid() || active.toBool();
}
} // namespace

void VideoSurface::handOver()
{
    pruneHosts();
    // Searches from the newest host to the oldest and moves the first willing one to the end, the
    // active place. With A, B and an unwilling C, the order becomes A, C, B. If none is willing
    // the order stays, and the last host remains active.
    for (qsizetype i = m_hosts.size() - 1; i >= 0; --i) {
        if (wantsVideo(m_hosts.at(i).host)) {
            if (i != m_hosts.size() - 1)
                m_hosts.append(m_hosts.takeAt(i));
            break;
        }
    }
    showOn(activeSink(), m_lastFrame);
    emit activeHostChanged();
}

QString VideoSurface::activePlace() const
{
    const QObject *host = activeHost();
    return host ? host->property("place").toString() : QString();
}

QVideoSink *VideoSurface::platformSink()
{
    if (!m_platformSink) {
        // Made on first use and owned by this surface; whatever is drawn into it goes through
        // present like a decoded frame.
        m_platformSink = new QVideoSink(this);
        connect(m_platformSink, &QVideoSink::videoFrameChanged, this, &VideoSurface::present);
    }
    return m_platformSink;
}

void VideoSurface::pruneHosts()
{
    m_hosts.removeIf([](const Host &h) { return h.host.isNull() || h.sink.isNull(); });
}

void VideoSurface::attach(QObject *host, QVideoSink *sink)
{
    if (!host || !sink)
        return;
    // Read before the list changes, since the old sink has to be blanked and the old host compared
    // further down.
    QVideoSink *previous = activeSink();
    QObject *previousHost = activeHost();
    pruneHosts();
    QMetaObject::Connection watch;
    for (qsizetype i = 0; i < m_hosts.size(); ++i) {
        if (m_hosts.at(i).host == host) {
            // A host that attaches again keeps its existing connection, so its destruction is
            // handled once.
            watch = m_hosts.takeAt(i).watch;
            break;
        }
    }
    if (!watch) {
        watch = connect(host, &QObject::destroyed, this, [this] {
            // Gone together with its sink: nothing to clear there.
            const bool wasActive = !m_hosts.isEmpty() && m_hosts.constLast().host.isNull();
            pruneHosts();
            if (wasActive)
                handOver();
        });
    }
    m_hosts.append(Host{host, sink, watch});
    // Skipped when the sink stays the same, which would otherwise be blanked just before it is
    // filled.
    if (previous && previous != sink)
        showOn(previous, QVideoFrame());
    showOn(sink, m_lastFrame);
    if (previousHost != host)
        emit activeHostChanged();
}

void VideoSurface::detach(QObject *host)
{
    if (!host)
        return;
    const bool wasActive = activeHost() == host;
    QVideoSink *sink = nullptr;
    for (qsizetype i = 0; i < m_hosts.size(); ++i) {
        if (m_hosts.at(i).host == host) {
            const Host h = m_hosts.takeAt(i);
            sink = h.sink;
            // Without this, destroying the detached host later would still run the handler set up
            // in attach.
            disconnect(h.watch);
            break;
        }
    }
    pruneHosts();
    if (sink)
        showOn(sink, QVideoFrame());
    if (wasActive)
        handOver();
}

bool VideoSurface::isAttached(QObject *host) const
{
    // An entry whose sink has been destroyed does not count as attached.
    for (const Host &h : m_hosts)
        if (h.host == host && h.sink)
            return true;
    return false;
}

QObject *VideoSurface::activeHost() const
{
    // Skips entries with a dead host or sink that are not pruned yet; activeSink uses the same
    // test, so both pick the same entry.
    for (auto it = m_hosts.crbegin(); it != m_hosts.crend(); ++it)
        if (it->host && it->sink)
            return it->host;
    return nullptr;
}

QVideoSink *VideoSurface::activeSink() const
{
    for (auto it = m_hosts.crbegin(); it != m_hosts.crend(); ++it)
        if (it->host && it->sink)
            return it->sink;
    return nullptr;
}

} // namespace kalvane
