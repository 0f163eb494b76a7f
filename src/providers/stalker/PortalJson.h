#pragma once

// Lenient readers for portal replies: a value is taken only in the form a step
// asks for; anything else counts as absent.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace kalvane::portal {

// A JSON number with a whole value within the signed 64-bit range.
inline std::optional<qint64> jsonInt(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// An optional sign and ASCII digits, as a whole, within the signed 64-bit range.
inline std::optional<qint64> numericText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))
        i = 1;
    if (i >= text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

inline std::optional<qint64> numericText(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    return numericText(v.toString());
}

inline std::optional<QString> text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

inline std::optional<QString> nonEmptyText(const QJsonObject &o, const char *key)
{
    auto t = text(o, key);
    if (!t || t->isEmpty())
        return std::nullopt;
    return t;
}

inline std::optional<qint64> intValue(const QJsonObject &o, const char *key)
{
    return jsonInt(o.value(QLatin1String(key)));
}

inline std::optional<qint64> numericTextValue(const QJsonObject &o, const char *key)
{
    return numericText(o.value(QLatin1String(key)));
}

// An id given as text, or as a whole number written out.
inline std::optional<QString> idText(const QJsonObject &o, const char *key)
{
    if (auto t = text(o, key))
        return t;
    if (auto n = intValue(o, key))
        return QString::number(*n);
    return std::nullopt;
}

// The first of the keys whose value is a whole number.
inline std::optional<qint64> firstInt(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *k : keys)
        if (auto n = intValue(o, k))
            return n;
    return std::nullopt;
}

// The first of the keys whose value is text (even empty).
inline std::optional<QString> firstText(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *k : keys)
        if (auto t = text(o, k))
            return t;
    return std::nullopt;
}

// The objects of a JSON array. An element of another shape is left out
// rather than costing the whole list; an array holding no object at all is
// some other shape (a list of ids, say) and gives nothing.
inline std::optional<QList<QJsonObject>> objectArray(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    QList<QJsonObject> out;
    out.reserve(a.size());
    for (const auto &e : a) {
        if (e.isObject())
            out.append(e.toObject());
    }
    if (out.isEmpty() && !a.isEmpty())
        return std::nullopt;
    return out;
}

inline std::optional<QList<QJsonObject>> nonEmptyObjectArray(const QJsonValue &v)
{
    auto a = objectArray(v);
    if (!a || a->isEmpty())
        return std::nullopt;
    return a;
}

// A non-empty JSON array of whole numbers.
inline std::optional<QList<qint64>> nonEmptyIntArray(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    if (a.isEmpty())
        return std::nullopt;
    QList<qint64> out;
    for (const auto &e : a) {
        auto n = jsonInt(e);
        if (!n)
            return std::nullopt;
        out.append(*n);
    }
    return out;
}

// The "js" object of a reply body; nothing when the body is not JSON, its
// top level is not an object or "js" is not an object.
inline std::optional<QJsonObject> payloadObject(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue js = doc.object().value(QLatin1String("js"));
    if (!js.isObject())
        return std::nullopt;
    return js.toObject();
}

// The "data" array of a reply body's "js" object.
inline std::optional<QJsonArray> payloadData(const QByteArray &body)
{
    const auto js = payloadObject(body);
    const QJsonValue data = js ? js->value(QLatin1String("data")) : QJsonValue();
    if (!data.isArray())
        return std::nullopt;
    return data.toArray();
}


// The id a cmd such as "...?stream=42&x=1" carries.
inline std::optional<QString> streamIdOfCmd(const QString &cmd)
{
    const qsizetype at = cmd.indexOf(QLatin1String("stream="));
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + 7;
    const qsizetype amp = cmd.indexOf(QLatin1Char('&'), start);
    return amp < 0 ? cmd.mid(start) : cmd.mid(start, amp - start);
}

// An episode record's id: the stream id its cmd carries, else its "id" text.
inline std::optional<QString> episodeIdOf(const QJsonObject &record)
{
    if (auto cmd = nonEmptyText(record, "cmd"))
        if (auto sid = streamIdOfCmd(*cmd))
            return sid;
    return text(record, "id");
}

// Strict standard base64 (with padding) decoding.
inline std::optional<QByteArray> strictBase64(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (text.size() % 4 != 0 || !re.match(text).hasMatch())
        return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

} // namespace kalvane::portal
