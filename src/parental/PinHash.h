#pragma once

#include <QByteArray>
#include <QString>

namespace kalvane::pin {

// What the secret store keeps for the PIN: never the digits themselves, but
// "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in base64).

constexpr int defaultIterations = 600000;

// Exactly four characters, each numeric.
bool isValidPin(const QString &pin);

// A fresh record with a new random salt; empty when no random bytes could be had.
QByteArray makeRecord(const QString &pin, int iterations);

// The stored item is a record we wrote (its shape only).
bool isRecord(const QByteArray &item);
// The stored item is a PIN kept in clear by an older version.
bool isClearPin(const QByteArray &item);

// `pin` matches the stored item: a record, or a clear PIN (compared in
// constant time). Anything else matches nothing.
bool matches(const QByteArray &item, const QString &pin);

} // namespace kalvane::pin
