#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class DetachedPlayerWindowController;
class LanguageManager;
class PictureInPicture;
class PlayerViewModel;
class SharedVLCPlayer;
class SourceManager;

// The state of one player panel (one is made each time the panel is built):
// where the video is (here, the detached window, picture-in-picture), the
// pointer-driven controls with their hide timer, what the badge names, the
// resume prompt, the up-next banner and the card's actions.
class PlayerPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDetachedActive READ isDetachedActive NOTIFY placeChanged)
    Q_PROPERTY(bool isPiPActive READ isPiPActive NOTIFY placeChanged)
    Q_PROPERTY(bool hasPiPController READ hasPiPController NOTIFY placeChanged)
    Q_PROPERTY(bool videoIsHere READ videoIsHere NOTIFY placeChanged)
    Q_PROPERTY(bool pipAvailable READ pipAvailable NOTIFY pipAvailableChanged)
    Q_PROPERTY(bool showControls READ showControls NOTIFY controlsChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsChanged)
    Q_PROPERTY(bool showBadge READ showBadge NOTIFY controlsChanged)
    Q_PROPERTY(bool hideTimerActive READ hideTimerActive NOTIFY controlsChanged)
    Q_PROPERTY(int hideDelayMs READ hideDelayMs WRITE setHideDelayMs NOTIFY hideDelayChanged)
    Q_PROPERTY(QString nowPlayingTitle READ nowPlayingTitle NOTIFY nowPlayingTitleChanged)
    Q_PROPERTY(bool showResumePrompt READ showResumePrompt NOTIFY resumeChanged)
    Q_PROPERTY(QString resumePositionText READ resumePositionText NOTIFY resumeChanged)
    Q_PROPERTY(bool showUpNext READ showUpNext NOTIFY upNextChanged)
    Q_PROPERTY(QString upNextText READ upNextText NOTIFY upNextChanged)
    Q_PROPERTY(int autoplayCountdown READ autoplayCountdown NOTIFY upNextChanged)
    Q_PROPERTY(double ringFraction READ ringFraction NOTIFY upNextChanged)
    Q_PROPERTY(double seekFill READ seekFill NOTIFY seekFillChanged)
    // The player controller, for bindings to what plays (may be null).
    Q_PROPERTY(QObject *viewModel READ viewModelObject CONSTANT)

public:
    struct Dependencies
    {
        PlayerViewModel *player = nullptr;
        SharedVLCPlayer *vlc = nullptr;
        SourceManager *sources = nullptr;
        LanguageManager *language = nullptr;
        DetachedPlayerWindowController *detached = nullptr;
        // Read at each use: the picture-in-picture implementation may come later.
        PictureInPicture *(*pip)() = nullptr;

        static Dependencies fromApp();
    };

    explicit PlayerPanelModel(QObject *parent = nullptr);
    PlayerPanelModel(const Dependencies &deps, QObject *parent = nullptr);
    ~PlayerPanelModel() override;

    QObject *viewModelObject() const;
    bool isDetachedActive() const { return m_isDetachedActive; }
    bool isPiPActive() const { return m_isPiPActive; }
    bool hasPiPController() const { return !m_pipController.isNull(); }
    QObject *pipController() const { return m_pipController; }
    bool videoIsHere() const { return !m_isDetachedActive && !m_isPiPActive; }
    bool pipAvailable() const;

    bool showControls() const { return m_showControls; }
    bool controlsVisible() const;
    bool showBadge() const;
    bool hideTimerActive() const { return m_hideTimer.isActive(); }
    int hideDelayMs() const { return m_hideTimer.interval(); }
    void setHideDelayMs(int ms);

    QString nowPlayingTitle() const { return m_nowPlayingTitle; }
    bool showResumePrompt() const;
    QString resumePositionText() const;
    bool showUpNext() const;
    QString upNextText() const;
    int autoplayCountdown() const;
    double ringFraction() const;
    double seekFill() const;

    // The seek fraction for a pointer at `x` on a bar `width` wide: limited
    // to 0...1; negative when nothing is to be sought (no width).
    static double seekFraction(double x, double width);
    // The badge text by the rule: the channel playing (first of that id in
    // the list), the movie title, "series - episode", else `noSignal`.
    static QString nowPlayingTitleFor(const QString &channelName, const QString &movieTitle,
                                      const QString &seriesTitle, const QString &episodeTitle,
                                      const QString &noSignal);

    // The panel came on screen: a pending hide starts.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();

    // Card actions.
    Q_INVOKABLE void seekAt(double x, double width);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void openWindow();
    Q_INVOKABLE void togglePiP();
    // Resume prompt.
    Q_INVOKABLE void resumeFromStart();
    Q_INVOKABLE void resume();
    // Up-next banner.
    Q_INVOKABLE void cancelAutoplay();
    Q_INVOKABLE void playNextNow();

signals:
    void placeChanged();
    void pipAvailableChanged();
    void controlsChanged();
    void hideDelayChanged();
    void nowPlayingTitleChanged();
    void resumeChanged();
    void upNextChanged();
    void seekFillChanged();

private:
    void startHideTimer();
    void hideTimerFired();
    void setShowControls(bool on);
    void setDetachedActive(bool on);
    void setPiPActive(bool on);
    void onNotification(const QString &name);
    void updateNowPlayingTitle();
    QString channelName(const QUuid &id);
    PictureInPicture *pip() const;

    Dependencies m_deps;
    QPointer<PlayerViewModel> m_player;
    QPointer<SharedVLCPlayer> m_vlc;
    bool m_isDetachedActive = false;
    bool m_isPiPActive = false;
    bool m_showControls = true;
    QPointer<QObject> m_pipController;
    QTimer m_hideTimer;
    QString m_nowPlayingTitle;
    // Channel names by id (the first in list order): appended rows are added,
    // a replaced list is read again at the next lookup.
    QHash<QUuid, QString> m_channelNames;
    bool m_channelNamesDirty = true;
};

} // namespace kalvane
