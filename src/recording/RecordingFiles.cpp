/*
 * Picks the folder for recordings, turns outside text into file names, reserves the output file on
 * disk and builds the libVLC options that write a stream into it. A name goes through safeBase,
 * then fileName, then createOutputFile, and recorderOptions takes a finished path. The folder path
 * is the one piece of state and is set at construction; the folder itself is made by ensureFolder,
 * which createOutputFile calls on each attempt.
 */
#include "recording/RecordingFiles.h"

#include "playback/MovieProgress.h"
#include "app/LanguageManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace kalvane {

RecordingFiles::RecordingFiles(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : QDir::cleanPath(folder))
{
}

QString RecordingFiles::defaultFolder()
{
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = QDir::homePath() + QStringLiteral("/Movies");
    return QDir(movies).filePath(folderName());
}

QString RecordingFiles::ensureFolder() const
{
    // The outcome is not reported here; createOutputFile tests for the folder afterwards.
    QDir().mkpath(m_folder);
    return m_folder;
}

QString RecordingFiles::safeBase(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Replacing rather than dropping keeps words apart: "News: 9/10" becomes "News-_9-10".
        if (u == '/' || u == '\\' || u == ':' || u < 0x20 || u == 0x7f
            || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QLatin1Char('-');
        else if (u == '\'' || u == '"')
            continue;
        else if (u == ' ')
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Runs after the replacement above, so that "../x" has already become "..-x" and ends up as
    // "x". Text made only of dots and separators leaves an empty base.
    qsizetype lead = 0;
    while (lead < out.size() && (out[lead] == QLatin1Char('.') || out[lead] == QLatin1Char('-')))
        ++lead;
    out.remove(0, lead);
    // At most 50 characters as a reader counts them: whole grapheme clusters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, out);
    int count = 0;
    // Starts at the full length, so text with fewer than 50 clusters is returned whole.
    qsizetype cut = out.size();
    while (finder.toNextBoundary() != -1) {
        if (++count == 50) {
            cut = finder.position();
            break;
        }
    }
    return out.left(cut);
}

QString RecordingFiles::fileName(const QString &base, const QDateTime &at, const QTimeZone &zone)
{
    return base + QLatin1Char('_') + at.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".ts");
}

std::optional<QString> RecordingFiles::createOutputFile(const QString &fileName, QString *error) const
{
    const QString folder = ensureFolder();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        if (error)
            *error = L(QStringLiteral("error.recording.no_folder"), {folder});
        return std::nullopt;
    }
    QString stem = fileName;
    QString ext;
    if (stem.endsWith(QStringLiteral(".ts"))) {
        stem.chop(3);
        ext = QStringLiteral(".ts");
    }
    const QString canonicalFolder = folderInfo.canonicalFilePath();
    // Tries "x.ts", then "x-2.ts", and so on up to "x-999.ts".
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem + ext : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(ext);
        // Canonical paths have their symbolic links resolved, so both sides compare as real
        // directories. A name such as "../x.ts" has the folder's parent as its directory and is
        // refused.
        const QString path = QDir(folder).filePath(name);
        // The name must not lead out of the folder.
        if (QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() != canonicalFolder) {
            if (error)
                *error = L(QStringLiteral("error.recording.unsafe_name"));
            return std::nullopt;
        }
        QFile file(path);
        // NewOnly makes the open fail when the file exists, so two recordings with the same name
        // cannot get the same file. The empty file stays behind to hold the name for the recorder.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return path;
        }
        // No file of that name exists, so the open failed for another reason than a clash, and
        // trying higher numbers would not help.
        if (!QFileInfo::exists(path)) {
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
    }
    if (error)
        *error = L(QStringLiteral("error.recording.too_many"));
    return std::nullopt;
}

QString RecordingFiles::escapeForChain(const QString &path)
{
    QString out;
    out.reserve(path.size() + 8);
    for (QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QStringList RecordingFiles::recorderOptions(const QString &path, const QList<TsStreamLanguage> &languages)
{
    // Each language adds one "setlang{…}:" stage in front of "std"; with no languages the chain
    // begins at "std" directly.
    QString chain;
    for (const TsStreamLanguage &l : languages)
        chain += QStringLiteral("setlang{id=%1,lang=%2}:").arg(l.pid).arg(tsWriterLanguageCode(l.language));
    return {
        QStringLiteral(":network-caching=2000"),
        QStringLiteral(":live-caching=2000"),
        QStringLiteral(":clock-jitter=0"),
        QStringLiteral(":clock-synchro=0"),
        QStringLiteral(":sout=#") + chain + QStringLiteral("std{access=file,mux=ts,dst='") + escapeForChain(path)
            + QStringLiteral("'}"),
        QStringLiteral(":sout-keep"),
    };
}

QString RecordingFiles::formatDuration(double seconds)
{
    return formatProgressTime(seconds);
}

} // namespace kalvane
