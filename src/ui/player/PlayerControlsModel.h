#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class PlayerViewModel;
class SharedVLCPlayer;

// The actions of the transport bar. Play, pause, seeking, speed and volume
// act on the libVLC player directly; channels and audio tracks go through
// the player controller. Every action posts "playerControlsInteracted" after
// it acted, so the controls stay up a while longer.
class PlayerControlsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The player controller, for bindings to what plays (may be null).
    Q_PROPERTY(QObject *viewModel READ viewModelObject CONSTANT)
    Q_PROPERTY(double currentRate READ currentRate NOTIFY currentRateChanged)

public:
    // The shared controller and player.
    explicit PlayerControlsModel(QObject *parent = nullptr);
    PlayerControlsModel(PlayerViewModel *viewModel, SharedVLCPlayer *player, QObject *parent = nullptr);

    QObject *viewModelObject() const;
    // The rate the speed button shows: read from the player when the button
    // comes on screen and set by choosing an entry.
    double currentRate() const { return m_currentRate; }

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void previousChannel();
    Q_INVOKABLE void nextChannel();
    Q_INVOKABLE void seekTo(double position);
    // The scrub bar's seek on release (it posts nothing of its own).
    Q_INVOKABLE void scrubTo(double position);
    // While a catch-up programme plays: its length in ms (0 otherwise, or
    // when the guide gave none). Positions and skips are taken within it.
    qint64 catchupLengthMs() const;
    // Relative skip, clamped to the media; nothing (and no post) without a length.
    Q_INVOKABLE void skip(int seconds);
    Q_INVOKABLE void readRate();
    Q_INVOKABLE void chooseRate(double rate);
    Q_INVOKABLE void chooseAudioTrack(int id);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setVolumeFromSlider(double value);
    // Toggles full screen of the window that has focus; nothing without one.
    Q_INVOKABLE void toggleFullscreen();
    // Runs the close action's post.
    Q_INVOKABLE void closed();
    // A key press while the bar shows; true when it was one of ours. Posts
    // the interaction for every key.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // A menu button's own click: posts a little later.
    Q_INVOKABLE void menuButtonClicked();
    void setMenuPostDelayMs(int ms) { m_menuPostDelayMs = ms; }

signals:
    void currentRateChanged();

private:
    // The key handler's seek: no post of its own.
    bool seekRelative(int seconds);
    // A fraction of the media, or of the catch-up programme (which moves only
    // where the stream can seek).
    void seekFraction(double position);
    void stepRate(bool faster);

    QPointer<PlayerViewModel> m_viewModel;
    QPointer<SharedVLCPlayer> m_player;
    double m_currentRate = 1.0;
    int m_menuPostDelayMs = 300;
};

} // namespace kalvane
