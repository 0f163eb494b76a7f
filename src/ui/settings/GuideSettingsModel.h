#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class SettingsStore;

// The guide section: time zone, catch-up offset and time shift, each written
// to the store at once, plus what the guide reader last detected.
class GuideSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList timezoneKeys READ timezoneKeys CONSTANT)
    Q_PROPERTY(QStringList catchupLabels READ catchupLabels CONSTANT)
    Q_PROPERTY(QStringList timeshiftLabels READ timeshiftLabels CONSTANT)
    // -1 when the stored value matches no choice (it is left as stored).
    Q_PROPERTY(int timezoneIndex READ timezoneIndex WRITE setTimezoneIndex NOTIFY changed)
    Q_PROPERTY(int catchupIndex READ catchupIndex WRITE setCatchupIndex NOTIFY changed)
    Q_PROPERTY(int timeshiftIndex READ timeshiftIndex WRITE setTimeshiftIndex NOTIFY changed)
    Q_PROPERTY(QString epgTimezone READ epgTimezone NOTIFY changed)
    Q_PROPERTY(int catchupOffset READ catchupOffset NOTIFY changed)
    Q_PROPERTY(int timeshiftMinutes READ timeshiftMinutes NOTIFY changed)
    // The detected offset when the detection line replaces the hint, else empty.
    Q_PROPERTY(QString detectedOffset READ shownDetectedOffset NOTIFY changed)

public:
    // The app's store (made from QML).
    explicit GuideSettingsModel(QObject *parent = nullptr);
    explicit GuideSettingsModel(SettingsStore *store, QObject *parent = nullptr);

    static QStringList timezoneValues();     // "UTC", "Europe/Zagreb", "local"
    static QStringList timezoneKeys();       // their label keys
    static QStringList catchupLabels();
    static QList<int> catchupValues();       // hours
    static QStringList timeshiftLabels();
    static QList<int> timeshiftValues();     // minutes

    QString epgTimezone() const;
    // 0 while absent: the same default the catch-up URLs use.
    int catchupOffset() const;
    int timeshiftMinutes() const;
    QString shownDetectedOffset() const;

    int timezoneIndex() const;
    int catchupIndex() const;
    int timeshiftIndex() const;
    void setTimezoneIndex(int index);
    void setCatchupIndex(int index);
    void setTimeshiftIndex(int index);

signals:
    void changed();

private:
    SettingsStore *m_store;
};

} // namespace kalvane
