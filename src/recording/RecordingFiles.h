#pragma once

#include "recording/TsLanguages.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace kalvane {

// The recordings folder and the names of the files in it.
class RecordingFiles
{
public:
    // folder: empty for the user's Movies folder + "IPTV Recordings".
    explicit RecordingFiles(QString folder = {});

    static QString defaultFolder();
    static QString folderName() { return QStringLiteral("IPTV Recordings"); }

    // The folder's path; does not create it.
    QString folder() const { return m_folder; }
    // The folder's path, created (with missing parents) when absent.
    QString ensureFolder() const;

    // The safe base of a file name made from outside text: "/", "\", ":",
    // NUL and control characters become "-", quotes go, blanks become "_",
    // no leading "." or "-", at most 50 characters (never splitting one).
    static QString safeBase(const QString &text);
    // "<base>_<yyyy-MM-dd_HH-mm-ss>.ts" of the local time `at`.
    static QString fileName(const QString &base, const QDateTime &at,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());

    // Creates the output file exclusively in the folder: the name as given,
    // else with "-2", "-3", … before ".ts". Returns the path, or nothing
    // with `error` set when the folder or the file cannot be made.
    std::optional<QString> createOutputFile(const QString &fileName, QString *error = nullptr) const;

    // The output path as it goes into the stream-output chain: "\", "'" and
    // '"' get a backslash in front.
    static QString escapeForChain(const QString &path);
    // libVLC's media options of a recording into `path`, in order. Each
    // language is set on its stream before the TS writer, which would
    // otherwise drop the codes it does not know.
    static QStringList recorderOptions(const QString &path, const QList<TsStreamLanguage> &languages = {});

    // Seconds as "mm:ss" below one hour, else "h:mm:ss".
    static QString formatDuration(double seconds);

private:
    QString m_folder;
};

} // namespace kalvane
