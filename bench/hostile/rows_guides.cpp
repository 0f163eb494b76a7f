// A guide whose tags carry thousands of attributes each.
#include "hostile/HostileRows.h"
#include "hostile/HostileSupport.h"

#include "providers/xmltv/XMLTVParser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace kalvane;
using namespace kalvane::bench::hostile;

namespace {

// A guide of about `bytes`, its programmes carrying `attributes` extra attributes each.
bool writeGuide(const QString &path, qint64 bytes, int attributes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray extra;
    for (int i = 0; i < attributes; ++i)
        extra += " x-" + QByteArray::number(i) + "=\"v\"";
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n");
    for (qint64 n = 0; file.size() < bytes; ++n) {
        const QByteArray h = QByteArray::number(10 + n % 14);
        QByteArray p = "<programme start=\"20260301" + h + "0000 +0000\" stop=\"20260301" + h
                     + "3000 +0000\" channel=\"c" + QByteArray::number(n / 14) + "\"" + extra + "><title>Emisija "
                     + QByteArray::number(n) + "</title><desc>" + QByteArray(200, 'd') + "</desc></programme>\n";
        file.write(p);
    }
    file.write("</tv>\n");
    return true;
}

// Seconds to read the guide at `path` as the guide service does, on every core; -1 when unusable.
double readSeconds(const QString &path)
{
    XMLTVParser parser;
    parser.setThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    QElapsedTimer clock;
    clock.start();
    const XMLTVParseResult result = parser.parseFile(path);
    return result.usable() && result.programmeCount() > 0 ? clock.elapsed() / 1000.0 : -1;
}

const AddRow manyAttributes{{QStringLiteral("xmltv-attributes"),
                             QStringLiteral("150 MB guide, 2,000 attributes per programme tag, against a plain one"),
                             60, 1500, [] {
                                 QTemporaryDir dir;
                                 const QString plain = dir.filePath(QStringLiteral("plain.xml"));
                                 const QString crowded = dir.filePath(QStringLiteral("crowded.xml"));
                                 if (!writeGuide(plain, qint64(150) << 20, 0)
                                     || !writeGuide(crowded, qint64(150) << 20, 2000))
                                     return Outcome{false, QStringLiteral("could not write the guides")};
                                 const double a = readSeconds(plain);
                                 const double b = readSeconds(crowded);
                                 // A guide of such tags costs no more than a plain one of its size.
                                 const bool ok = a >= 0 && b >= 0 && b <= 3 * a + 1;
                                 return Outcome{ok, QStringLiteral("plain %1 s, crowded %2 s").arg(a).arg(b)};
                             }}};

} // namespace
