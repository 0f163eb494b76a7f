/*
 * Writes the server list, passwords included, to a JSON file and reads such a file back in. An
 * export takes two steps: exportServers prepares the bytes and opens the exporter, and writeExport
 * later puts them in the chosen place. An import is decoded on a worker, then compared with the
 * current list, and the new records go to the server manager in one batch. Progress has two phases
 * held in shared counters: first the connection checks, then the passwords still waiting for the
 * secret store.
 */
#include "sources/ServerExportImportManager.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "model/Error.h"
#include "providers/http/Background.h"
#include "sources/ServerManager.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

namespace kalvane {

ServerExportImportManager::ServerExportImportManager(ServerManager *servers, Clock *clock, QObject *parent)
    : QObject(parent), m_servers(servers), m_clock(clock ? clock : Clock::system())
{
    if (m_servers)
        connect(m_servers, &ServerManager::pendingSecretsChanged, this, &ServerExportImportManager::followPasswords);
}

void ServerExportImportManager::setShowExporter(bool value)
{
    if (m_showExporter == value)
        return;
    m_showExporter = value;
    emit showExporterChanged();
}

void ServerExportImportManager::setShowImporter(bool value)
{
    if (m_showImporter == value)
        return;
    m_showImporter = value;
    emit showImporterChanged();
}

void ServerExportImportManager::setShowResultAlert(bool value)
{
    if (m_showResultAlert == value)
        return;
    m_showResultAlert = value;
    emit showResultAlertChanged();
}

QString ServerExportImportManager::defaultExportFileName() const
{
    return QStringLiteral("Kalvane-serveri-") + m_clock->now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".json");
}

QString ServerExportImportManager::exportWarning() const
{
    return L(QStringLiteral("settings.export.contains_passwords"));
}

void ServerExportImportManager::exportServers()
{
    if (!m_servers || m_servers->servers().isEmpty())
        return;
    // The document is a snapshot: later changes to the list do not reach the file unless
    // exportServers runs again.
    m_exportDocument = ServersExportDocument{serversToJson(m_servers->servers(), /*withPasswords=*/true)};
    emit exportDocumentChanged();
    setShowExporter(true);
}

