#include "ui/app/Icons.h"

namespace kalvane {

QString Icons::fileFor(const QString &symbol)
{
    // symbol name -> file under icons/ (without extension)
    static const QHash<QString, QString> table = {
        {"tv.and.mediabox.fill", "tv"},
        {"tv", "tv"},
        {"gearshape", "gear"},
        {"gearshape.fill", "gear"},
        {"plus", "plus"},
        {"plus.circle.fill", "plus"},
        {"play.fill", "play"},
        {"server.rack", "server"},
        {"questionmark.circle", "question"},
    };
    return table.value(symbol, QStringLiteral("question"));
}

QUrl Icons::url(const QString &symbol) const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/icons/%1.svg").arg(fileFor(symbol)));
}

} // namespace kalvane
