#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QList>
#include <QUrl>
#include <optional>
#include <variant>

namespace kalvane {

class Clock;
class ServerManager;
struct Server;

// The bytes of a server export file.
struct ServersExportDocument
{
    QByteArray data;
};

// Export of the server list to a JSON file and import from one.
class ServerExportImportManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showExporter READ showExporter WRITE setShowExporter NOTIFY showExporterChanged)
    Q_PROPERTY(bool showImporter READ showImporter WRITE setShowImporter NOTIFY showImporterChanged)
    Q_PROPERTY(bool showResultAlert READ showResultAlert WRITE setShowResultAlert NOTIFY showResultAlertChanged)
    Q_PROPERTY(QString resultMessage READ resultMessage NOTIFY importResultChanged)
    Q_PROPERTY(bool hasExportDocument READ hasExportDocument NOTIFY exportDocumentChanged)
    Q_PROPERTY(QString defaultExportFileName READ defaultExportFileName NOTIFY exportDocumentChanged)
    // Shown beside the save dialog: the file holds the passwords in clear.
    Q_PROPERTY(QString exportWarning READ exportWarning CONSTANT)
    // The servers of the last import still being checked, or their
    // passwords still being written to the secret store.
    Q_PROPERTY(bool checkingImport READ checkingImport NOTIFY importProgressChanged)
    Q_PROPERTY(double importProgress READ importProgress NOTIFY importProgressChanged)
    Q_PROPERTY(QString importProgressText READ importProgressText NOTIFY importProgressChanged)
public:
    struct Success { int imported = 0; };
    struct Duplicate { int imported = 0; int skipped = 0; };
    struct Failure { QString reason; };
    using ImportResult = std::variant<Success, Duplicate, Failure>;

    // Bigger files are refused unread.
    static constexpr qint64 maxImportBytes = 4 * 1024 * 1024;

    ServerExportImportManager(ServerManager *servers, Clock *clock, QObject *parent = nullptr);

    bool showExporter() const { return m_showExporter; }
    void setShowExporter(bool value);
    bool showImporter() const { return m_showImporter; }
    void setShowImporter(bool value);
    bool showResultAlert() const { return m_showResultAlert; }
    void setShowResultAlert(bool value);
    const std::optional<ServersExportDocument> &exportDocument() const { return m_exportDocument; }
    bool hasExportDocument() const { return m_exportDocument.has_value(); }
    const std::optional<ImportResult> &importResult() const { return m_importResult; }
    QString resultMessage() const;
    QString defaultExportFileName() const;
    QString exportWarning() const;
    // Additions handed to the server list that have not finished yet.
    int pendingAdditions() const { return m_pendingAdditions; }
    // Passwords of the last import not yet in the secret store.
    int pendingPasswords() const;
    bool checkingImport() const { return m_pendingAdditions > 0 || pendingPasswords() > 0; }
    double importProgress() const;
    QString importProgressText() const;

    Q_INVOKABLE void exportServers();
    // Writes the prepared document atomically, readable by the user only.
    // Returns an empty text, or why it failed.
    Q_INVOKABLE QString writeExport(const QUrl &fileUrl);
    Q_INVOKABLE void importServers(const QUrl &fileUrl);

    static QString messageFor(const std::optional<ImportResult> &result);

signals:
    void showExporterChanged();
    void showImporterChanged();
    void showResultAlertChanged();
    void exportDocumentChanged();
    void importResultChanged();
    void additionsFinished();
    void importProgressChanged();

private:
    void finishImport(ImportResult result);
    // The records of a file read without fault: duplicates are skipped, the rest added.
    void addDecoded(QList<Server> decoded);
    void addAll(QList<Server> additions);
    void followPasswords();

    ServerManager *m_servers;
    Clock *m_clock;
    bool m_showExporter = false;
    bool m_showImporter = false;
    bool m_showResultAlert = false;
    std::optional<ServersExportDocument> m_exportDocument;
    std::optional<ImportResult> m_importResult;
    int m_pendingAdditions = 0;
    int m_additionsTotal = 0;
    // The most passwords waiting at once since the import queued its own;
    // 0 once the last is written.
    int m_passwordsTotal = 0;
};

} // namespace kalvane
