#pragma once

#include "model/Channel.h"
#include "ui/main/ContentAreaModel.h"

#include <QIdentityProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kalvane {

class Clock;

class EPGService;
class SourceManager;

// The visible channels as the live cards read them: the content area's list
// plus the safe logo and preview addresses, the favourite mark by key, the
// placeholder initials and the current programme. Derived values are made
// when a delegate asks; guide and favourite changes refresh the rows.
class ChannelCardModel : public QIdentityProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::ContentAreaModel *contentArea READ contentArea WRITE setContentArea NOTIFY contentAreaChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        LogoRole = Qt::UserRole + 2000, // http(s) logo or empty
        PreviewRole,                    // network preview stream or empty
        FavoriteRole,                   // by the favourite key, not the channel's flag
        InitialsRole,                   // tower: first two characters as written
        UpperInitialsRole,              // grid and shelf header
        LogoInitialsRole,               // shelf tile: from the logo's file name
        HasProgramRole,
        ProgramTitleRole,
        ProgressRole,
        AiringRole,
        CategoryTextRole,
    };

    struct Dependencies
    {
        SourceManager *sources = nullptr;
        EPGService *epg = nullptr;
        Clock *clock = nullptr; // null: the system clock
    };
    using ChannelAt = std::function<const Channel *(int row)>;

    // QML: the app's instances, rows from `contentArea`.
    explicit ChannelCardModel(QObject *parent = nullptr);
    // Tests and benches: any row model whose row r shows `channelAt(r)`.
    ChannelCardModel(QAbstractItemModel *rows, ChannelAt channelAt, Dependencies deps, QObject *parent = nullptr);

    ContentAreaModel *contentArea() const { return m_contentArea; }
    void setContentArea(ContentAreaModel *area);
    int count() const { return rowCount(); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Channel *channelAt(int row) const { return m_channelAt && row >= 0 && row < rowCount() ? m_channelAt(row) : nullptr; }
    bool isFavorite(const Channel &channel) const;
    QString favoriteKey(const Channel &channel) const;

    // The channel id (text) at a row, empty out of range.
    Q_INVOKABLE QString idAt(int row) const;
    // The row showing the channel with this id, -1 when none; `hint` is tried first.
    Q_INVOKABLE int rowOfId(const QString &id, int hint = -1) const;
    Q_INVOKABLE bool favoriteAt(int row) const;
    Q_INVOKABLE void toggleFavorite(int row);
    // The shelf header's facts of one channel: name, initials, logo, current
    // and next programme titles, start times, progress and airing.
    Q_INVOKABLE QVariantMap headerInfo(int row) const;
    // The programme bars' fill and glint on a track of the given width.
    Q_INVOKABLE double fillWidth(double progress, double trackWidth) const;
    Q_INVOKABLE double glintOffset(double progress, double trackWidth) const;
    // Re-reads the guide and favourites of every row (also after the clock moved).
    Q_INVOKABLE void refresh();
    // The rows are between two lists while a search change is told in runs;
    // rowsSettled follows.
    bool changing() const;

signals:
    void contentAreaChanged();
    void countChanged();
    void rowsSettled();

private:
    void setDependencies(Dependencies deps);
    void watchSource();
    QDateTime now() const;

    QPointer<ContentAreaModel> m_contentArea;
    ChannelAt m_channelAt;
    Dependencies m_deps;
    QList<QMetaObject::Connection> m_depConnections;
    QMetaObject::Connection m_settledConnection;
};

} // namespace kalvane
