#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QSettings>
#include <QVariant>
#include <memory>
#include <optional>

namespace kalvane {

class SettingsWriter;

// The user defaults store: a JSON file behind QSettings, written atomically.
// Values keep their JSON types; a value of the wrong type reads as absent.
// Reads come from memory; each change is saved on a writer thread right
// away, so a slow disk never holds up the screen. After every save that went
// through, a copy of the file is kept beside it; a file that later cannot be
// read is set aside and the store starts from that copy.
class SettingsStore : public QObject
{
    Q_OBJECT
public:
    // Opens (or creates) the store at `filePath`. A file that is not a JSON
    // object (or one cut to nothing) is moved aside to a backup and the store
    // starts from the last good copy, or empty when there is none.
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);
    ~SettingsStore() override;

    // <config dir>/Kalvane/settings.json
    static QString defaultFilePath();

    QString filePath() const { return m_path; }
    // Path of the backup made from an unreadable file at start, empty if none.
    QString recoveredBackupPath() const { return m_backupPath; }
    // "<file>.last-good": the copy written after each successful save.
    static QString lastGoodPath(const QString &filePath);
    // The file could not be read and the values came from the last good
    // copy, saved at lastGoodTime().
    bool restoredFromLastGood() const { return m_restored; }
    QDateTime lastGoodTime() const { return m_lastGoodTime; }
    // Keys whose stored value could not be used and was kept aside (see
    // keepUnreadable), in the order they were found.
    QStringList keptAsideKeys() const { return m_keptAside; }

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    QJsonValue jsonValue(const QString &key) const;

    // A flag: a Boolean, or a number that is exactly 0 or 1.
    std::optional<bool> boolValue(const QString &key) const;
    // A whole number, or a Boolean (as 0 or 1).
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void setJsonValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    // Keeps an unreadable stored value under "<key>.unreadable" so a later
    // write to `key` cannot lose it, and notes the key for the user.
    void keepUnreadable(const QString &key);

    // Waits until every change so far is on disk; returns false when the
    // file could not be written.
    bool sync();

signals:
    void valueChanged(const QString &key);
    void keptAside(const QString &key);

private:
    void write(const QString &key, const std::optional<QVariant> &value);
    void setAsideUnreadable();
    bool restoreFromLastGood();

    QString m_path;
    QString m_backupPath;
    bool m_restored = false;
    QDateTime m_lastGoodTime;
    QStringList m_keptAside;
    QSettings::SettingsMap m_values;
    std::unique_ptr<SettingsWriter> m_writer;
};

} // namespace kalvane
