#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

namespace kalvane {

// Shows files in the desktop's file manager and opens files and folders with
// their default applications.
class FileRevealer : public QObject
{
    Q_OBJECT
public:
    // Opens a URL with the desktop's default handler (QDesktopServices by
    // default; tests pass their own).
    using Opener = std::function<bool(const QUrl &)>;

    explicit FileRevealer(Opener opener = {}, QObject *parent = nullptr);

    // org.freedesktop.FileManager1.ShowItems with the file selected; when no
    // file manager answers on the session bus, the file's folder is opened.
    // A missing file is not shown (its folder is).
    Q_INVOKABLE void showItem(const QString &path);
    Q_INVOKABLE void openFolder(const QString &path);
    Q_INVOKABLE void openFile(const QString &path);

signals:
    // After each showItem: whether the file manager took the request.
    void shown(const QString &path, bool byFileManager);

private:
    Opener m_opener;
};

} // namespace kalvane
