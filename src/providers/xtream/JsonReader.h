#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kalvane::xtream {

// A pull reader over a UTF-8 JSON text, for the big catalogue lists: it
// reads members straight into the decoded types without building a
// document. The whole text is checked as it is read, skipped values too;
// any syntax error throws DecodingError.
class JsonReader
{
public:
    enum class Kind { null, boolean, number, string, array, object };

    struct Number
    {
        double value = 0;
        std::optional<qint64> integer; // set for whole values within 64 bits
    };

    explicit JsonReader(QByteArrayView text);

    // The kind of the next value (after blanks).
    Kind peek();

    void beginArray();
    // Before each element: true when one follows, false at "]".
    bool nextElement();

    void beginObject();
    // Before each member: its key, or nothing at "}". The view stays valid
    // until the next call.
    std::optional<QByteArrayView> nextKey();

    QString readString();
    Number readNumber();
    bool readBool();
    void readNull();
    void skipValue();

    // Only blanks may follow the top-level value.
    void finish();

    // Where reading has come to: nothing before it is looked at again.
    const char *position() const { return m_p; }

    [[noreturn]] static void fail();

private:
    void skipBlanks();
    void expect(char c);
    QByteArrayView rawString(bool *hasEscapes);
    QByteArray readStringBytes(QByteArrayView raw);
    void skipValue(int depth);

    const char *m_p;
    const char *m_end;
    bool m_first = false;
    QByteArray m_keyScratch;
};

} // namespace kalvane::xtream
