#pragma once

#include "model/Channel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace kalvane {

class ContentLock;
class PlayerViewModel;

// The live channels of the loaded source, narrowed by a search text (a
// substring anywhere in the name, letter case ignored, the text as typed).
// Channels parental control keeps locked are not offered.
class ChannelPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedChannelName READ selectedChannelName WRITE setSelectedChannelName
                   NOTIFY selectedChannelNameChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, LogoRole, IsSelectedRole, IdRole };

    // Without arguments: the channels of the app's player.
    explicit ChannelPickerModel(QObject *parent = nullptr);
    ChannelPickerModel(PlayerViewModel *player, ContentLock *lock, QObject *parent = nullptr);

    void setChannels(QList<Channel> channels);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    QString selectedChannelName() const { return m_selectedName; }
    void setSelectedChannelName(const QString &name);
    int count() const { return int(m_visible.size()); }
    QStringList visibleNames() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Emits `chosen` with the channel's name, absolute address and id text.
    Q_INVOKABLE void select(int row);

signals:
    void searchTextChanged();
    void selectedChannelNameChanged();
    void countChanged();
    void chosen(const QString &name, const QString &url, const QString &id);

private:
    void unlockedOnly();
    void filter();

    QPointer<PlayerViewModel> m_player;
    QPointer<ContentLock> m_lock;
    QList<Channel> m_given;
    QList<Channel> m_channels; // of m_given, those open now
    std::vector<QString> m_folded; // names case-folded once
    std::vector<int> m_visible;
    QString m_search;
    QString m_selectedName;
};

} // namespace kalvane
