#pragma once

#include <QByteArray>
#include <QString>

namespace kalvane {

// What one availability probe of a server found, so that the screens can say
// why a server is not available instead of only that it is not.
struct ProbeResult
{
    enum class Kind {
        available,
        refused,            // the panel answered that the login is wrong
        notXtream,          // an answer, but no Xtream account answer (a web page, junk)
        notPlaylist,        // an answer or a file, but no playlist
        httpError,          // an HTTP status other than 200
        noAnswer,           // no connection, no reply, or no reply in time
        missingCredentials, // nothing asked: the login is incomplete
        passwordNotKept,    // nothing asked: the secret store could not give the saved password back
        invalidAddress,     // nothing asked: the address is no http(s) address
        unreadableFile,     // a picked playlist file that is gone or cannot be read
    };

    Kind kind = Kind::noAnswer;
    int httpStatus = 0;

    bool ok() const { return kind == Kind::available; }
    // A short name of the kind ("refused", "noAnswer", …) for the screens.
    QString code() const;
    // String-table keys: a full sentence, and the short form a card shows.
    QString messageKey() const;
    QString shortKey() const;
    // The localized sentence and short form, with the status filled in.
    QString message() const;
    QString shortMessage() const;

    friend bool operator==(const ProbeResult &a, const ProbeResult &b)
    {
        return a.kind == b.kind && a.httpStatus == b.httpStatus;
    }
};

// Reads the answer of an Xtream panel's player API: "auth" 0 anywhere in it
// is a refusal (panels answer a wrong login with HTTP 200), an account answer
// is available, anything else is not an Xtream server.
ProbeResult::Kind classifyXtreamAnswer(const QByteArray &body);

} // namespace kalvane
