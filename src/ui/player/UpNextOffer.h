#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class PlayerViewModel;

// The player's next-episode offer as a banner shows it. Every place the
// video can be (panel, expanded player, detached window, series sheet)
// shows this one offer; the countdown belongs to the player.
class UpNextOffer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "Ep. N: title".
    Q_PROPERTY(QString episodeText READ episodeText NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    // 0 at the start of the countdown, 1 at its end.
    Q_PROPERTY(double ring READ ring NOTIFY changed)
public:
    // The app's player.
    explicit UpNextOffer(QObject *parent = nullptr);
    UpNextOffer(PlayerViewModel *player, QObject *parent = nullptr);

    bool shown() const;
    QString episodeText() const;
    int countdown() const;
    double ring() const;

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void playNow();

signals:
    void changed();

private:
    QPointer<PlayerViewModel> m_player;
};

} // namespace kalvane
