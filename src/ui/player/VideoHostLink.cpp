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

void VideoHostLink::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    if (m_surface && m_sink)
        m_surface->detach(this);
    m_sink = sink;
    emit videoSinkChanged();
    if (m_active)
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

bool VideoHostLink::showing() const
{
    return m_surface && m_surface->activeHost() == this;
}

void VideoHostLink::attach()
{
    if (!m_active || !m_sink)
        return;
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
