/*
 * Decides when a host's sink is attached to the shared video surface. The setters store their
 * value, signal it and then call attach(), which does nothing unless the host is complete, active,
 * shown and has a sink. That single test is what lets the properties arrive in any order.
 */
#include "VideoHostLink.h"

#include "playback/VideoSurface.h"

namespace kalvane {

VideoHostLink::VideoHostLink(QObject *parent)
    : QObject(parent)
{
}

VideoHostLink::~VideoHostLink()
{
    if (m_surface)
        m_surface->detach(this);
}

VideoSurface *VideoHostLink::surface() const
{
    return m_surface;
}

void VideoHostLink::componentComplete()
{
    m_complete = true;
    attach();
}

void VideoHostLink::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    // Read before detach() can change the answer; the old sink is released before the new one is
    // stored.
    const bool held = m_surface && m_surface->isAttached(this);
    if (held)
        m_surface->detach(this);
    m_sink = sink;
    emit videoSinkChanged();
    // A new sink of a host that held the video (or wants it) shows it there.
    if (held || m_active)
        attach();
}

void VideoHostLink::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    // Becoming active takes the video; becoming inactive leaves it where it is.
    if (m_active)
        attach();
}

void VideoHostLink::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (m_shown)
        attach();
    else
        detach();
}

void VideoHostLink::setPlace(const QString &place)
{
    if (m_place == place)
        return;
    m_place = place;
    emit placeChanged();
}

bool VideoHostLink::showing() const
{
    return m_surface && m_surface->activeHost() == this;
}

void VideoHostLink::attach()
{
    if (!m_complete || !m_active || !m_shown || !m_sink)
        return;
    // The surface is fetched on the first attach that passes the test, so the signal is not
    // connected again on later ones. Until then showing() is false.
    if (!m_surface) {
        m_surface = SharedVLCPlayer::shared()->videoSurface();
        connect(m_surface, &VideoSurface::activeHostChanged, this, &VideoHostLink::showingChanged);
    }
    m_surface->attach(this, m_sink);
}

void VideoHostLink::detach()
{
    if (m_surface)
        m_surface->detach(this);
}

} // namespace kalvane
