/*
 * Gives a menu its view of the recording manager, the scheduled recordings and the player, and
 * passes its two commands on to the recording manager. No values are cached: the getters ask the
 * three objects each time, and the connected signals tell QML when to ask again. Any of the three
 * may be absent or gone, in which case the getters that need it return false, zero or an empty
 * string.
 */
#include "ui/recording/RecordingMenuModel.h"

#include "ui/app/AppServices.h"
#include "playback/PlayerViewModel.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecording.h"
#include "recording/ScheduledRecordingManager.h"

#include <QDir>

namespace kalvane {

RecordingMenuModel::RecordingMenuModel(QObject *parent)
    : RecordingMenuModel(AppServices::instance() ? AppServices::instance()->recordingManager() : nullptr,
                         AppServices::instance() ? AppServices::instance()->scheduledRecordingManager() : nullptr,
                         AppServices::instance() ? AppServices::instance()->playerViewModel() : nullptr, parent)
{
}

RecordingMenuModel::RecordingMenuModel(RecordingManager *recording, ScheduledRecordingManager *scheduled,
                                       PlayerViewModel *player, QObject *parent)
    : QObject(parent), m_recording(recording), m_scheduled(scheduled), m_player(player)
{
    if (m_recording) {
        connect(m_recording, &RecordingManager::isRecordingChanged, this, &RecordingMenuModel::changed);
        connect(m_recording, &RecordingManager::recordingDurationChanged, this, &RecordingMenuModel::durationChanged);
    }
    if (m_scheduled)
        connect(m_scheduled, &ScheduledRecordingManager::scheduledRecordingsChanged, this,
                &RecordingMenuModel::changed);
    // A change of media can change the channel, which the id, name and address depend on.
    if (m_player)
        connect(m_player, &PlayerViewModel::mediaChanged, this, &RecordingMenuModel::changed);
}

bool RecordingMenuModel::isRecording() const { return m_recording && m_recording->isRecording(); }
// The channel getters below test this first, since they dereference both the player and its
// optional channel.
bool RecordingMenuModel::hasChannel() const { return m_player && m_player->currentChannel().has_value(); }

QString RecordingMenuModel::channelId() const
{
    return hasChannel() ? ScheduledRecording::idText(m_player->currentChannel()->id) : QString();
}

QString RecordingMenuModel::channelName() const
{
    return hasChannel() ? m_player->currentChannel()->name : QString();
}

QString RecordingMenuModel::channelURL() const
{
    // Percent-encoding is kept, so a space is written %20.
    return hasChannel() ? m_player->currentChannel()->streamURL.toString(QUrl::FullyEncoded) : QString();
}

int RecordingMenuModel::upcomingCount() const { return m_scheduled ? m_scheduled->upcomingCount() : 0; }
QString RecordingMenuModel::durationText() const { return m_recording ? m_recording->durationText() : QString(); }

QString RecordingMenuModel::folderText() const
{
    const QString path = m_recording ? m_recording->recordingsDirectory() : QString();
    const QString home = QDir::homePath();
    // The slash after the home path keeps neighbours out: with home /home/me, /home/me/Videos
    // becomes ~/Videos but /home/me2/Videos stays whole, as does the home folder itself.
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

void RecordingMenuModel::toggleRecording()
{
    if (!m_recording)
        return;
    if (m_recording->isRecording()) {
        m_recording->stopRecording();
        return;
    }
    // Without a current channel the start is still requested, with no name.
    const std::optional<Channel> channel = m_player ? m_player->currentChannel() : std::nullopt;
    m_recording->startRecording(channel ? std::optional<QString>(channel->name) : std::nullopt);
}

void RecordingMenuModel::openRecordingsFolder()
{
    if (m_recording)
        m_recording->openRecordingsFolder();
}

} // namespace kalvane
