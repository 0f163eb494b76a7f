#pragma once

#include <QByteArrayView>
#include <QString>

namespace kalvane {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// UTF-8 to text, keeping a leading U+FEFF (QString::fromUtf8 drops it,
// which is right for a whole file but not for a piece of one).
QString utf8ToString(QByteArrayView bytes);

} // namespace kalvane
