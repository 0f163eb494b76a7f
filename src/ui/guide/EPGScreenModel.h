#pragma once

#include "ui/guide/GuideGridModel.h"
#include "ui/guide/GuidePlayer.h"
#include "ui/guide/ProgramDetailModel.h"
#include "ui/guide/GuideTime.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

class EPGService;
class EPGTimelineViewModel;
class LanguageManager;
class SettingsStore;
class SourceManager;

// The guide screen: which state its content area shows, the selected day
// with the top bar's texts and day list, the detail panel and the request
// for the quick-schedule sheet.
class EPGScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    // The text naming the group, as the caller shows it; the group's own
    // name when none is given.
    Q_PROPERTY(QString groupLabel READ groupLabel WRITE setGroupLabel NOTIFY textsChanged)
    Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY textsChanged)
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(bool showDatePicker READ showDatePicker WRITE setShowDatePicker NOTIFY showDatePickerChanged)
    Q_PROPERTY(QString contentState READ contentState NOTIFY stateChanged)
    Q_PROPERTY(bool showBanner READ showBanner NOTIFY stateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY stateChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY textsChanged)
    Q_PROPERTY(QVariantList pickerDays READ pickerDays NOTIFY textsChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY stateChanged)
    Q_PROPERTY(QString noDataText READ noDataText NOTIFY textsChanged)
    // Why the guide could not be loaded, in the user's language; empty unless it failed.
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(GuideGridModel *grid READ grid CONSTANT)
    Q_PROPERTY(ProgramDetailModel *detail READ detail CONSTANT)
    Q_PROPERTY(bool showScheduleSheet READ showScheduleSheet WRITE setShowScheduleSheet NOTIFY scheduleChanged)
    Q_PROPERTY(QVariantMap scheduleRequest READ scheduleRequestMap NOTIFY scheduleChanged)
public:
    struct Deps
    {
        EPGService *epg = nullptr;
        SourceManager *sources = nullptr;
        EPGTimelineViewModel *vm = nullptr;
        SettingsStore *settings = nullptr;
        LanguageManager *language = nullptr;
        GuidePlayer *player = nullptr;
        GuideTime time;
    };
    // From the composition root.
    explicit EPGScreenModel(QObject *parent = nullptr);
    EPGScreenModel(Deps deps, QObject *parent = nullptr);

    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    QString groupLabel() const { return m_groupLabel; }
    void setGroupLabel(const QString &label);
    QString groupTitle() const;
    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date);
    bool showDatePicker() const { return m_showDatePicker; }
    void setShowDatePicker(bool show);
    // "loading", "notLoaded", "failed", "preparing", "grid", "noData"
    QString contentState() const;
    bool showBanner() const;
    bool isBusy() const;
    int channelCount() const;
    QString dateLabel() const;
    QVariantList pickerDays() const;
    QString bannerText() const;
    QString noDataText() const;
    QString failureText() const;
    GuideGridModel *grid() const { return m_grid; }
    ProgramDetailModel *detail() const { return m_detail; }
    bool showScheduleSheet() const { return m_showScheduleSheet; }
    void setShowScheduleSheet(bool show);
    const std::optional<QuickScheduleRequest> &scheduleRequest() const { return m_request; }
    QVariantMap scheduleRequestMap() const;

    // Texts of the day list and the date button.
    QString dayLabel(const QDateTime &date, const QString &patternKey) const;
    QList<QDateTime> days() const;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void shiftDay(int days);
    Q_INVOKABLE void pickDay(const QDateTime &date);
    Q_INVOKABLE void jumpToNow();
    Q_INVOKABLE void load();
    // After a failed load: downloads the guide again, whatever was published.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openProgram(int row, int index);
    Q_INVOKABLE void closeDetail();

    void setScheduleDelayMs(int ms) { m_scheduleDelayMs = ms; }

signals:
    void groupNameChanged();
    void selectedDateChanged();
    void showDatePickerChanged();
    void stateChanged();
    void textsChanged();
    void scheduleChanged();
    // The quick-schedule sheet should be shown for this request.
    void scheduleSheetRequested();

private:
    void wire();
    // Several inputs change within one publication (loading ends, guide
    // ready, matching starts): views hear of the state once, settled.
    void noteStateChange();
    void syncGrid();
    void schedule();
    // A matching that runs again while the grid shows this group's rows, for
    // the same source (new channels, a newer guide, a reload of its
    // channels): the grid stays and is updated in place when the results come.
    bool rematchInPlace() const;
    // Asks for a matching the screen shows as preparing (a new day or group).
    void rematchShowingPreparing();
    // Asks for a matching, or, while the source's channels are loading (the
    // list emptied for a reload, or partly there), for one once they are in.
    void rematch();
    bool channelsLoading() const;
    // The last load of the current source's guide failed.
    bool loadFailed() const;
    void startLoad(bool forceRefresh);

    Deps m_deps;
    EPGService *m_epg;
    SourceManager *m_sources;
    EPGTimelineViewModel *m_vm;
    GuideGridModel *m_grid;
    ProgramDetailModel *m_detail;
    QString m_groupName = QStringLiteral("All");
    QString m_groupLabel;
    QDateTime m_selectedDate;
    bool m_showDatePicker = false;
    bool m_visible = false;
    bool m_showScheduleSheet = false;
    std::optional<QuickScheduleRequest> m_request;
    int m_scheduleDelayMs = 250;
    quint64 m_scheduleGeneration = 0;
    bool m_statePending = false;
    bool m_showPreparing = false;
    bool m_rematchWaiting = false;
    bool m_rematchQueued = false;
};

} // namespace kalvane
