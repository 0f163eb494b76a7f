/*
 * Runs tables of channel names and keywords through the parental matching functions and compares
 * each answer with the expected one. Qt Test calls the slot ending in _data first, then the slot
 * of the same name once for each row, which reads its values back with QFETCH. The rows fix how
 * text is normalised, which names count as adult, how a user's own keywords match and how the
 * looser picker check differs. One test has no table: it works the adult answer out the long way
 * from the public helpers and expects isAdultContent to agree.
 */
#include "parental/ParentalMatching.h"

#include <QtTest>

using namespace kalvane::parental;

class TestParentalMatching : public QObject
{
    Q_OBJECT
private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Outer spaces go, and a run of mixed symbols and spaces such as "!!  " shrinks to a
        // single space.
        QTest::newRow("punctuation and case") << "  XXX-Gold!!  HD " << "xxx gold hd";
        QTest::newRow("symbols only") << "#@!--" << "";
        QTest::newRow("empty") << "" << "";
        // The literal is split before "d" because a hex escape takes in every hex digit that
        // follows, so "\xa0d" would be read as one number. The "BER" and "ber" rows below are
        // split for the same reason.
        QTest::newRow("tabs, breaks, nbsp") << QString::fromUtf8("a\tb\nc\xc2\xa0" "d") << "a b c d";
        // One half and superscript two are numeric characters but not decimal digits, so a filter
        // that kept only letters and 0 to 9 would drop them.
        QTest::newRow("numeric characters kept") << QString::fromUtf8("\xc2\xbd and \xc2\xb2") << QString::fromUtf8("\xc2\xbd and \xc2\xb2");
        // In a QString this emoji takes two UTF-16 units, yet only one space may come out.
        QTest::newRow("emoji becomes a space") << QString::fromUtf8("Kids\xf0\x9f\x98\x80TV") << "kids tv";
        // The input is a plain u followed by the combining diaeresis U+0308; the result holds the
        // single character U+00FC. Without composing, the two spellings of the same word would not
        // compare equal.
        QTest::newRow("decomposed composes") << QString::fromUtf8("Fu\xcc\x88r") << QString::fromUtf8("f\xc3\xbcr");
        QTest::newRow("full lower-casing") << QString::fromUtf8("\xc3\x9c" "BER") << QString::fromUtf8("\xc3\xbc" "ber");
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The full name is needed: inside the class, plain normalize finds the test slot, which
        // takes no arguments, and hides the namespace's function.
        QCOMPARE(kalvane::parental::normalize(text), expected);
    }

    void adult_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adult");
        QTest::newRow("Sussex Live: sex is whole-word only") << "Sussex Live" << false;
        QTest::newRow("Sexy Hot: sexy as substring") << "Sexy Hot" << true;
        QTest::newRow("XXX Gold") << "XXX Gold" << true;
        QTest::newRow("xxx-gold") << "xxx-gold" << true;
        QTest::newRow("Essex") << "Essex" << false;
        QTest::newRow("Illustrated: lust whole-word only") << "Illustrated" << false;
        QTest::newRow("Cine 18+") << "Cine 18+" << true;
        QTest::newRow("+18 Movies") << "+18 Movies" << true;
        QTest::newRow("Filmovi (18+)") << "Filmovi (18+)" << true;
        // The year contains 18 but no plus sign, so the digits alone must not be enough.
        QTest::newRow("Eurosport 2018 is not adult") << "Eurosport 2018" << false;
        QTest::newRow("Channel 180 is not adult") << "Channel 180" << false;
        // A digit directly before "18+" or directly after "+18" makes it part of a longer number:
        // 118+ and +180 are not age marks.
        QTest::newRow("digit joined before 18+") << "Top 118+" << false;
        QTest::newRow("digit joined after +18") << "Kanal +180" << false;
        // The words of a phrase count wherever they stand in the name, in either order.
        QTest::newRow("TV Private: phrase words anywhere") << "TV Private" << true;
        QTest::newRow("X-Rated Movies") << "X-Rated Movies" << true;
        QTest::newRow("NC-17 Cinema") << "NC-17 Cinema" << true;
        QTest::newRow("Für Erwachsene") << QString::fromUtf8("F\xc3\xbcr Erwachsene") << true;
        QTest::newRow("decomposed Für Erwachsene") << QString::fromUtf8("Fu\xcc\x88r Erwachsene") << true;
        QTest::newRow("Adults Only") << "Adults Only" << true;
        // A name of symbols normalises to an empty string, which must not match a keyword.
        QTest::newRow("symbols only") << "*** ###" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("Filmovi za odrasle") << "Filmovi za odrasle" << true;
        QTest::newRow("ordinary") << "Sport HD" << false;
        QTest::newRow("News") << "News" << false;
    }
    void adult()
    {
        QFETCH(QString, name);
        QFETCH(bool, adult);
        QCOMPARE(isAdultContent(name), adult);
    }

    void keywords_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("match");
        QTest::newRow("punctuation in keyword") << QStringList{"sport!"} << "Eurosport HD" << true;
        QTest::newRow("substring") << QStringList{"art"} << "Smart TV" << true;
        QTest::newRow("no match") << QStringList{"news"} << "Sport" << false;
        // "!!!" and "***" both normalise to an empty string and count as equal. An empty string is
        // also contained in every string, so a bare substring test would block "Sport" too; the
        // next row rules that out.
        QTest::newRow("punctuation-only keyword, symbol name") << QStringList{"!!!"} << "***" << true;
        QTest::newRow("punctuation-only keyword, real name") << QStringList{"!!!"} << "Sport" << false;
        QTest::newRow("empty list") << QStringList{} << "" << false;
        QTest::newRow("second keyword") << QStringList{"kids", "horror"} << "HORROR Movies" << true;
    }
    void keywords()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, name);
        QFETCH(bool, match);
        QCOMPARE(matchesBlockedKeyword(name, keywords), match);
    }

    void tableNormalisesToTheSameResults()
    {
        // The prepared table gives what normalising every entry per call gives.
        const QStringList names = {"Sussex", "Private Sports TV", "XRATED", "naked truth", "Nude-Beach", "Lust For Life",
                                   "Red  Light District", "mature", "Filmovi", "Blue Hustler"};
        for (const QString &name : names) {
            const QString n = kalvane::parental::normalize(name);
            bool slow = false;
            for (const QString &entry : defaultAdultKeywords()) {
                // Normalising strips the plus and would leave a bare "18", which matches far more
                // than an age mark. None of the names above contains 18, so leaving these two
                // entries out does not change the expected answer.
                if (entry == "18+" || entry == "+18")
                    continue;
                const QString nk = kalvane::parental::normalize(entry);
                const QStringList parts = nk.split(' ');
                // A single word matches as a whole word if exactMatchKeywords lists it, otherwise
                // as a substring. An entry of several words matches either as one piece or when
                // each of its words occurs somewhere: "a b" also matches "b x a".
                if (parts.size() < 2)
                    slow = slow || (exactMatchKeywords().contains(nk) ? containsWord(n, nk) : n.contains(nk));
                else
                    slow = slow || n.contains(nk) || std::all_of(parts.begin(), parts.end(), [&](const QString &p) {
                        return containsWord(n, p);
                    });
            }
            QCOMPARE(isAdultContent(name), slow);
        }
        // Pins the size of the list, so adding or removing a keyword means changing this number as
        // well.
        QCOMPARE(defaultAdultKeywords().size(), 40);
    }

    void pickerTest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adult");
        // The picker's check is broader than isAdultContent: "Sussex" is accepted there as
        // harmless but is flagged here, because "sex" counts even inside a longer word.
        QTest::newRow("keyword inside a longer word") << "Sussex" << true;
        QTest::newRow("Cine 18+") << "Cine 18+" << true;
        QTest::newRow("year") << "Eurosport 2018" << false;
        QTest::newRow("ordinary") << "News" << false;
        QTest::newRow("upper case") << "PLAYBOY TV" << true;
    }
    void pickerTest()
    {
        QFETCH(QString, name);
        QFETCH(bool, adult);
        QCOMPARE(pickerLooksAdult(name), adult);
    }
};

QTEST_GUILESS_MAIN(TestParentalMatching)
#include "tst_parental_matching.moc"
