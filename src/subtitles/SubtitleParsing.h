#pragma once

#include "subtitles/SubtitleTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kalvane::subtitles {

struct DecodedText
{
    QString text;
    SubtitleEncoding encoding = SubtitleEncoding::utf8;
};

// The fixed list of encodings, in the order they are tried.
const QList<SubtitleEncoding> &supportedEncodings();

// Strict decode with one encoding; nothing when a byte is invalid for it or
// no converter exists.
std::optional<QString> decodeWith(SubtitleEncoding encoding, const QByteArray &bytes);

// Byte-order marks first (UTF-32 before UTF-16, whose mark is a prefix of
// UTF-32 LE's), then the list, each decoding accepted when it holds a line
// feed or more than ten user-perceived characters; then UTF-8 once more,
// then UTF-8 with replacement characters. Nothing when all of that fails.
std::optional<DecodedText> decodeSubtitleData(const QByteArray &bytes);

// Number of user-perceived characters (grapheme clusters).
int graphemeCount(const QString &text);

// Line ends, byte-order mark, blank-line runs, markup tags, arrow forms and
// the fraction separator of timing lines. With `keepStyle`, italic, bold and
// underline (SubRip tags and ASS override codes) stay as marks of their own
// and other ASS override blocks go too.
QString normalize(QString text, bool keepStyle = false);

// A cue text from normalize(…, true) without its style marks.
QString plainCueText(const QString &marked);
// The same as rich text: everything escaped, the marks as <i>, <b>, <u>
// (always well nested), line ends as <br>.
QString styledCueText(const QString &marked);

// "hh:mm:ss,fff" (also "." and fewer or more fraction digits) in seconds.
std::optional<double> parseTimecode(const QString &text);

// SubRip / WebVTT cue blocks, sorted by start time.
QList<SubtitleEntry> parseSRT(const QString &text);

// Fallback: every timing line in the text, in text order.
QList<SubtitleEntry> parseWithRegex(const QString &text);

// Language of a loaded file from markers in its name: (display name, code).
QPair<QString, QString> detectLanguage(const QString &fileName);
// Language code of a file offered by a folder scan.
QString detectLanguageCode(const QString &fileName);

// The name of a language code in the current locale; nothing when the
// locale has no name for it.
std::optional<QString> languageDisplayName(const QString &code);

} // namespace kalvane::subtitles
