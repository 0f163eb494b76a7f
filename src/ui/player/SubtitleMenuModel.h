#pragma once

#include "playback/TrackTypes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class SharedVLCPlayer;
class SubtitleControl;

// The subtitle button of the player controls: its look (embedded track,
// file or none, and the badge), the entries of its menu and their actions,
// and the subtitle file dropped on the video. It keeps no selection of its
// own: the player's track index and the manager's file are the state.
//
// The folder search lists what it finds with the loaded files (one entry per
// path) until the files are cleared or another stream plays.
class SubtitleMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl currentURL READ currentURL WRITE setCurrentURL NOTIFY currentURLChanged)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString badgeKind READ badgeKind NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool showClearAll READ showClearAll NOTIFY changed)
    Q_PROPERTY(bool hasURL READ hasURL NOTIFY currentURLChanged)
    Q_PROPERTY(bool isDiscovering READ isDiscovering NOTIFY discoveringChanged)
    // "" before a search, "none" when the last search found nothing, "found".
    Q_PROPERTY(QString searchResult READ searchResult NOTIFY discoveringChanged)
    Q_PROPERTY(QVariantList localEntries READ localEntries NOTIFY changed)
    Q_PROPERTY(bool hasEmbedded READ hasEmbedded NOTIFY changed)
    Q_PROPERTY(QVariantList embeddedEntries READ embeddedEntries NOTIFY changed)
    Q_PROPERTY(bool canDisableEmbedded READ canDisableEmbedded NOTIFY changed)
    Q_PROPERTY(int buttonPostDelayMs READ buttonPostDelayMs WRITE setButtonPostDelayMs)

public:
    // The shared subtitle manager and player.
    explicit SubtitleMenuModel(QObject *parent = nullptr);
    SubtitleMenuModel(SubtitleControl *subtitles, SharedVLCPlayer *player, QObject *parent = nullptr);

    QUrl currentURL() const { return m_currentURL; }
    void setCurrentURL(const QUrl &url);
    QString state() const;
    QString symbol() const;
    QString badgeKind() const;
    QString badgeText() const;
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool showClearAll() const;
    bool hasURL() const { return !m_currentURL.isEmpty(); }
    bool isDiscovering() const { return m_discovering; }
    QString searchResult() const { return m_searchResult; }
    // [{id, language, name, showName, checked}]
    QVariantList localEntries() const;
    bool hasEmbedded() const;
    // [{index, name, checked}]; tracks without a libVLC index are left out.
    QVariantList embeddedEntries() const;
    bool canDisableEmbedded() const;
    int buttonPostDelayMs() const { return m_buttonPostDelayMs; }
    void setButtonPostDelayMs(int ms) { m_buttonPostDelayMs = ms; }

    QList<SubtitleTrack> localTracks() const;

    // The menu button was clicked (posts the interaction a little later).
    Q_INVOKABLE void buttonClicked();
    Q_INVOKABLE void searchFolder();
    Q_INVOKABLE void browse();
    Q_INVOKABLE void loadLocal(const QString &trackId);
    Q_INVOKABLE void disableEmbedded();
    Q_INVOKABLE void chooseEmbedded(int index);
    Q_INVOKABLE void openOnlineSearch();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void openSettings();
    // A drop on the video: true when it carried something (accepted), even if
    // nothing loads. Loads the first URL when it is a local subtitle file.
    Q_INVOKABLE bool dropUrls(const QList<QUrl> &urls, const QStringList &extensions);

signals:
    void changed();
    void currentURLChanged();
    void discoveringChanged();
    void onlineSearchRequested();
    void settingsRequested();
    // A drop, a listed track or a found file finished loading.
    void loadFinished(bool ok);

private:
    void watch();
    int embeddedIndex() const;
    void setDiscovering(bool discovering, const QString &result);
    QCoro::Task<> runSearch(QUrl url);
    QCoro::Task<> runLoadTrack(SubtitleTrack track);
    QCoro::Task<> runDrop(QUrl url);

    SubtitleControl *m_subtitles = nullptr;
    QPointer<QObject> m_subtitleObject;
    QPointer<SharedVLCPlayer> m_player;
    QUrl m_currentURL;
    bool m_discovering = false;
    QString m_searchResult;
    QList<SubtitleTrack> m_found;
    int m_buttonPostDelayMs = 300;
};

} // namespace kalvane
