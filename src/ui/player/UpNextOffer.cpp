/*
 * Presents the player's autoplay state as values for a banner and passes cancel and play-now back
 * to the player. Nothing is cached: autoplayChanged is relayed as changed(), and views then ask
 * again. Without a player the offer is hidden.
 */
#include "ui/player/UpNextOffer.h"

#include "playback/PlayerViewModel.h"
#include "ui/app/AppServices.h"
#include "ui/series/SeriesTexts.h"

#include <algorithm>

namespace kalvane {

UpNextOffer::UpNextOffer(QObject *parent)
    : UpNextOffer(AppServices::instance() ? AppServices::instance()->playerViewModel() : nullptr, parent)
{
}

UpNextOffer::UpNextOffer(PlayerViewModel *player, QObject *parent) : QObject(parent), m_player(player)
{
    if (m_player)
        connect(m_player, &PlayerViewModel::autoplayChanged, this, &UpNextOffer::changed);
}

bool UpNextOffer::shown() const
{
    return m_player && m_player->showAutoplayBanner() && m_player->hasAutoplayNextEpisode();
}

QString UpNextOffer::episodeText() const
{
    const std::optional<Episode> next = m_player ? m_player->autoplayNextEpisode() : std::nullopt;
    return next ? seriestexts::nextEpisodeText(*next) : QString();
}

int UpNextOffer::countdown() const
{
    return m_player ? m_player->autoplayCountdown() : 0;
}

double UpNextOffer::ring() const
{
    // Measured against five seconds: a countdown of 5 gives 0.0, 3 gives 0.4 and 0 gives 1.0. The
    // clamp holds longer countdowns at 0.
    return std::clamp((5.0 - countdown()) / 5.0, 0.0, 1.0);
}

void UpNextOffer::cancel()
{
    if (m_player)
        m_player->cancelAutoplay();
}

void UpNextOffer::playNow()
{
    if (m_player)
        m_player->playNextEpisodeNow();
}

} // namespace kalvane
