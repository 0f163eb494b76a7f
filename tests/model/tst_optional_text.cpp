/*
 * Passes an absent, a null, an empty and two filled strings through OptionalText and checks that
 * each reads back as the std::optional<QString> it was made from, then compares every value with
 * every other.
 */
#include "model/OptionalText.h"

#include <QtTest/QTest>

using namespace kalvane;

class TestOptionalText : public QObject
{
    Q_OBJECT
private slots:
    void readsAsOptionalString();
};

// Holds what a std::optional<QString> holds, null and empty texts apart,
// and compares as one.
void TestOptionalText::readsAsOptionalString()
{
    const QList<std::optional<QString>> values = {std::nullopt, QString(), QString(""), QStringLiteral("UK"),
                                                  QString::fromUtf8("Hrvatska")};
    for (const std::optional<QString> &a : values) {
        const OptionalText text(a);
        QCOMPARE(text.has_value(), a.has_value());
        QCOMPARE(bool(text), a.has_value());
        QCOMPARE(text.toOptional(), a);
        QCOMPARE(std::optional<QString>(text), a);
        QCOMPARE(text.value_or("-"), a.value_or("-"));
        if (a) {
            // QString() == QString("") holds in Qt, so the comparisons below can't tell a null
            // text from an empty one; this line does.
            QCOMPARE(text->isNull(), a->isNull());
            QCOMPARE(*text, *a);
            QCOMPARE(text.value(), *a);
            QVERIFY(text == *a);
        } else {
            QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, text.value());
            QVERIFY(text == std::nullopt);
        }
        OptionalText copy = text;
        QVERIFY(copy == text);
        // Clearing the copy must leave its source as it was, which the toOptional() check after it
        // confirms.
        copy.reset();
        QVERIFY(!copy);
        QCOMPARE(text.toOptional(), a);
        for (const std::optional<QString> &b : values) {
            QCOMPARE(text == OptionalText(b), a == b);
            QCOMPARE(text == b, a == b);
        }
    }
}

QTEST_GUILESS_MAIN(TestOptionalText)
#include "tst_optional_text.moc"
