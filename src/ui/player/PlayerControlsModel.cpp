/*
 * Carries the transport bar's clicks, drags and key presses to the libVLC player or the player
 * controller, then posts the interaction notification. Fraction seeks from the bar, the scrubber
 * and the keys share seekFraction(), and relative ones share seekRelative(); neither posts, so
 * their callers decide. While a catch-up programme of known length plays, both measure against
 * that length instead of the media's own. Neither collaborator is owned: both are guarded
 * pointers, tested before use.
 */
#include "ui/player/PlayerControlsModel.h"

#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "ui/player/PlayerControlsLogic.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <QTimer>
#include <QWindow>

namespace kalvane {

PlayerControlsModel::PlayerControlsModel(QObject *parent)
    : PlayerControlsModel(PlayerViewModel::shared(), SharedVLCPlayer::shared(), parent)
{
}

PlayerControlsModel::PlayerControlsModel(PlayerViewModel *viewModel, SharedVLCPlayer *player, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_player(player)
{
}

QObject *PlayerControlsModel::viewModelObject() const
{
    return m_viewModel.data();
}

void PlayerControlsModel::playPause()
{
    // After an error the player has nothing to resume: start it again.
    if (m_viewModel && m_viewModel->retry()) {
        // Leaves here because falling through would also pause or resume the player that retry()
        // has just acted on.
        controls::postInteracted();
        return;
    }
    if (m_player) {
        // A pause made here is the user's: the player does not treat it as a break.
        if (m_player->playerIsPlaying())
            m_player->pause();
        else
            m_player->resume();
    }
    controls::postInteracted();
}

void PlayerControlsModel::previousChannel()
{
    if (m_viewModel)
        m_viewModel->previousChannel();
    controls::postInteracted();
}

void PlayerControlsModel::nextChannel()
{
    if (m_viewModel)
        m_viewModel->nextChannel();
    controls::postInteracted();
}

qint64 PlayerControlsModel::catchupLengthMs() const
{
    if (!m_viewModel || !m_viewModel->isPlayingCatchup())
        return 0;
    // Seconds to milliseconds, rounded instead of cut: 1799.9996 s becomes 1800000 ms. A length of
    // 0 reads the same as no catch-up, so callers test only for > 0.
    return qint64(std::llround(m_viewModel->catchupLength() * 1000.0));
}

void PlayerControlsModel::seekFraction(double position)
{
    if (!m_player)
        return;
    // With a programme of 3600000 ms, a position of 0.25 seeks to 900000 ms, and 1.2 is held at
    // the end.
    if (const qint64 length = catchupLengthMs(); length > 0) {
        // The stream starts at the programme's start: the time is the place in it.
        if (m_player->isSeekable())
            m_player->setTime(qint64(std::clamp(position, 0.0, 1.0) * double(length)));
        // Returns even if the stream cannot seek, so the fraction is not applied to the media's
        // own position instead.
        return;
    }
    m_player->seekToPosition(float(position));
}

void PlayerControlsModel::seekTo(double position)
{
    seekFraction(position);
    controls::postInteracted();
}

void PlayerControlsModel::scrubTo(double position)
{
    seekFraction(position);
}

bool PlayerControlsModel::seekRelative(int seconds)
{
    // False means nothing moved: skip() then posts nothing, while handleKey() ignores the result
    // and posts anyway.
    if (!m_player || m_player->mediaURL().isEmpty())
        return false;
    qint64 length = m_player->mediaLength();
    if (const qint64 programme = catchupLengthMs(); programme > 0) {
        if (!m_player->isSeekable())
            return false;
        // The programme replaces the media as the upper limit: +30 s at 3590 s of a 3600 s
        // programme lands on 3600 s.
        length = programme;
    }
    const auto target = controls::skipTarget(m_player->playerTime(), seconds, length);
    if (!target)
        return false;
    m_player->setTime(*target);
    return true;
}

void PlayerControlsModel::skip(int seconds)
{
    if (seekRelative(seconds))
        controls::postInteracted();
}

void PlayerControlsModel::readRate()
{
    const double rate = m_player ? double(m_player->rate()) : 1.0;
    // A float widens to double exactly, so an unchanged rate compares equal and bindings are not
    // woken.
    if (rate != m_currentRate) {
        m_currentRate = rate;
        emit currentRateChanged();
    }
}

void PlayerControlsModel::chooseRate(double rate)
{
    if (m_player) {
        // Sets first and reads back after, so the button shows the rate in force. Without a player
        // the chosen value is stored as it is.
        m_player->setRate(float(rate));
        // The player may keep another rate (a live stream stays at 1x).
        rate = double(m_player->rate());
    }
    if (rate != m_currentRate) {
        m_currentRate = rate;
        emit currentRateChanged();
    }
    controls::postInteracted();
}

void PlayerControlsModel::chooseAudioTrack(int id)
{
    if (m_viewModel)
        m_viewModel->selectAudioTrack(id);
    controls::postInteracted();
}

void PlayerControlsModel::toggleMute()
{
    if (m_player)
        m_player->toggleMute();
    controls::postInteracted();
}

void PlayerControlsModel::setVolumeFromSlider(double value)
{
    if (m_player)
        m_player->setVolume(controls::volumeFromSlider(value));
    controls::postInteracted();
}

void PlayerControlsModel::toggleFullscreen()
{
    if (QWindow *window = QGuiApplication::focusWindow()) {
        if (window->visibility() == QWindow::FullScreen)
            window->showNormal();
        else
            window->showFullScreen();
    }
    controls::postInteracted();
}

void PlayerControlsModel::closed()
{
    controls::postInteracted();
}

void PlayerControlsModel::stepRate(bool faster)
{
    if (!m_player)
        return;
    // From 1.25 a faster step gives 1.5; at 5 there is no next rate and nothing is set.
    if (const auto next = controls::stepRate(m_player->rate(), faster))
        m_player->setRate(*next);
}

bool PlayerControlsModel::handleKey(int key, int modifiers)
{
    const auto action = controls::keyAction(key, Qt::KeyboardModifiers(modifiers));
    switch (action) {
    case controls::KeyAction::SeekStart:
        seekFraction(0.0);
        break;
    case controls::KeyAction::SeekNearEnd:
        // Stops just short of the end: in a one-hour programme about 3.6 s remain.
        seekFraction(0.999);
        break;
    case controls::KeyAction::Faster:
    case controls::KeyAction::Slower:
        stepRate(action == controls::KeyAction::Faster);
        break;
    case controls::KeyAction::None:
        break;
    default:
        // The four arrow skips end up here. A newly added KeyAction would too, with a seek of 0
        // seconds, so it needs its own case.
        seekRelative(controls::keySeekSeconds(action));
        break;
    }
    controls::postInteracted();
    return action != controls::KeyAction::None;
}

void PlayerControlsModel::menuButtonClicked()
{
    // With this object as context, a pending post is dropped if the model is destroyed first.
    // Clicks are not merged: each one starts its own timer.
    QTimer::singleShot(m_menuPostDelayMs, this, [] { controls::postInteracted(); });
}

} // namespace kalvane