QString ServerExportImportManager::writeExport(const QUrl &fileUrl)
{
    if (!m_exportDocument)
        return L(QStringLiteral("error.export.nothing"));
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString();
    // QSaveFile writes beside the target and replaces it at commit, so a failure before that
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The file holds passwords: only its owner may read it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(m_exportDocument->data) != m_exportDocument->data.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

namespace {

// A stored address may carry no scheme (host:port); one that does must be a web address.
bool acceptableAddress(const QString &text)
{
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const auto m = schemeRe.match(text.trimmed());
    if (!m.hasMatch())
        return true;
    const QString scheme = m.captured(1).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool sameOptional(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent names are equal; an absent name and an empty one are not.
    return a == b;
}

// What a file gave: its records, or why it cannot be imported.
struct DecodedImport
{
    QList<Server> servers;
    std::optional<QString> failure;
};

// Reads and decodes an export file; runs on a worker, as a list of tens of
// thousands takes a good part of a second.
DecodedImport decodeImportFile(const QString &path, const QDateTime &now)
{
    const auto failed = [](QString reason) { return DecodedImport{{}, std::move(reason)}; };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(L(QStringLiteral("settings.import.no_access")));
    // The limit is checked twice: the reported size turns a big file away before reading, and
    // reading one byte past the limit shows a file that grew or did not report its true size.
    if (file.size() > ServerExportImportManager::maxImportBytes)
        return failed(L(QStringLiteral("settings.import.too_large")));
    const QByteArray bytes = file.read(ServerExportImportManager::maxImportBytes + 1);
    if (bytes.size() > ServerExportImportManager::maxImportBytes)
        return failed(L(QStringLiteral("settings.import.too_large")));

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        return failed(L(QStringLiteral("error.import.invalid_json"), {err.errorString(), err.offset}));
    if (!doc.isArray())
        return failed(L(QStringLiteral("error.import.not_a_list")));
    DecodedImport decoded;
    const QJsonArray array = doc.array();
    decoded.servers.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // One bad record refuses the whole file, so an import does not add part of a list. Records
        // are numbered from 1 in the message.
        if (!array[i].isObject())
            return failed(L(QStringLiteral("error.import.not_a_server"), {i + 1}));
        try {
            Server s = Server::fromJson(array[i].toObject(), now);
            for (const auto &addr : {std::optional<QString>(s.url), s.portalURL, s.m3uURL}) {
                if (addr && !acceptableAddress(*addr))
                    throw DecodingError(L(QStringLiteral("error.import.not_web_address"), {i + 1}));
            }
            decoded.servers.append(std::move(s));
        } catch (const DecodingError &e) {
            return failed(e.description());
        }
    }
    return decoded;
}

} // namespace

void ServerExportImportManager::importServers(const QUrl &fileUrl)
{
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString();
    // A plain path parses as a relative URL and goes through; an address with another scheme, such
    // as http, is refused.
    if (!fileUrl.isLocalFile() && !fileUrl.isRelative() && !fileUrl.scheme().isEmpty()) {
        finishImport(Failure{L(QStringLiteral("settings.import.no_access"))});
        return;
    }
    const QDateTime now = m_clock->now();
    QPointer<ServerExportImportManager> guard(this);
    // The lambda object is gone at the end of this statement while the coroutine may still be
    // waiting. What it needs is therefore passed as parameters, which the coroutine keeps, and
    // nothing is captured.
    [](QPointer<ServerExportImportManager> self, QString path, QDateTime now) -> QCoro::Task<void> {
        auto job = [path, now] { return decodeImportFile(path, now); };
        DecodedImport decoded = co_await runInBackground(std::move(job));
        if (!self)
            co_return;
        if (decoded.failure)
            self->finishImport(Failure{*decoded.failure});
        else
            self->addDecoded(std::move(decoded.servers));
    }(guard, path, now);
}

// Splits the records into new and known ones. A record is known when the list held the same
// address text with the same user name before the import; the password plays no part.
void ServerExportImportManager::addDecoded(QList<Server> decoded)
{
    const QList<Server> existing = m_servers ? m_servers->servers() : QList<Server>{};
    QSet<QUuid> usedIds;
    // The user names registered per address: a file of thousands against a
    // list of thousands looks each one up instead of going through the list.
    QHash<QString, QList<std::optional<QString>>> registered;
    for (const Server &s : existing) {
        usedIds.insert(s.id);
        registered[s.url].append(s.username);
    }
    int imported = 0;
    int skipped = 0;
    QList<Server> additions;
    for (Server s : decoded) {
        const auto names = registered.constFind(s.url);
        const bool duplicate = names != registered.cend()
            && std::any_of(names->cbegin(), names->cend(),
                           [&](const std::optional<QString> &name) { return sameOptional(name, s.username); });
        if (duplicate) {
            ++skipped;
            continue;
        }
        // One id per record; the connected flag belongs to this machine's session.
        if (usedIds.contains(s.id))
            s.id = QUuid::createUuid();
        usedIds.insert(s.id);
        s.isConnected = false;
        ++imported;
        additions.append(std::move(s));
    }
    if (m_servers && !additions.isEmpty())
        addAll(std::move(additions));
    // Five records of which two are known give Duplicate{3, 2}. The counts say what was accepted;
    // the checks of the added servers may still be running.
    if (skipped > 0)
        finishImport(Duplicate{imported, skipped});
    else
        finishImport(Success{imported});
}

// Hands the batch over and keeps the progress counters. Imports may overlap: each adds its size to
// the same two counters.
void ServerExportImportManager::addAll(QList<Server> additions)
{
    // All in one go: one save and one batch of secret writes, whatever the count.
    m_pendingAdditions += int(additions.size());
    m_additionsTotal += int(additions.size());
    emit importProgressChanged();
    QPointer<ServerExportImportManager> self(this);
    QPointer<ServerManager> servers(m_servers);
    // The callback reports a running total, so the last one seen is kept to find the difference:
    // totals of 3 and then 5 lower the pending count by 3 and then by 2.
    auto last = std::make_shared<int>(0);
    std::function<void(int, int)> checked = [self, last](int done, int) {
        if (!self)
            return;
        self->m_pendingAdditions -= done - *last;
        *last = done;
        emit self->importProgressChanged();
    };
    [](QPointer<ServerExportImportManager> self, QPointer<ServerManager> servers, QList<Server> list,
       std::function<void(int, int)> checked, std::shared_ptr<int> last) -> QCoro::Task<void> {
        const int count = int(list.size());
        if (servers)
            co_await servers->addServers(std::move(list), std::move(checked));
        if (!self)
            co_return;
        // Takes off what the callback did not report, for instance the whole count when the server
        // manager is gone; with every record reported this subtracts 0.
        self->m_pendingAdditions -= count - *last;
        // Another import may still be under check; the last one to end resets the total and
        // signals the finish.
        if (self->m_pendingAdditions == 0) {
            self->m_additionsTotal = 0;
            emit self->importProgressChanged();
            emit self->additionsFinished();
        }
    }(self, servers, std::move(additions), std::move(checked), last);
    // The additions queued their passwords at once: the keyring takes them
    // far slower than the checks run, and the progress waits for the last.
    if (m_servers)
        m_passwordsTotal = std::max(m_passwordsTotal, m_servers->pendingSecretCount());
    emit importProgressChanged();
}

void ServerExportImportManager::followPasswords()
{
    if (m_passwordsTotal == 0)
        return;
    // With a total of 100 and 40 waiting the total stays 100; when nothing waits any more it drops
    // to 0 and the phase ends.
    const int pending = m_servers->pendingSecretCount();
    // Passwords saved meanwhile (an edit) join the count.
    m_passwordsTotal = pending == 0 ? 0 : std::max(m_passwordsTotal, pending);
    emit importProgressChanged();
}

// Outside an import this is 0, even if the secret store has other passwords waiting.
int ServerExportImportManager::pendingPasswords() const
{
    return m_passwordsTotal > 0 && m_servers ? m_servers->pendingSecretCount() : 0;
}

// With 20 servers of which 5 are unchecked this gives 0.75. The password phase then starts its own
// count, so the value can fall back; 0 also stands for no import at all.
double ServerExportImportManager::importProgress() const
{
    // The checks while they run, then the passwords still to be written.
    if (m_pendingAdditions > 0 && m_additionsTotal > 0)
        return double(m_additionsTotal - m_pendingAdditions) / m_additionsTotal;
    if (const int pending = pendingPasswords(); pending > 0)
        return double(m_passwordsTotal - pending) / m_passwordsTotal;
    return 0;
}

QString ServerExportImportManager::importProgressText() const
{
    // The phases are tested in the same order as in importProgress, so the text and the number
    // describe the same one.
    if (m_pendingAdditions > 0)
        return LanguageManager::shared()->format(QStringLiteral("settings.import.checking"),
                                                 {m_additionsTotal - m_pendingAdditions, m_additionsTotal});
    if (const int pending = pendingPasswords(); pending > 0)
        return LanguageManager::shared()->format(QStringLiteral("settings.import.saving_passwords"),
                                                 {m_passwordsTotal - pending, m_passwordsTotal});
    return {};
}

void ServerExportImportManager::finishImport(ImportResult result)
{
    QPointer<ServerExportImportManager> self(this);
    // Posted to the event loop, so the result arrives after the call that reported it has
    // returned. It is stored before the alert is shown, so the alert finds its text.
    QTimer::singleShot(0, this, [self, result] {
        if (!self)
            return;
        self->m_importResult = result;
        emit self->importResultChanged();
        self->setShowResultAlert(true);
    });
}

QString ServerExportImportManager::messageFor(const std::optional<ImportResult> &result)
{
    if (!result)
        return {};
    if (auto s = std::get_if<Success>(&*result))
        return LanguageManager::shared()->formatCount(QStringLiteral("settings.import.success"), s->imported);
    if (auto d = std::get_if<Duplicate>(&*result))
        return LanguageManager::shared()->format(QStringLiteral("settings.import.duplicates"), {d->imported, d->skipped});
    // The two tests above leave only Failure; a further result type needs its own branch before
    // this line, or std::get throws.
    return LanguageManager::shared()->format(QStringLiteral("settings.import.error"), {std::get<Failure>(*result).reason});
}

QString ServerExportImportManager::resultMessage() const
{
    return messageFor(m_importResult);
}

} // namespace kalvane
