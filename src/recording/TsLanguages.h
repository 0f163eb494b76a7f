#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kalvane {

// The language of one elementary stream of an MPEG-TS, as its programme map
// declares it.
struct TsStreamLanguage
{
    int pid = 0;
    QString language; // ISO 639-2 code as written ("deu", "eng", …)

    bool operator==(const TsStreamLanguage &) const = default;
};

// Reads the programme association and map tables from the start of a
// transport stream. `complete` is set once every listed programme map has
// been read; until then the result holds what was found so far.
QList<TsStreamLanguage> readTsLanguages(const QByteArray &bytes, bool *complete = nullptr);

// libVLC's TS writer only knows the two-letter codes and the bibliographic
// ISO 639-2 ones (with its own older ones for Croatian and Serbian): the code
// it understands for `code` (a code or a language tag such as "pt-BR"),
// which is `code` itself for most languages.
QString tsWriterLanguageCode(const QString &code);

} // namespace kalvane
