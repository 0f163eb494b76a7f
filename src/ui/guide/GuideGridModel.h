#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "ui/guide/GuideTime.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QTimer>
#include <QUuid>
#include <QVariantList>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class EPGService;
class SettingsStore;

// The guide grid: one row per channel against one calendar day. Positions
// count elapsed time from the start of the day, so the day is as long as it
// really is (23 or 25 hours on the change-over days) and cells, hour labels
// and the now line agree. Each channel's programmes of the day are filtered,
// sorted and placed once per day, guide load and time shift.
class GuideGridModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guide screen")
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY dayChanged)
    Q_PROPERTY(double hourWidth READ hourWidth CONSTANT)
    Q_PROPERTY(double rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(double channelColumnWidth READ channelColumnWidth CONSTANT)
    Q_PROPERTY(double headerHeight READ headerHeight CONSTANT)
    Q_PROPERTY(int dayHours READ dayHours NOTIFY dayChanged)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY dayChanged)
    Q_PROPERTY(bool isToday READ isToday NOTIFY nowChanged)
    Q_PROPERTY(double nowOffset READ nowOffset NOTIFY nowChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList hourLabels READ hourLabels NOTIFY dayChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, LogoRole, InitialsRole, ChannelIdRole };
    enum Status { Upcoming = 0, Live = 1, Past = 2 };
    Q_ENUM(Status)

    static constexpr double kChannelColumnWidth = 160;
    static constexpr double kHourWidth = 200;
    static constexpr double kRowHeight = 52;
    static constexpr double kHeaderHeight = 36;

    GuideGridModel(EPGService *epg, SettingsStore *settings, GuideTime time, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A list that keeps some of the rows (same stream and name, in the same
    // order) updates them in place: rows come and go, the others stay, so the
    // view keeps its position. Any other list replaces the rows.
    void setChannels(const QList<Channel> &channels);
    const QList<Channel> &channels() const { return m_channels; }
    int count() const { return int(m_channels.size()); }
    std::optional<Channel> channelAt(int row) const;
    std::optional<EPGProgram> programAt(int row, int index);

    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date);
    double hourWidth() const { return kHourWidth; }
    double rowHeight() const { return kRowHeight; }
    double channelColumnWidth() const { return kChannelColumnWidth; }
    double headerHeight() const { return kHeaderHeight; }
    int dayHours() const;
    double contentWidth() const { return dayHours() * kHourWidth; }
    bool isToday() const;
    double nowOffset() const;
    int revision() const { return m_revision; }
    QVariantList hourLabels() const;
    qint64 timeshiftSeconds() const;

    // name, logo (allowed addresses only), initials and channelId of a row.
    Q_INVOKABLE QVariantMap channelInfo(int row) const;
    // Cells of `row` that reach into [x0, x1): each a map with index, x,
    // width, title, startText, tooltip, status, progress.
    Q_INVOKABLE QVariantList cells(int row, double x0, double x1);
    struct Cell
    {
        int index = -1; // of the programme in the row's day list
        double x = 0;
        double width = 0;
        QString title;
        QString startText;
        int status = Upcoming;
        bool titleMuted = false;
        double progress = 0;
        bool operator==(const Cell &) const = default;
    };
    QVector<Cell> cellList(int row, double x0, double x1);
    // Indexes in the row's day list of the cells that reach into [x0, x1), in order.
    QVector<int> cellIndexes(int row, double x0, double x1);
    // One cell of the row's day list; `now` and `zone` are read once per batch.
    Cell cell(int row, int index, const QDateTime &now, const QTimeZone &zone);
    // Brings a cell's status, muted title and progress to `now`; true when any changed.
    bool updateStatus(Cell &cell, int row, const QDateTime &now);
    const GuideTime &time() const { return m_time; }
    // The tooltip of a programme of the row's day list.
    QString tooltip(int row, int index);
    // The keyboard's programme in `row`: the one under `x`, else the next one
    // after it, else the row's last; as {index, x, width} clipped to the day,
    // empty for a row with no programme on the day.
    Q_INVOKABLE QVariantMap cellNear(int row, double x);
    // The programme `steps` away from programme `index` in `row`, stopping at
    // the day's first and last; as cellNear.
    Q_INVOKABLE QVariantMap cellBeside(int row, int index, int steps);
    // The column's rows to build for a scroll position: {first, last}, last
    // excluded; empty when the list shrank under the position.
    Q_INVOKABLE QVariantMap columnWindow(double scrollY, double viewportHeight) const;
    // Whether the marker over the strips shows, for a grid `gridWidth` wide
    // scrolled by `scrollX`.
    Q_INVOKABLE bool markerVisible(double scrollX, double gridWidth) const;
    // Moves the clock the now line follows (every 60 s by default); cells
    // bring their statuses up to date on nowChanged.
    Q_INVOKABLE void tick();

    // Geometry of one programme on the day [dayStart, dayEnd).
    static double xOffset(const EPGProgram &p, const QDateTime &dayStart, qint64 shiftSecs, double hourWidth);
    static double cellWidth(const EPGProgram &p, const QDateTime &dayStart, const QDateTime &dayEnd,
                            qint64 shiftSecs, double hourWidth);
    struct Window { int first = 0; int last = 0; };
    static Window window(double scrollY, double viewportHeight, double rowHeight, int count);
    // Programmes of `all` that overlap the day (stored times), sorted by start.
    static QList<EPGProgram> dayPrograms(const QList<EPGProgram> &all, const QDateTime &dayStart,
                                         const QDateTime &dayEnd);

    // The day's programmes of a row as the grid holds them: without their
    // descriptions (the detail panel reads the whole programme when opened).
    struct RowCache
    {
        QList<EPGProgram> programs;
        QVector<double> x, width, reach; // reach: the furthest right edge so far
        int guideChannel = -1;
        QVector<qsizetype> source; // each programme's index in its guide channel
    };
    const RowCache &rowCache(int row);
    int cachedRows() const { return int(m_cache.size()); }

signals:
    void dayChanged();
    void nowChanged();
    void revisionChanged();
    void countChanged();
    // Rows were updated in place; `renewedIds` maps the old id of a kept row
    // to its new one when a reload gave it another.
    void channelsUpdated(const QVariantMap &renewedIds);

private:
    void invalidate();
    void updateDay();

    EPGService *m_epg;
    SettingsStore *m_settings;
    GuideTime m_time;
    QList<Channel> m_channels;
    QDateTime m_selectedDate;
    QDateTime m_dayStart, m_dayEnd;
    QDateTime m_now;
    QTimer m_timer;
    int m_revision = 0;
    QHash<QUuid, RowCache> m_cache;
    qint64 m_cacheShift = 0;
};

} // namespace kalvane
