#include "app/SettingsStore.h"

#include "app/HexDigit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <cmath>
#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcSettings, "kalvane.settings", QtWarningMsg)

namespace kalvane {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads the JSON string starting at the quote at `i`; leaves `i` past its end.
std::optional<QString> readString(const QByteArray &data, qsizetype &i)
{
    const char *p = data.constData();
    const qsizetype n = data.size();
    ++i;
    // Its raw length first, so the text is copied into room made once.
    qsizetype end = i;
    while (end < n && p[end] != '"')
        end += p[end] == '\\' ? 2 : 1;
    if (end >= n)
        return std::nullopt;
    QByteArray utf8(end - i, Qt::Uninitialized);
    char *out = utf8.data();
    const auto put = [&out](const char *from, qsizetype count) {
        std::memcpy(out, from, size_t(count));
        out += count;
    };
    qsizetype run = i;
    auto readHex4 = [&](qsizetype at) -> int {
        if (at + 4 > n)
            return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hexValue(p[at + k]);
            if (d < 0)
                return -1;
            v = v * 16 + d;
        }
        return v;
    };
    for (;;) {
        while (i < n && p[i] != '"' && p[i] != '\\' && uchar(p[i]) >= 0x20)
            ++i;
        if (i >= n || uchar(p[i]) < 0x20)
            return std::nullopt;
        put(p + run, i - run);
        if (p[i] == '"') {
            ++i;
            break;
        }
        if (i + 1 >= n)
            return std::nullopt;
        const char e = p[i + 1];
        i += 2;
        switch (e) {
        case '"': put("\"", 1); break;
        case '\\': put("\\", 1); break;
        case '/': put("/", 1); break;
        case 'b': put("\b", 1); break;
        case 'f': put("\f", 1); break;
        case 'n': put("\n", 1); break;
        case 'r': put("\r", 1); break;
        case 't': put("\t", 1); break;
        case 'u': {
            int u = readHex4(i);
            if (u < 0)
                return std::nullopt;
            i += 4;
            char32_t code = char32_t(u);
            if (u >= 0xD800 && u <= 0xDBFF) {
                const int low = i + 6 <= n && p[i] == '\\' && p[i + 1] == 'u' ? readHex4(i + 2) : -1;
                if (low < 0xDC00 || low > 0xDFFF)
                    return std::nullopt; // the full reader decides
                code = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                i += 6;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return std::nullopt;
            }
            // At most four bytes, never more than the six of the escape.
            const QByteArray encoded = QString::fromUcs4(&code, 1).toUtf8();
            put(encoded.constData(), encoded.size());
            break;
        }
        default:
            return std::nullopt;
        }
        run = i;
    }
    utf8.truncate(out - utf8.constData());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A settings file is a flat object whose large values are texts (stored
// lists as JSON text). The general reader is slow on long texts full of
// escapes, so the object is walked here and only the other values go to
// it; anything unusual is left to it whole.
bool parseJsonQuickly(const QByteArray &data, QSettings::SettingsMap &map)
{
    const char *p = data.constData();
    const qsizetype n = data.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(p[i]))
            ++i;
    };
    skipBlanks();
    if (i >= n || p[i] != '{')
        return false;
    ++i;
    QSettings::SettingsMap values;
    skipBlanks();
    if (i < n && p[i] == '}') {
        ++i;
    } else {
        for (;;) {
            skipBlanks();
            if (i >= n || p[i] != '"')
                return false;
            const auto key = readString(data, i);
            if (!key)
                return false;
            skipBlanks();
            if (i >= n || p[i] != ':')
                return false;
            ++i;
            skipBlanks();
            if (i >= n)
                return false;
            if (p[i] == '"') {
                const auto text = readString(data, i);
                if (!text)
                    return false;
                values.insert(*key, *text);
            } else {
                // Up to the comma or brace that ends it, past nested texts.
                const qsizetype start = i;
                int depth = 0;
                while (i < n) {
                    const char c = p[i];
                    if (c == '"') {
                        if (!readString(data, i))
                            return false;
                        continue;
                    }
                    if (c == '{' || c == '[')
                        ++depth;
                    else if (c == '}' || c == ']') {
                        if (depth == 0)
                            break;
                        --depth;
                    } else if (c == ',' && depth == 0)
                        break;
                    ++i;
                }
                const QJsonDocument doc = QJsonDocument::fromJson("[" + data.mid(start, i - start) + "]");
                if (!doc.isArray() || doc.array().size() != 1)
                    return false;
                values.insert(*key, doc.array().at(0).toVariant());
            }
            skipBlanks();
            if (i < n && p[i] == ',') {
                ++i;
                continue;
            }
            if (i < n && p[i] == '}') {
                ++i;
                break;
            }
            return false;
        }
    }
    skipBlanks();
    if (i != n)
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        map.insert(it.key(), it.value());
    return true;
}

