#pragma once

#include "model/Error.h"
#include "app/LanguageManager.h"

namespace kalvane {

class M3UError : public Error
{
public:
    enum class Kind { invalidEncoding, invalidFormat, fileNotFound, notAPlaylist };

    explicit M3UError(Kind kind) : Error(textOf(kind)), m_kind(kind) {}
    static M3UError invalidEncoding() { return M3UError(Kind::invalidEncoding); }
    static M3UError invalidFormat() { return M3UError(Kind::invalidFormat); }
    static M3UError fileNotFound() { return M3UError(Kind::fileNotFound); }
    // An answer with no "#EXTM3U" header and no "#EXTINF" entry: an error
    // page or some other file, not a playlist with no channels.
    static M3UError notAPlaylist() { return M3UError(Kind::notAPlaylist); }

    Kind kind() const noexcept { return m_kind; }
    friend bool operator==(const M3UError &a, const M3UError &b) { return a.m_kind == b.m_kind; }

    static QString textOf(Kind kind)
    {
        switch (kind) {
        case Kind::invalidEncoding: return L(QStringLiteral("error.m3u.invalid_encoding"));
        case Kind::invalidFormat: return L(QStringLiteral("error.m3u.invalid_format"));
        case Kind::fileNotFound: return L(QStringLiteral("error.m3u.file_not_found"));
        case Kind::notAPlaylist: return L(QStringLiteral("error.m3u.not_a_playlist"));
        }
        return {};
    }

private:
    Kind m_kind;
};

} // namespace kalvane
