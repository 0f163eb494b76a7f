/*
 * Translates between stored guide settings and the list positions that QML pickers use. Reading
 * looks the stored value up in a fixed list of values; writing takes the value at the chosen index
 * and stores it. The model keeps no copy of any setting, so the store is the single source. The
 * setters emit nothing themselves: changed() comes from the store's valueChanged signal, whichever
 * code made the change.
 */
#include "GuideSettingsModel.h"

#include "app/SettingsStore.h"
#include "ui/app/AppServices.h"

namespace kalvane {

namespace {
// These keys name the stored values. A key that this model reads must also appear in the
// constructor's filter, or its changes won't reach QML.
const QString kTimezone = QStringLiteral("epgTimezone");
const QString kCatchup = QStringLiteral("catchupTimezoneOffset");
const QString kTimeshift = QStringLiteral("epgTimeshiftMinutes");
const QString kDetected = QStringLiteral("epgDetectedOffset");
const QString kAutoDetected = QStringLiteral("epgOffsetAutoDetected");
} // namespace

GuideSettingsModel::GuideSettingsModel(QObject *parent)
    : GuideSettingsModel(AppServices::instance()->settingsStore(), parent)
{
}

GuideSettingsModel::GuideSettingsModel(SettingsStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // One signal serves all properties, so a change to any of these keys refreshes them all; other
    // keys are ignored.
    connect(m_store, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == kTimezone || key == kCatchup || key == kTimeshift || key == kDetected
            || key == kAutoDetected)
            emit changed();
    });
}

QStringList GuideSettingsModel::timezoneValues()
{
    // Paired by position with timezoneKeys(): the same index must mean the same zone in both
    // lists.
    return {QStringLiteral("UTC"), QStringLiteral("Europe/Zagreb"), QStringLiteral("local")};
}

QStringList GuideSettingsModel::timezoneKeys()
{
    return {QStringLiteral("epg.timezone.utc"), QStringLiteral("epg.timezone.zagreb"),
            QStringLiteral("epg.timezone.local")};
}

QStringList GuideSettingsModel::catchupLabels()
{
    return {QStringLiteral("UTC+0"), QStringLiteral("UTC+1 (CET)"), QStringLiteral("UTC+2 (CEST)"),
            QStringLiteral("UTC+3"), QStringLiteral("UTC+4")};
}

// Index and offset happen to be equal here, but the lookups still go through the list, so its
// entries can change together with catchupLabels().
QList<int> GuideSettingsModel::catchupValues() { return {0, 1, 2, 3, 4}; }

QStringList GuideSettingsModel::timeshiftLabels()
{
    return {QStringLiteral("-2h"), QStringLiteral("-1h30"), QStringLiteral("-1h"),
            QStringLiteral("-30min"), QStringLiteral("0"), QStringLiteral("+30min"),
            QStringLiteral("+1h"), QStringLiteral("+1h30"), QStringLiteral("+2h")};
}

// Same order as timeshiftLabels(). A stored 90 is found at index 7, labelled "+1h30"; a stored 45
// is not in the list and gives -1.
QList<int> GuideSettingsModel::timeshiftValues() { return {-120, -90, -60, -30, 0, 30, 60, 90, 120}; }

QString GuideSettingsModel::epgTimezone() const
{
    return m_store->stringValue(kTimezone).value_or(QStringLiteral("UTC"));
}

int GuideSettingsModel::catchupOffset() const
{
    return static_cast<int>(m_store->intValue(kCatchup).value_or(0));
}

int GuideSettingsModel::timeshiftMinutes() const
{
    return static_cast<int>(m_store->intValue(kTimeshift).value_or(0));
}

QString GuideSettingsModel::shownDetectedOffset() const
{
    // The flag decides, not the text: an offset left in the store stays hidden while the flag is
    // false or absent.
    if (!m_store->boolValue(kAutoDetected).value_or(false))
        return {};
    return m_store->stringValue(kDetected).value_or(QString());
}

int GuideSettingsModel::timezoneIndex() const { return timezoneValues().indexOf(epgTimezone()); }
int GuideSettingsModel::catchupIndex() const { return catchupValues().indexOf(catchupOffset()); }
int GuideSettingsModel::timeshiftIndex() const { return timeshiftValues().indexOf(timeshiftMinutes()); }

void GuideSettingsModel::setTimezoneIndex(int index)
{
    const QStringList values = timezoneValues();
    // An index outside the list, such as a picker's -1 for no selection, leaves the stored value
    // untouched.
    if (index >= 0 && index < values.size())
        m_store->setValue(kTimezone, values.at(index));
}

void GuideSettingsModel::setCatchupIndex(int index)
{
    const QList<int> values = catchupValues();
    if (index >= 0 && index < values.size())
        m_store->setValue(kCatchup, values.at(index));
}

void GuideSettingsModel::setTimeshiftIndex(int index)
{
    const QList<int> values = timeshiftValues();
    if (index >= 0 && index < values.size())
        m_store->setValue(kTimeshift, values.at(index));
}

} // namespace kalvane