bool parseJson(const QByteArray &data, QSettings::SettingsMap &map)
{
    if (data.trimmed().isEmpty())
        return true;
    if (parseJsonQuickly(data, map))
        return true;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    return parseJson(device.readAll(), map);
}

// Set by a writer thread around its sync: the bytes the save wrote, so that
// the last good copy is exactly the file that went through.
thread_local QByteArray *t_written = nullptr;

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject obj;
    for (auto it = map.begin(); it != map.end(); ++it)
        obj.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray data = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    if (t_written)
        *t_written = data;
    return device.write(data) == data.size();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

bool isWholeNumber(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) && std::floor(d) == d;
}

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// The file names the user's servers, accounts and portal MACs: only its
// owner may read it, and only the owner may list its folder.
void restrictToOwner(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QDir().mkpath(folder);
    if ((QFile::permissions(folder) & ~kOwnerFolder) != 0)
        QFile::setPermissions(folder, kOwnerFolder);
    QFile file(filePath);
    if (!file.exists()) {
        // Created empty and private, so the first save keeps these rights.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile))
            file.close();
    } else if ((file.permissions() & ~kOwnerFile) != 0) {
        file.setPermissions(kOwnerFile);
    }
}

// QSettings' own key rule: no leading, trailing or repeated slashes.
QString normalizedKey(const QString &key)
{
    if (!key.contains(QLatin1Char('/')))
        return key;
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool isKeyOrChild(const QString &key, const QString &candidate)
{
    return key.isEmpty()
        || (candidate.startsWith(key)
            && (candidate.size() == key.size() || candidate.at(key.size()) == QLatin1Char('/')));
}

// Stores open in this process by file, so a store opened on a file another
// one is still writing reads what was already set.
QMutex liveStoresMutex;
QMultiHash<QString, SettingsStore *> liveStores;

} // namespace

// Owns the QSettings on a thread of its own. Changes queue up under a lock
// and each turn of the thread writes all that queued in one save.
class SettingsWriter
{
public:
    explicit SettingsWriter(const QString &path)
        : m_path(path)
    {
        m_thread.setObjectName(QStringLiteral("settings writer"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    ~SettingsWriter()
    {
        saveAndWait();
        m_thread.quit();
        m_thread.wait();
        delete m_settings;
    }

    // A missing value removes the key.
    void enqueue(const QString &key, const std::optional<QVariant> &value)
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append({key, value});
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(&m_context, [this] { save(); }, Qt::QueuedConnection);
    }

    bool saveAndWait()
    {
        bool ok = false;
        QMetaObject::invokeMethod(&m_context, [this, &ok] { ok = save(); }, Qt::BlockingQueuedConnection);
        return ok;
    }

private:
    struct Change
    {
        QString key;
        std::optional<QVariant> value;
    };

    // On the writer thread.
    bool save()
    {
        QList<Change> changes;
        {
            QMutexLocker lock(&m_mutex);
            changes.swap(m_pending);
            m_scheduled = false;
        }
        if (!m_settings) {
            // Made here: it reads the whole file, which a large one makes slow.
            m_settings = new QSettings(m_path, jsonFormat());
            m_settings->setFallbacksEnabled(false);
        }
        for (const Change &change : std::as_const(changes)) {
            if (change.value)
                m_settings->setValue(change.key, *change.value);
            else
                m_settings->remove(change.key);
        }
        QByteArray written;
        t_written = &written;
        m_settings->sync();
        t_written = nullptr;
        // A save replaces the file; make sure the new one is private too.
        QFile saved(m_path);
        if (saved.exists() && (saved.permissions() & ~kOwnerFile) != 0)
            saved.setPermissions(kOwnerFile);
        if (m_settings->status() != QSettings::NoError) {
            qCWarning(lcSettings) << "settings could not be written:" << m_settings->status();
            return false;
        }
        if (!written.isEmpty())
            keepLastGood(written);
        return true;
    }

    // Written whole or not at all, so a crash leaves the previous copy.
    void keepLastGood(const QByteArray &data)
    {
        QSaveFile copy(SettingsStore::lastGoodPath(m_path));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(data) != data.size()) {
            copy.cancelWriting();
            qCWarning(lcSettings) << "last good copy of the settings not written";
            return;
        }
        copy.setPermissions(kOwnerFile);
        if (!copy.commit())
            qCWarning(lcSettings) << "last good copy of the settings not written";
    }

    const QString m_path;
    QSettings *m_settings = nullptr; // made and used on m_thread
    QObject m_context; // on m_thread: where the saves run
    QThread m_thread;
    QMutex m_mutex;
    QList<Change> m_pending;
    bool m_scheduled = false;
};

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent), m_path(filePath)
{
    {
        QMutexLocker lock(&liveStoresMutex);
        for (SettingsStore *other : liveStores.values(m_path))
            other->sync();
        liveStores.insert(m_path, this);
    }
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    bool damaged = false;
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        file.close();
        if (data.trimmed().isEmpty()) {
            // Nothing in it although a save went through before: cut short.
            QSettings::SettingsMap previous;
            QFile lastGood(lastGoodPath(filePath));
            damaged = lastGood.open(QIODevice::ReadOnly) && parseJson(lastGood.readAll(), previous)
                && !previous.isEmpty();
        } else {
            damaged = !parseJson(data, m_values);
        }
    }
    if (damaged) {
        m_values.clear();
        setAsideUnreadable();
        restoreFromLastGood();
    }
    restrictToOwner(filePath);
    if (m_restored) {
        // The file on disk is the set-aside one's empty successor: write the
        // restored values back at once.
        m_writer = std::make_unique<SettingsWriter>(m_path);
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            m_writer->enqueue(it.key(), it.value());
    }
}

