#pragma once

#include "recording/ScheduledRecording.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class ScheduledRecordingManager;

// The schedules in two sections, upcoming (enabled with a next start, soonest
// first) and disabled (stored order), and the recordings running now.
class ScheduledRecordingsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)   // no schedules at all
    Q_PROPERTY(int rowCount READ count NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeChanged)
    Q_PROPERTY(QVariantList activeSessions READ activeSessions NOTIFY activeChanged)
    // Rises each second while recordings run; the bars bind their running time to it.
    Q_PROPERTY(int elapsedTick READ elapsedTick NOTIFY elapsedTicked)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, SectionRole, SectionTitleRole, TitleRole, ChannelNameRole, TimeTextRole,
        DurationTextRole, RepeatTextRole, ShowRepeatRole, IsEnabledRole, IsActiveRole, NextDateTextRole,
        UntilTextRole, HasNextRole
    };

    explicit ScheduledRecordingsListModel(QObject *parent = nullptr);
    ScheduledRecordingsListModel(ScheduledRecordingManager *manager, LanguageManager *language,
                                 QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isEmpty() const;
    int count() const { return int(m_rows.size()); }
    int activeCount() const;
    QVariantList activeSessions() const;
    int elapsedTick() const { return m_elapsedTicks; }
    // The running time of the active recording `id`, empty when none runs.
    Q_INVOKABLE QString elapsedTextFor(const QString &id) const;
    QVariantMap row(int i) const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleEnabled(const QString &id);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void stop(const QString &id);

    // "sched.in_min" / "sched.in_hours" / "sched.in_days" of whole units.
    static QString untilText(LanguageManager *language, qint64 seconds);
    // "%02d:%02d" of whole minutes and seconds (minutes not wrapped).
    static QString elapsedText(qint64 seconds);

signals:
    void changed();
    void activeChanged();
    void elapsedTicked();

private:
    struct Row
    {
        ScheduledRecording record;
        QString section; // "upcoming" or "disabled"
        std::optional<QDateTime> next;
    };
    void connectManager();

    QPointer<ScheduledRecordingManager> m_manager;
    LanguageManager *m_language = nullptr;
    QList<Row> m_rows;
    QTimer m_elapsedTick;
    int m_elapsedTicks = 0;
};

} // namespace kalvane
