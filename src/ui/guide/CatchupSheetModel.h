/*
 * Declares the catch-up sheet and the two list models it owns. The sheet holds the state, namely
 * channel, chosen day and loading flag, while the lists present days and programmes to views and
 * call back into it for texts and time. Setting a channel comes first; until then both lists are
 * empty. Selecting a day refills the programme list, and playing or closing ends in dismissed(),
 * which the surrounding view can act on.
 */
#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "ui/guide/GuideTime.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

class CatchupSheetModel;
class EPGService;
class GuidePlayer;
class LanguageManager;
class SourceManager;

// The strip of archive days, built lazily: a tile's texts are made when the
// view asks for it.
class CatchupDayList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the catch-up sheet")
public:
    // Starts above Qt::UserRole to stay clear of Qt's built-in roles; QML uses the names from
    // roleNames().
    enum Role { DateRole = Qt::UserRole + 1, DayLabelRole, DayNumberRole, MonthLabelRole, SelectedRole, TodayRole };
    explicit CatchupDayList(CatchupSheetModel *sheet);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Replaces the whole strip; only the count is stored, since a tile's date follows from its
    // row.
    void reset(int count);
    void selectionChanged();

private:
    // Also the QObject parent, which deletes this list; not owned here.
    CatchupSheetModel *m_sheet;
    int m_count = 0;
};

// The selected day's programmes in start order.
class CatchupProgramList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the catch-up sheet")
public:
    enum Role { TitleRole = Qt::UserRole + 1, DescriptionRole, StartRole, EndRole, StatusRole, EnabledRole };
    explicit CatchupProgramList(CatchupSheetModel *sheet);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setPrograms(const QList<EPGProgram> &programs);
    // The reference is to the live list, whose contents change with the next setPrograms().
    const QList<EPGProgram> &programs() const { return m_programs; }
    void statusesChanged();

private:
    CatchupSheetModel *m_sheet;
    QList<EPGProgram> m_programs;
};

// The catch-up sheet of one channel: its archive days, the chosen day's
// programmes, and playing one of them (or the channel live).
class CatchupSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY channelChanged)
    Q_PROPERTY(QUrl logo READ logo NOTIFY channelChanged)
    Q_PROPERTY(QString daysText READ daysText NOTIFY textsChanged)
    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString selectedDayTitle READ selectedDayTitle NOTIFY textsChanged)
    Q_PROPERTY(QString programCountText READ programCountText NOTIFY textsChanged)
    Q_PROPERTY(bool hasPrograms READ hasPrograms NOTIFY textsChanged)
    Q_PROPERTY(bool isLoadingDate READ isLoadingDate NOTIFY loadingDateChanged)
    Q_PROPERTY(CatchupDayList *days READ days CONSTANT)
    Q_PROPERTY(CatchupProgramList *programs READ programs CONSTANT)
public:
    // Bounds the strip only; daysText() still shows the provider's number.
    static constexpr int maxTiles = 365;

    // The services the sheet works with, passed in so that it can run without AppServices. The
    // pointers are not owned and must outlive the sheet.
    struct Deps
    {
        EPGService *epg = nullptr;
        SourceManager *sources = nullptr;
        LanguageManager *language = nullptr;
        GuidePlayer *player = nullptr;
        GuideTime time;
    };
    explicit CatchupSheetModel(QObject *parent = nullptr);
    // A null language is replaced by the shared manager; other null services switch off what
    // depends on them.
    CatchupSheetModel(Deps deps, QObject *parent = nullptr);

    void setChannel(const Channel &channel);
    const std::optional<Channel> &channel() const { return m_channel; }
    QString channelId() const;
    void setChannelId(const QString &id);
    QString channelName() const { return m_channel ? m_channel->name : QString(); }
    QString initials() const;
    QUrl logo() const;
    QString daysText() const;

    QDateTime selectedDate() const { return m_selectedDate; }
    QString selectedDayTitle() const;
    QString programCountText() const;
    bool hasPrograms() const { return m_programs->rowCount() > 0; }
    bool isLoadingDate() const { return m_loadingDate; }
    CatchupDayList *days() const { return m_days; }
    CatchupProgramList *programs() const { return m_programs; }

    // Starts of the offered days, newest first (at most a year of them).
    QList<QDateTime> availableDates() const;
    // Start of the day that lies `tile` days before today. The tile is not checked against the
    // strip, so callers keep it in range.
    QDateTime dateAt(int tile) const;
    // Programmes starting on the selected day, in start order.
    QList<EPGProgram> programsForSelectedDate() const;

    // Tile texts.
    QString tileDayLabel(const QDateTime &date) const;
    QString tileMonthLabel(const QDateTime &date) const;
    QString tileDayNumber(const QDateTime &date) const;
    bool isSelectedDay(const QDateTime &date) const;

    // The lists read the clock and zone here, so their rows agree with the sheet.
    const GuideTime &time() const { return m_deps.time; }

    // Ignores a tile outside the strip.
    Q_INVOKABLE void selectDay(int tile);
    void selectDate(const QDateTime &date);
    // Plays the row's programme from the archive when it is past or airing.
    Q_INVOKABLE bool playRow(int row);
    Q_INVOKABLE void playLive();
    Q_INVOKABLE void close();
    // Re-reads statuses from the clock.
    Q_INVOKABLE void refresh();

signals:
    void channelChanged();
    void selectedDateChanged();
    // Covers the translated texts and also programCountText and hasPrograms, so it must follow
    // every change of the programme list.
    void textsChanged();
    void loadingDateChanged();
    // Asks for the sheet to be closed; the model itself keeps its state.
    void dismissed();

private:
    QString localeFormat(const QDateTime &date, const QString &pattern) const;
    void rebuildPrograms();
    void updateLoadingDate();

    Deps m_deps;
    // Empty until a channel is set; the getters then return empty values.
    std::optional<Channel> m_channel;
    // Any moment within the chosen day, not always its start: it begins as the current time, while
    // a tile gives the day's start.
    QDateTime m_selectedDate;
    // Kept so that the signal is sent only when the value flips.
    bool m_loadingDate = false;
    // Both lists are created in the constructor as children of the sheet and stay the same
    // objects, which is why their properties are CONSTANT.
    CatchupDayList *m_days;
    CatchupProgramList *m_programs;
};

} // namespace kalvane
