/*
 * Turns a PIN into a salted PBKDF2 record and checks an entered PIN against whatever item is
 * stored. Making and checking share one derivation, so a check must reuse the salt and iteration
 * count carried by the record itself. A single parser decides whether bytes count as a record.
 * Checking tries that form first and then falls back to a clear PIN, so both kinds of stored item
 * can be matched.
 */
#include "parental/PinHash.h"

#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kalvane::pin {

namespace {

constexpr int saltBytes = 16;
constexpr int digestBytes = 32;
// A record asking for more work than this is not one of ours.
constexpr qint64 maxIterations = 10000000;
const QByteArray prefix = QByteArrayLiteral("pbkdf2-sha256");

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
    bool ok = false;
};

Parsed parse(const QByteArray &item)
{
    Parsed p;
    const QList<QByteArray> parts = item.split('$');
    // The base64 alphabet has no '$', so a well-formed record splits into exactly four parts.
    if (parts.size() != 4 || parts.at(0) != prefix)
        return p;
    bool numeric = false;
    const qint64 iterations = parts.at(1).toLongLong(&numeric);
    if (!numeric || iterations < 1 || iterations > maxIterations)
        return p;
    auto salt = QByteArray::fromBase64Encoding(parts.at(2), QByteArray::AbortOnBase64DecodingErrors);
    auto digest = QByteArray::fromBase64Encoding(parts.at(3), QByteArray::AbortOnBase64DecodingErrors);
    // The salt may have any length but zero, while the digest must be the 32 bytes that derive()
    // produces.
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != digestBytes)
        return p;
    p.iterations = int(iterations);
    p.salt = salt.decoded;
    p.digest = digest.decoded;
    p.ok = true;
    return p;
}

QByteArray derive(const QString &pin, const QByteArray &salt, int iterations)
{
    const QByteArray secret = pin.toUtf8();
    QByteArray out(digestBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), digestBytes,
                                     reinterpret_cast<unsigned char *>(out.data()));
    // An empty result marks failure: makeRecord() gives up on it and sameBytes() refuses it, so a
    // failed derivation cannot match.
    return ok == 1 ? out : QByteArray();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

bool isValidPin(const QString &pin)
{
    if (pin.size() != 4)
        return false;
    for (QChar c : pin) {
        if (!c.isNumber())
            return false;
    }
    return true;
}

// Keep iterations between 1 and maxIterations: parse() rejects a record that asks for more.
QByteArray makeRecord(const QString &pin, int iterations)
{
    if (iterations < 1)
        return {};
    QByteArray salt(saltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), saltBytes) != 1)
        return {};
    const QByteArray digest = derive(pin, salt, iterations);
    if (digest.isEmpty())
        return {};
    return prefix + '$' + QByteArray::number(iterations) + '$' + salt.toBase64() + '$' + digest.toBase64();
}

bool isRecord(const QByteArray &item)
{
    return parse(item).ok;
}

bool isClearPin(const QByteArray &item)
{
    // Four UTF-16 units that are numeric take at most 12 bytes in UTF-8, so the size limit does
    // not exclude a valid PIN.
    return item.size() <= 16 && isValidPin(QString::fromUtf8(item)) && !item.contains('$');
}

bool matches(const QByteArray &item, const QString &pin)
{
    const Parsed p = parse(item);
    if (p.ok)
        return sameBytes(derive(pin, p.salt, p.iterations), p.digest);
    if (isClearPin(item))
        return sameBytes(item, pin.toUtf8());
    return false;
}

} // namespace kalvane::pin
