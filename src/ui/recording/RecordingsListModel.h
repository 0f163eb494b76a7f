#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class Clock;
class FileRevealer;

// The recording files of the recordings folder, newest first: regular files
// ending in "ts", "mp4" or "mkv" (exactly, in lower case), hidden ones left out.
class RecordingsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, DateRole, DateTextRole, SizeTextRole, BytesRole, PathRole };

    struct RecordingFile
    {
        QString path;
        QString name;
        QDateTime date;
        qint64 bytes = 0;
        QString size;
    };

    // Without arguments: the app's recordings folder and revealer.
    explicit RecordingsListModel(QObject *parent = nullptr);
    RecordingsListModel(QString folder, FileRevealer *revealer, Clock *clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    bool isEmpty() const { return m_files.isEmpty(); }
    int count() const { return int(m_files.size()); }
    QList<RecordingFile> files() const { return m_files; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void reveal(int row);
    // Removes the file (regular files only) and lists the folder again.
    Q_INVOKABLE bool remove(int row);
    Q_INVOKABLE void openFolder();

    static QString formatSize(qint64 bytes);

signals:
    void folderChanged();
    void countChanged();

private:
    QString m_folder;
    QPointer<FileRevealer> m_revealer;
    Clock *m_clock = nullptr;
    QList<RecordingFile> m_files;
};

} // namespace kalvane
