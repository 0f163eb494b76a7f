// Playlists: the text and the UTF-8 paths, and the playlist sniffing.
#include "FuzzSupport.h"
#include "providers/m3u/M3UParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApp();
    const QByteArray bytes = fuzzBytes(data, size);
    kalvane::M3UParser parser;
    (void)kalvane::M3UParser::looksLikePlaylist(bytes);
    if (kalvane::M3UParser::isValidUtf8(bytes)) {
        (void)parser.parseUtf8(bytes);
        (void)parser.parseContent(QString::fromUtf8(bytes));
    }
    return 0;
}
