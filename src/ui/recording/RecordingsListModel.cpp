/*
 * Lists the recordings of one folder and opens, shows or deletes them by row. load() reads the
 * folder into a fresh list and swaps it in under a model reset; nothing else fills the list, so it
 * stays empty until the first load() and does not follow a later folder change by itself. Rows are
 * positions in that last listing, and remove() reloads, so a row number taken before it may name
 * another file afterwards.
 */
#include "ui/recording/RecordingsListModel.h"

#include "app/Clock.h"
#include "ui/app/AppServices.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace kalvane {

RecordingsListModel::RecordingsListModel(QObject *parent) : QAbstractListModel(parent)
{
    if (AppServices *root = AppServices::instance()) {
        // Listing needs no folder: a missing one lists as empty.
        m_folder = root->recordingFiles() ? root->recordingFiles()->folder() : QString();
        m_revealer = root->fileRevealer();
        m_clock = root->clock();
    }
    if (!m_clock)
        m_clock = Clock::system();
}

RecordingsListModel::RecordingsListModel(QString folder, FileRevealer *revealer, Clock *clock, QObject *parent)
    : QAbstractListModel(parent), m_folder(std::move(folder)), m_revealer(revealer),
      m_clock(clock ? clock : Clock::system())
{
}

void RecordingsListModel::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

int RecordingsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant RecordingsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return {};
    const RecordingFile &f = m_files.at(index.row());
    switch (role) {
    case NameRole: return f.name;
    case DateRole: return f.date;
    case DateTextRole: return QLocale().toString(f.date.toLocalTime().date(), QLocale::ShortFormat);
    case SizeTextRole: return f.size;
    case BytesRole: return f.bytes;
    case PathRole: return f.path;
    default: return {};
    }
}

QHash<int, QByteArray> RecordingsListModel::roleNames() const
{
    return {{NameRole, "name"}, {DateRole, "date"}, {DateTextRole, "dateText"},
            {SizeTextRole, "sizeText"}, {BytesRole, "bytes"}, {PathRole, "path"}};
}

// Decimal units with one decimal place: 1500000 bytes read as 1.5 MB in an English locale.
QString RecordingsListModel::formatSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

void RecordingsListModel::load()
{
    QList<RecordingFile> files;
    const QDir dir(m_folder);
    if (!m_folder.isEmpty() && dir.exists()) {
        static const QStringList extensions = {QStringLiteral("ts"), QStringLiteral("mp4"), QStringLiteral("mkv")};
        const QDateTime now = m_clock->now();
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
            // The suffix is what follows the last dot, so News.part1.ts counts as ts, while
            // News.TS is passed over.
            if (info.isHidden() || !extensions.contains(info.suffix(), Qt::CaseSensitive))
                continue;
            RecordingFile f;
            f.path = info.absoluteFilePath();
            // Drops only the last suffix: News.part1.ts is shown as News.part1.
            f.name = info.completeBaseName();
            const QDateTime modified = info.lastModified();
            // Without a usable modification time the file counts as changed now and sorts near the
            // top.
            f.date = modified.isValid() ? modified : now;
            f.bytes = std::max<qint64>(0, info.size());
            f.size = formatSize(f.bytes);
            files.append(f);
        }
    }
    // Files with equal dates keep the order of the directory listing.
    std::stable_sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.date > b.date; });
    // The reset brackets the swap, so views drop their old rows and read the new list.
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
    emit countChanged();
}

void RecordingsListModel::play(int row)
{
    if (row >= 0 && row < m_files.size() && m_revealer)
        m_revealer->openFile(m_files.at(row).path);
}

void RecordingsListModel::reveal(int row)
{
    if (row >= 0 && row < m_files.size() && m_revealer)
        m_revealer->showItem(m_files.at(row).path);
}

bool RecordingsListModel::remove(int row)
{
    bool removed = false;
    if (row >= 0 && row < m_files.size()) {
        const QFileInfo info(m_files.at(row).path);
        // Never a folder (or what a link points to), whatever its name.
        if (info.isFile() || info.isSymLink())
            removed = QFile::remove(info.absoluteFilePath()); // a link: removes the link only
    }
    // Reloads even after a failure or a bad row, so a file deleted elsewhere disappears from the
    // list too.
    load();
    return removed;
}

void RecordingsListModel::openFolder()
{
    if (m_revealer && !m_folder.isEmpty()) {
        // Creates the folder first, since it may not exist before the first recording.
        QDir().mkpath(m_folder);
        m_revealer->openFolder(m_folder);
    }
}

} // namespace kalvane
