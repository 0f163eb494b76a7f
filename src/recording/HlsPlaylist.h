#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace kalvane {

// What a recording needs of an HLS playlist to learn the languages of its
// audio: the way to the first segment, and the languages the playlist
// itself declares.
struct HlsPlaylist
{
    bool isHls = false;      // the text is an HLS playlist (not a plain M3U)
    bool isMaster = false;   // it lists variants rather than segments
    QUrl firstVariant;       // master: the first variant's playlist
    QStringList audioLanguages; // master: LANGUAGE of that variant's audio renditions
    QUrl firstSegment;       // media playlist: its first segment
};

// Whether `head` (the first bytes of a reply) starts an M3U playlist.
bool startsM3u(const QByteArray &head);

// Reads a master or media playlist; relative addresses are resolved against
// `base` (the address the playlist came from, after redirects). Only http
// and https addresses are kept.
HlsPlaylist parseHlsPlaylist(const QByteArray &text, const QUrl &base);

} // namespace kalvane
