#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kalvane {

// Where the members of a JSON array lie in its text, found without decoding
// them: so a list far longer than anything we read costs a pass over its
// bytes, not a parse of every member.
struct StoredListScan
{
    // The text is one array with balanced brackets and strings, and nothing
    // but blanks after it.
    bool isArray = false;
    qsizetype count = 0;
    // The text of the first `keep` members, from the opening bracket up to
    // the end of the last of them; append "]" to read it as an array.
    qsizetype headEnd = 0;
    // The raw text of the members after those, commas between them kept;
    // empty when there are none.
    qsizetype restBegin = 0;
    qsizetype restEnd = 0;
};

StoredListScan scanStoredList(const QByteArray &text, qsizetype keep);

} // namespace kalvane