QString SettingsStore::lastGoodPath(const QString &filePath)
{
    return filePath + QStringLiteral(".last-good");
}

void SettingsStore::setAsideUnreadable()
{
    const QString stem = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    m_backupPath = stem;
    for (int n = 2; QFile::exists(m_backupPath); ++n)
        m_backupPath = stem + QStringLiteral("-%1").arg(n);
    // Keep the bad file whole; without a copy the store must not
    // overwrite it.
    if (!QFile::rename(m_path, m_backupPath) && !(QFile::copy(m_path, m_backupPath) && QFile::remove(m_path)))
        m_backupPath.clear();
    else
        QFile::setPermissions(m_backupPath, kOwnerFile);
    qCWarning(lcSettings) << "settings file unreadable, kept as" << m_backupPath;
}

bool SettingsStore::restoreFromLastGood()
{
    QFile lastGood(lastGoodPath(m_path));
    if (!lastGood.open(QIODevice::ReadOnly))
        return false;
    QSettings::SettingsMap values;
    if (!parseJson(lastGood.readAll(), values)) {
        qCWarning(lcSettings) << "last good copy of the settings unreadable too";
        return false;
    }
    m_values = values;
    m_restored = true;
    m_lastGoodTime = QFileInfo(lastGood).lastModified();
    qCWarning(lcSettings) << "settings restored from the last good copy of" << m_lastGoodTime;
    return true;
}

SettingsStore::~SettingsStore()
{
    {
        QMutexLocker lock(&liveStoresMutex);
        liveStores.remove(m_path, this);
    }
    m_writer.reset(); // saves what is still queued
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kalvane/settings.json");
}

bool SettingsStore::contains(const QString &key) const
{
    return m_values.contains(normalizedKey(key));
}

QVariant SettingsStore::value(const QString &key) const
{
    return m_values.value(normalizedKey(key));
}

QJsonValue SettingsStore::jsonValue(const QString &key) const
{
    if (!contains(key))
        return QJsonValue(QJsonValue::Undefined);
    return QJsonValue::fromVariant(value(key));
}

std::optional<bool> SettingsStore::boolValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v)) {
        const double d = v.toDouble();
        if (d == 0.0)
            return false;
        if (d == 1.0)
            return true;
    }
    return std::nullopt;
}

std::optional<qint64> SettingsStore::intValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int)
        return v.toLongLong(); // exact, also beyond 2^53
    if (isNumber(v) && isWholeNumber(v)) {
        const double d = v.toDouble();
        if (d >= -9.2e18 && d <= 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<double> SettingsStore::doubleValue(const QString &key) const
{
    const QVariant v = value(key);
    if (isNumber(v))
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> SettingsStore::stringValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    write(key, value);
    emit valueChanged(key);
}

void SettingsStore::setJsonValue(const QString &key, const QJsonValue &value)
{
    setValue(key, value.toVariant());
}

void SettingsStore::remove(const QString &key)
{
    write(key, std::nullopt);
    emit valueChanged(key);
}

void SettingsStore::keepUnreadable(const QString &key)
{
    if (!contains(key))
        return;
    const QString aside = key + QStringLiteral(".unreadable");
    if (!contains(aside) || value(aside) != value(key))
        write(aside, value(key));
    if (!m_keptAside.contains(key)) {
        m_keptAside.append(key);
        emit keptAside(key);
    }
}

void SettingsStore::write(const QString &key, const std::optional<QVariant> &value)
{
    const QString normal = normalizedKey(key);
    if (value) {
        m_values.insert(normal, *value);
    } else {
        // Like QSettings, removing a key also removes the keys below it.
        for (auto it = m_values.begin(); it != m_values.end();)
            it = isKeyOrChild(normal, it.key()) ? m_values.erase(it) : std::next(it);
    }
    if (!m_writer)
        m_writer = std::make_unique<SettingsWriter>(m_path);
    m_writer->enqueue(normal, value);
}

bool SettingsStore::sync()
{
    return !m_writer || m_writer->saveAndWait();
}

} // namespace kalvane
