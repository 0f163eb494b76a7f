// Playlists past any real size, and a playlist that is one endless line.
#include "hostile/HostileRows.h"
#include "hostile/HostileSupport.h"

#include "common/ServerThread.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kalvane;
using namespace kalvane::bench;
using namespace kalvane::bench::hostile;
using kalvane::test::FixtureServer;
using kalvane::test::RecordedRequest;
using kalvane::test::Reply;

namespace {

// Feeds playlists to the source loader, over HTTP through download() or as a file on disk, and
// expects refused() to see them turned down. Bodies come from functions that return the piece at a
// given offset, with the header in the piece at offset 0. The server lives in the same process as
// the loader, so a body held whole would count towards the peak being measured; making it in
// pieces avoids that. The reply or file differs from row to row, while the verdict is the same for
// all: no channels and an error message.
const QByteArray kEntry = "#EXTINF:-1 tvg-id=\"hrt1.hr\" tvg-logo=\"http://logos.example/hrt1.png\" "
                          "group-title=\"Hrvatska\",HRT 1 HD\nhttp://streams.example/live/u/p/1001.ts\n";

// "#EXTM3U" then entries again and again.
QByteArray entries(qint64 offset)
{
    // An entry is 141 bytes, so a piece holds 288,768 bytes, and 8 more at the start for the
    // header. Pieces end on an entry boundary, so the text stays well formed however many follow.
    QByteArray piece = offset == 0 ? QByteArray("#EXTM3U\n") : QByteArray();
    return piece + kEntry.repeated(2048);
}

// "#EXTM3U " then one line that does not end.
QByteArray oneLine(qint64 offset)
{
    // The header ends in a blank, not a line break, so what follows belongs to the header's own
    // line and no entry ever begins.
    QByteArray piece = offset == 0 ? QByteArray("#EXTM3U ") : QByteArray();
    return piece + QByteArray(256 * 1024, 'x');
}

// Loads `type`; the load must end with an error and no channels.
Outcome refused(const SourceType &type)
{
    // The 25 s allowed here stay under the tightest row bound of 30 s, so a load that hangs is
    // reported with its counts before the driver has to kill the child.
    SourceLoad load;
    const bool ended = load.load(type, 25000);
    const QString summary = load.summary();
    if (!ended)
        return {false, QStringLiteral("load still running: ") + summary};
    return {load.sources().channels().isEmpty() && !load.sources().loadError().isEmpty(), summary};
}

// Serves the playlist at /get.php and loads it from there. The reply is built anew for each
// request, so a repeated request starts again at offset 0. The server is declared here and
// outlives the whole load inside refused().
Outcome download(const std::function<Reply()> &playlist)
{
    ServerThread server;
    server.configure([playlist](FixtureServer &s) {
        s.route(QStringLiteral("/get.php"), [playlist](const RecordedRequest &) { return playlist(); });
    });
    return refused(SourceType::m3u(server.baseUrl() + QStringLiteral("/get.php?username=u&password=p&type=m3u")));
}

// The announced length is 1024 MiB against a bound of 400 MiB, so a loader that kept the body in
// memory would fail the row even if it refused the list in the end.
const AddRow bigDownload{{QStringLiteral("m3u-1gb-download"), QStringLiteral("M3U download of 1 GB (announced)"), 30,
                          400, [] {
                              return download([] {
                                  Reply r;
                                  r.contentType = "audio/x-mpegurl";
                                  r.produce = entries;
                                  r.producedLength = qint64(1) << 30;
                                  return r;
                              });
                          }}};

const AddRow endlessDownload{{QStringLiteral("m3u-endless-download"), QStringLiteral("M3U download that never ends"),
                              30, 700, [] {
                                  return download([] {
                                      Reply r;
                                      r.contentType = "audio/x-mpegurl";
                                      // No length is set, so the reply announces no end and the
                                      // load has to stop by a limit of its own.
                                      r.produce = entries;
                                      return r;
                                  });
                              }}};

// One line of 200 MB (under the size cap): skipped, and then no playlist is left.
const AddRow longLineDownload{{QStringLiteral("m3u-line-download"), QStringLiteral("M3U download of one 200 MB line"),
                               30, 700, [] {
                                   return download([] {
                                       Reply r;
                                       r.contentType = "audio/x-mpegurl";
                                       r.produce = oneLine;
                                       // 200 MiB is 800 pieces of 256 KiB, without a single line
                                       // break among them.
                                       r.producedLength = qint64(200) << 20;
                                       return r;
                                   });
                               }}};

// A file of the given size made of `piece`s (written, not sparse, so that it is read as a real one would be).
QString writeFile(const QTemporaryDir &dir, qint64 size, QByteArray (*piece)(qint64))
{
    // Gives the path, or an empty string when the file can't be opened or a write falls short.
    // Closing on return flushes the file before the caller loads it.
    const QString path = dir.filePath(QStringLiteral("list.m3u"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (qint64 at = 0; at < size;) {
        QByteArray p = piece(at);
        // The last piece is cut so that the file has exactly the size asked for. For the 200 MiB
        // line the 8 header bytes shift everything, so the 800th piece shrinks from 262,144 to
        // 262,136 bytes.
        p.truncate(qsizetype(std::min<qint64>(p.size(), size - at)));
        if (file.write(p) != p.size())
            return {};
        at += p.size();
    }
    return path;
}

const AddRow bigFile{{QStringLiteral("m3u-1gb-file"), QStringLiteral("M3U file of 1 GB"), 30, 300, [] {
                          QTemporaryDir dir;
                          const QString path = dir.filePath(QStringLiteral("list.m3u"));
                          QFile file(path);
                          // Its size is what is refused: a sparse file is enough.
                          if (!file.open(QIODevice::WriteOnly) || !file.write(entries(0)) || !file.resize(qint64(1) << 30))
                              return Outcome{false, QStringLiteral("could not make the file")};
                          // Closed before the load, so that the entries and the new size are on
                          // disk. The file begins with proper entries, so a loader that read it
                          // instead of refusing it would find channels and fail the row.
                          file.close();
                          return refused(SourceType::m3uFile(path));
                      }}};

const AddRow longLineFile{{QStringLiteral("m3u-line-file"), QStringLiteral("M3U file of one 200 MB line"), 60, 300, [] {
                               // The directory is removed when this goes out of scope, which is
                               // after the load has ended.
                               QTemporaryDir dir;
                               const QString path = writeFile(dir, qint64(200) << 20, oneLine);
                               if (path.isEmpty())
                                   return Outcome{false, QStringLiteral("could not write the file")};
                               return refused(SourceType::m3uFile(path));
                           }}};

} // namespace

namespace {

// 250 MB of the shortest entries, under the size cap: about ten million channels.
const AddRow tinyEntries{{QStringLiteral("m3u-tiny-entries"), QStringLiteral("M3U download of 10 million tiny entries"),
                          30, 1500, [] {
                              return download([] {
                                  Reply r;
                                  r.contentType = "audio/x-mpegurl";
                                  r.produce = [](qint64 offset) {
                                      QByteArray piece = offset == 0 ? QByteArray("#EXTM3U\n") : QByteArray();
                                      // An entry is 24 bytes, so 250 MiB hold 262,144,000 / 24, or
                                      // about 10.9 million of them. Each is well formed, so it is
                                      // their number that has to bring the refusal.
                                      return piece + QByteArray("#EXTINF:-1,a\nhttp://a/1\n").repeated(4096);
                                  };
                                  r.producedLength = qint64(250) << 20;
                                  return r;
                              });
                          }}};

} // namespace
