#pragma once

#include "model/Movie.h"
#include "playback/MovieProgress.h"
#include "sources/Server.h"
#include "ui/sidebar/SidebarDependencies.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

// The continue-watching row: the resume points as the progress manager
// publishes them, with the mark of those saved from another source, and the
// resume that brings such a point back on its own server.
class ContinueWatchingModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        PosterRole,       // empty unless an http(s) address
        PercentageRole,   // 0...1
        PositionTextRole, // "12:05 / 1:42:10"
        RemainingRole,
        ForeignRole,
        SourceNameRole,
    };
    Q_ENUM(Role)

    explicit ContinueWatchingModel(QObject *parent = nullptr);
    ContinueWatchingModel(const SidebarDependencies &deps, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MovieProgress> &items() const { return m_items; }
    // Saved from a source other than the active one (none active counts as other).
    bool isForeign(const MovieProgress &item) const;
    // The name of the server the point was saved from, else its masked address.
    QString sourceName(const MovieProgress &item) const;
    // The saved server the point's source reference names, if any.
    std::optional<Server> registryServer(const ProgressSourceRef &ref) const;

    // Plays the point from its saved second. A point of another source
    // connects that server first; without one in the registry the player
    // reports the title unavailable and nothing is switched. An episode of a
    // series in the catalogue plays on in its series, as from the series
    // sheet: its seasons are loaded first.
    void resumeItem(const MovieProgress &item);
    Q_INVOKABLE void resume(int row);
    Q_INVOKABLE void remove(int row);
    // One removal per listed point, in list order.
    Q_INVOKABLE void clearAll();

signals:
    void countChanged();

private:
    struct Known
    {
        QString kind;
        QString server;
        Server record;
    };
    void reload();
    void refreshMarks();
    void refreshRegistry();
    std::optional<Movie> catalogueMovie(const MovieProgress &item) const;
    // The points whose movie is not in a locked category.
    QList<MovieProgress> withoutLocked(QList<MovieProgress> items) const;
    std::optional<Series> catalogueSeries(const MovieProgress &item) const;
    QCoro::Task<> resumeEpisode(MovieProgress item, Series series, quint64 generation);

    SidebarDependencies m_deps;
    QList<MovieProgress> m_items;
    QList<bool> m_foreign;
    QStringList m_sourceNames;
    QList<Known> m_registry;
    // A later resume drops an earlier one still loading its seasons.
    quint64 m_resumeGeneration = 0;
};

} // namespace kalvane
