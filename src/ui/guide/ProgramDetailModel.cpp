/*
 * Holds the programme and channel of the guide's detail panel and derives its texts, status and
 * allowed actions from them at the time of each call. open() stores copies and numbers the
 * opening; the watch calls go through startPlay, which hands over to the player and closes the
 * panel after a delay. Recording is only requested by signal.
 */
#include "ui/guide/ProgramDetailModel.h"

#include "ui/app/PosterCache.h"
#include "ui/guide/GuidePlayer.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace kalvane {

ProgramDetailModel::ProgramDetailModel(GuidePlayer *player, GuideTime time, QObject *parent)
    : QObject(parent), m_player(player), m_time(std::move(time))
{
}

void ProgramDetailModel::open(const EPGProgram &program, const Channel &channel)
{
    m_program = program;
    m_channel = channel;
    m_loadingPlay = false;
    // A new number makes a close still pending from an earlier opening do nothing.
    ++m_panel;
    const bool was = m_open;
    m_open = true;
    emit changed();
    if (!was)
        emit openChanged();
}

void ProgramDetailModel::close()
{
    if (!m_open)
        return;
    // Programme and channel are kept, so the getters still answer after closing.
    m_open = false;
    emit openChanged();
}

QUrl ProgramDetailModel::logo() const
{
    if (!m_channel || !m_channel->logoURL)
        return {};
    const QUrl logo = m_channel->logoURL->toUrl();
    return isAllowedImageUrl(logo) ? logo : QUrl();
}

QString ProgramDetailModel::category() const
{
    if (!m_program || !m_program->category)
        return {};
    return m_program->category->toUpper();
}

QString ProgramDetailModel::timeRangeText() const
{
    if (!m_program)
        return {};
    const QTimeZone zone = m_time.zone();
    // The C locale gives plain digits whatever the user's language, as in "20:00 - 21:30".
    const QLocale c = QLocale::c();
    return c.toString(m_program->start.toTimeZone(zone), QStringLiteral("HH:mm")) + QStringLiteral(" - ")
        + c.toString(m_program->end.toTimeZone(zone), QStringLiteral("HH:mm"));
}

bool ProgramDetailModel::isLive() const
{
    return m_program && programIsLive(*m_program, m_time.now());
}

bool ProgramDetailModel::canCatchup() const
{
    return m_program && m_channel && canWatchCatchup(*m_program, *m_channel, m_time);
}

bool ProgramDetailModel::canRecord() const
{
    return m_program && (isLive() || m_program->start > m_time.now());
}

QString ProgramDetailModel::statusRole() const
{
    if (!m_program)
        return {};
    // The order matters: just after its end a programme can pass the live, catch-up and ended
    // tests at once, and live wins. "ended" is left for those without catch-up.
    if (isLive())
        return QStringLiteral("live");
    if (canCatchup())
        return QStringLiteral("catchup");
    if (m_program->end < m_time.now())
        return QStringLiteral("ended");
    return QStringLiteral("upcoming");
}

QString ProgramDetailModel::statusKey() const
{
    const QString role = statusRole();
    return role.isEmpty() ? QString() : QStringLiteral("epg.status_") + role;
}

double ProgramDetailModel::progress() const
{
    return m_program ? m_program->progress(m_time.now()) : 0.0;
}

void ProgramDetailModel::watchLive()
{
    startPlay(false);
}

void ProgramDetailModel::watchCatchup()
{
    startPlay(true);
}

void ProgramDetailModel::startPlay(bool catchup)
{
    // The loading flag blocks a second start until the delayed close has run or the panel is
    // opened anew.
    if (!m_open || m_loadingPlay || !m_program || !m_channel)
        return;
    // Checked again here because the programme may have begun or ended while the panel stood open.
    if (catchup ? !canCatchup() : !isLive())
        return;
    // Set before the signal and the player call, so a handler that calls back in is turned away.
    // Without a player the panel still shows loading and closes.
    m_loadingPlay = true;
    emit changed();
    if (m_player) {
        if (catchup)
            m_player->playCatchup(*m_channel, *m_program);
        else
            m_player->playChannel(*m_channel);
    }
    // The delayed close belongs to this opening of the panel only: a panel
    // opened meanwhile for another programme stays.
    const quint64 panel = m_panel;
    QPointer<ProgramDetailModel> guard(this);
    QTimer::singleShot(m_closeDelayMs, this, [guard, panel] {
        // If opening 4 started playback and 5 has followed, the numbers differ and nothing is
        // touched; open() has already cleared the flag.
        if (!guard || guard->m_panel != panel)
            return;
        guard->m_loadingPlay = false;
        emit guard->changed();
        guard->close();
    });
}

void ProgramDetailModel::record()
{
    if (!m_open || !canRecord())
        return;
    emit scheduleRequested();
}

} // namespace kalvane
