#pragma once

#include "ui/main/ContentTab.h"
#include "ui/sidebar/SidebarCounts.h"
#include "ui/sidebar/SidebarDependencies.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The sidebar: the connected server's name, the tab selection and the
// category rows of the selected tab with their counts and parental marks.
// Counts are kept as the lists grow and rebuilt at most once per event-loop
// turn; the rows follow the tab, the language and parental control.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverName READ serverName NOTIFY serverNameChanged)
    Q_PROPERTY(kalvane::ContentTabs::Tab selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY selectedTabChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // null for the all row
        NameRole,
        IconRole,
        CountRole,
        SelectedRole,
        LockedRole,
        BlockedRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        SidebarCategory category;
        bool blocked = false;
        bool locked = false;
    };

    explicit SidebarModel(QObject *parent = nullptr);
    SidebarModel(const SidebarDependencies &deps, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The connected server: the first one in list order marked connected.
    QString serverName() const { return m_serverName; }
    ContentTab selectedTab() const;
    QColor accentColor() const { return kalvane::accentColor(selectedTab()); }
    const QList<Row> &rows() const { return m_rows; }
    const SidebarCounts &counts() const { return m_counts; }

    Q_INVOKABLE QColor tabAccent(kalvane::ContentTabs::Tab tab) const { return kalvane::accentColor(tab); }
    // The tab buttons.
    Q_INVOKABLE void selectTab(kalvane::ContentTabs::Tab tab);
    // A row: selects it, or asks for the PIN first when it is locked.
    Q_INVOKABLE void selectCategory(int row);
    // The row of the selected category, or -1.
    Q_INVOKABLE int selectedRow() const;
    // The header: the server screen, without disconnecting.
    Q_INVOKABLE void showServers();
    Q_INVOKABLE void quit();

    // Whether a row is blocked right now, for the selected tab.
    bool isCategoryBlocked(const SidebarCategory &category) const;

    // Applies pending list changes now (otherwise done on the next turn).
    void flush();
    // How often counts were taken again from a whole list (tests, bench).
    int fullRecounts() const { return m_fullRecounts; }

signals:
    void serverNameChanged();
    void selectedTabChanged();
    // Before a tab change clears the category and refills the rows.
    void tabChanging();
    void rowsChanged();

private:
    struct Dirty
    {
        bool channels = false;
        bool channelCategories = false;
        bool movies = false;
        bool seriesList = false;
    };
    CatalogueLists lists() const;
    void connectSources();
    void schedule();
    void recountAll();
    void rebuildRows();
    // While items are locked, "All" and favourites count only what their lists show.
    void countOpenItems(QList<SidebarCategory> &rows) const;
    void applyRows(QList<Row> rows);
    void updateServerName();
    void onTabChanged();
    void onParentalChanged();
    void clearLockedSelection();

    SidebarDependencies m_deps;
    SidebarCounts m_counts;
    Dirty m_dirty;
    QTimer m_flushTimer;
    QList<Row> m_rows;
    QString m_serverName;
    QSet<QString> m_seenChannelFavorites;
    QSet<QString> m_seenMovieFavorites;
    QSet<QString> m_seenSeriesFavorites;
    QString m_seenSourceKey;
    int m_fullRecounts = 0;
};

} // namespace kalvane
