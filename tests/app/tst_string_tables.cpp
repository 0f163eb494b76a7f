// Reads the string tables and every QML, JS and C++ source of the app, and
// fails on a key the code uses that either language lacks, and on words
// handed to the user without going through the tables.
#include <algorithm>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The names double as folder names under src/app/i18n and as keys of m_tables. A language added
// here joins the comparison with English, while the two wording checks in tablesAgree name "en"
// and "hr" themselves.
const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("hr")};

QString sourceDir()
{
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else. The
    // tests therefore read the source tree on disk, not resources built into a binary.
    return QStringLiteral(KALVANE_SOURCE_DIR);
}

// One language's merged files. A value stays a QJsonValue because an entry is either a plain
// string or an object of plural forms. Loading never fails a test by itself: it collects problems,
// and tablesAgree reports them.
struct Table {
    QHash<QString, QJsonValue> entries;
    QStringList problems; // unreadable files, keys defined twice
};

Table loadTable(const QString &language)
{
    Table table;
    QDir dir(sourceDir() + QStringLiteral("/src/app/i18n/") + language);
    // Sorting by name fixes which file counts as the first one. If a.json and b.json both define a
    // key, the text of a.json is kept and b.json is the file named in the problem.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        table.problems << QStringLiteral("no table files in %1").arg(dir.path());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            table.problems << QStringLiteral("%1/%2: cannot be read").arg(language, name);
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        // A failed parse gives a null document, so this one test rejects broken JSON as well as a
        // valid file whose top level is an array.
        if (!doc.isObject()) {
            table.problems << QStringLiteral("%1/%2: %3").arg(language, name, error.errorString());
            continue;
        }
        const QJsonObject obj = doc.object();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            // The app keeps the first file's text of a key defined twice: the other is never shown.
            if (table.entries.contains(it.key()))
                table.problems << QStringLiteral("%1/%2: \"%3\" is defined in another file too").arg(language, name, it.key());
            else
                table.entries.insert(it.key(), it.value());
        }
    }
    return table;
}

// Flattens an entry to its texts: one for a string, one per form for a plural object, none for any
// other type. A form that is not a string comes out as an empty text, which tablesAgree then
// reports. QJsonObject iterates in key order, so "one" comes before "other".
QStringList texts(const QJsonValue &value)
{
    if (value.isString())
        return {value.toString()};
    QStringList out;
    const QJsonObject forms = value.toObject();
    for (auto it = forms.begin(); it != forms.end(); ++it)
        out << it.value().toString();
    return out;
}

// The placeholders a caller fills, in order of their argument.
QStringList placeholders(const QString &text)
{
    // Group 1 is an explicit position such as the 2 in "%2$d", group 2 the conversion letter;
    // flags, width, precision and length are matched but dropped. A space is a valid flag, so "50%
    // done" reads as a "% d" placeholder, and a literal percent sign has to be written "%%".
    static const QRegularExpression re(
        QStringLiteral("%(?:(\\d+)\\$)?[-+ 0#']*\\d*(?:\\.\\d+)?[hlqLzjt]*([diuxXocfeEgGs@])"));
    QMap<int, QString> byIndex;
    int next = 0;
    // Doubled percent signs go first, otherwise the second one of "100%%d" would look like the
    // start of a placeholder. The replacement works on a copy because replace() changes its string
    // in place.
    for (const auto &m : re.globalMatch(QString(text).replace(QStringLiteral("%%"), QString()))) {
        // Explicit positions count from 1 and are stored from 0; placeholders without one take the
        // next free number in reading order. "%2$d od %1$@" stores d at 1 and s at 0, giving s,d,
        // the same as "%1$@ of %2$d", so a translation may reorder its values.
        const int index = m.capturedLength(1) ? m.captured(1).toInt() - 1 : next++;
        QString conversion = m.captured(2);
        // "@" and "s" count as the same conversion, as do "i" and "d" below, so tables may differ
        // in that spelling without being reported.
        if (conversion == QLatin1String("@"))
            conversion = QStringLiteral("s");
        if (conversion == QLatin1String("i"))
            conversion = QStringLiteral("d");
        // Inserting at a used index replaces the entry, so a text that repeats "%1$s" still fills
        // one argument.
        byIndex.insert(index, conversion);
    }
    return byIndex.values();
}

// One place where a source names a key; where is "path:line", ready to be put in a failure
// message.
struct Use {
    QString key;
    QString where;
};

// Every source file of the app that may show text.
QStringList sourceFiles()
{
    QStringList out;
    // The search starts at src, so this test's own sample literals under tests are not scanned.
    QDirIterator it(sourceDir() + QStringLiteral("/src"),
                    {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // QDirIterator promises no order; sorting keeps failure lists the same from run to run and
    // machine to machine.
    out.sort();
    return out;
}

// Symbol names of the icon table look like keys but name pictures.
QSet<QString> symbolNames()
{
    QSet<QString> out;
    QFile file(sourceDir() + QStringLiteral("/src/ui/app/Icons.cpp"));
    // An unreadable file gives an empty set, not a failure here. usedKeysExistInEveryLanguage
    // asserts that the set has members.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Matches two-string initialisers of the form {"name", "value"} and captures the first string.
    // Rows with a third member or a non-string second one are not picked up.
    static const QRegularExpression pair(QStringLiteral("\\{\\s*\"([^\"]+)\"\\s*,\\s*\"[^\"]*\"\\s*\\}"));
    for (const auto &m : pair.globalMatch(QString::fromUtf8(file.readAll())))
        out.insert(m.captured(1));
    return out;
}

} // namespace

// Qt Test runs initTestCase before the other slots, and the table checks depend on the members it
// fills. The three scanners are static and take plain text, so the same code that walks the real
// sources can be tried on short samples from the _data slots.
class TestStringTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesAgree();
    void usedKeysExistInEveryLanguage();
    void keyScanner_data();
    void keyScanner();
    void messagesGoThroughTheTables();
    void literalScanner_data();
    void literalScanner();
    void screenWordsGoThroughTheTables();
    void screenLiteralScanner_data();
    void screenLiteralScanner();

private:
    static QStringList englishMessages(const QString &text);
    static QStringList screenLiterals(const QString &text);
    static QList<Use> scan(const QString &text, const QString &where, const QSet<QString> &namespaces,
                           const QSet<QString> &known);
    // Keyed by the language names in kLanguages.
    QHash<QString, Table> m_tables;
    // First segments of the keys: "player.title" contributes "player". scan uses them to spot keys
    // that appear outside a lookup call.
    QSet<QString> m_namespaces;
    // The union of the keys of all languages, not those of English alone, so a key present only in
    // the Croatian table is compared too.
    QSet<QString> m_known;
};

void TestStringTables::initTestCase()
{
    for (const QString &language : kLanguages) {
        m_tables.insert(language, loadTable(language));
        for (auto it = m_tables[language].entries.cbegin(); it != m_tables[language].entries.cend(); ++it) {
            m_namespaces.insert(it.key().section(QLatin1Char('.'), 0, 0));
            m_known.insert(it.key());
        }
    }
    // With no keys at all the later comparisons would loop over nothing and pass. Qt Test runs no
    // further test functions when initTestCase fails.
    QVERIFY(m_known.size() > 0);
}

void TestStringTables::tablesAgree()
{
    // Problems are gathered and reported together at the end, so one run shows every key to mend
    // and not just the first.
    QStringList problems;
    for (const QString &language : kLanguages)
        problems << m_tables[language].problems;
    const Table &en = m_tables[QStringLiteral("en")];
    for (const QString &key : std::as_const(m_known)) {
        for (const QString &language : kLanguages) {
            const QJsonValue value = m_tables[language].entries.value(key);
            if (value.isUndefined()) {
                problems << QStringLiteral("\"%1\" is missing from the %2 table").arg(key, language);
                continue;
            }
            // Plural objects may carry whatever forms their language needs, but "other" has to be
            // there as a string.
            const bool plural = value.isObject() && value.toObject().value(QStringLiteral("other")).isString();
            if (!value.isString() && !plural) {
                problems << QStringLiteral("\"%1\" in %2 is neither a text nor plural forms with \"other\"").arg(key, language);
                continue;
            }
            // Each plural form is tested by itself, and a text of spaces alone counts as empty.
            for (const QString &text : texts(value))
                if (text.trimmed().isEmpty())
                    problems << QStringLiteral("\"%1\" in %2 is empty").arg(key, language);
            // Callers fill the same values into every language.
            const QJsonValue reference = en.entries.value(key);
            if (language == QLatin1String("en") || reference.isUndefined())
                continue;
            // The first English form, "one" when the forms are "one" and "other", sets what every
            // form in the other language must fill. With "%d item" in English the expected list is
            // d, so a Croatian form that spells the number out and drops %d is reported.
            const QStringList expected = placeholders(texts(reference).value(0));
            for (const QString &text : texts(value))
                if (placeholders(text) != expected)
                    problems << QStringLiteral("\"%1\" in %2 fills %3, English fills %4")
                                    .arg(key, language, placeholders(text).join(QLatin1Char(',')),
                                         expected.join(QLatin1Char(',')));
        }
    }
    // One spelling in the English texts, the British one the rest use.
    static const QRegularExpression american(QStringLiteral("\\b(favorite|color)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Only texts are searched, not keys, so a key may keep the American spelling. The pattern is
    // bound at the start of a word and open at its end: "Colors" and "favorites" are caught as
    // well.
    for (auto it = en.entries.cbegin(); it != en.entries.cend(); ++it)
        for (const QString &text : texts(it.value()))
            if (american.match(text).hasMatch())
                problems << QStringLiteral("\"%1\" in en spells \"%2\": the tables spell favourite, colour")
                                .arg(it.key(), text);
    // The Croatian texts name the player and the archive in Croatian, as
    // their headings do ("Reproduktor", "Arhiva").
    static const QRegularExpression english(QStringLiteral("\\b(player|catch-?up)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const Table &hr = m_tables[QStringLiteral("hr")];
    // The word boundary stands only in front, so "players" is caught while "AVPlayer" is not. Both
    // "catchup" and "catch-up" match.
    for (auto it = hr.entries.cbegin(); it != hr.entries.cend(); ++it)
        for (const QString &text : texts(it.value()))
            if (english.match(text).hasMatch())
                problems << QStringLiteral("\"%1\" in hr says \"%2\": the tables say reproduktor, arhiva")
                                .arg(it.key(), text);
    // QSet and QHash iterate in an order that can change between runs; sorting makes two failure
    // reports comparable.
    problems.sort();
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

QList<Use> TestStringTables::scan(const QString &text, const QString &where, const QSet<QString> &namespaces,
                                  const QSet<QString> &known)
{
    // A dotted lower-case literal is a key when it is handed to a lookup
    // (Lang.localized, L, format, a screen's tr/text helper), or when it is
    // set on a property named ...key, or when it falls in a namespace of the
    // tables ("player.x"). Otherwise it names something else (a file, a symbol).
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9_]*(?:\\.[a-z0-9_]+)+)\""));
    // Matched against the text in front of the opening quote and anchored at its end, so the
    // literal must be the first thing in the call, with at most one wrapper such as
    // QStringLiteral( between. In f(x, "a.b") the literal is not handed to a lookup, even if f
    // were tr.
    static const QRegularExpression lookup(QStringLiteral(
        "(?:\\b(?:localized|format|formatCount|tr|text|L)\\(\\s*(?:QStringLiteral\\(|QLatin1String\\(|u)?"
        "|\\b\\w*[kK]ey\\s*:\\s*)$"));
    QList<Use> out;
    // Line numbers are counted as the scan advances: each match adds only the newlines since the
    // previous one, so a long file is not counted again from its top for every literal.
    int line = 1;
    qsizetype counted = 0;
    for (const auto &m : literal.globalMatch(text)) {
        const QString key = m.captured(1);
        // A start that code completes ("epg.status_" + state) is not a key itself.
        const bool partial = key.endsWith(QLatin1Char('_'));
        line += text.mid(counted, m.capturedStart() - counted).count(QLatin1Char('\n'));
        counted = m.capturedStart();
        // On the first line lastIndexOf returns -1, and adding 1 gives the start of the text. Only
        // the literal's own line is examined, so a literal wrapped onto the line after its call is
        // found through known or namespaces alone.
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), m.capturedStart()) + 1;
        const QString before = text.mid(lineStart, m.capturedStart() - lineStart);
        const bool handedToLookup = lookup.match(before).hasMatch();
        // Skipped even when handed to a lookup or in a known namespace, because the full key
        // exists only at run time.
        if (partial)
            continue;
        // The namespace test is what catches misspellings outside a lookup: "player.titel" is in
        // no table, yet "player" is a namespace, so the use is recorded and the caller reports it
        // as missing.
        if (handedToLookup || known.contains(key) || namespaces.contains(key.section(QLatin1Char('.'), 0, 0)))
            out.append({key, QStringLiteral("%1:%2").arg(where).arg(line)});
    }
    return out;
}

void TestStringTables::usedKeysExistInEveryLanguage()
{
    const QSet<QString> symbols = symbolNames();
    // Without the symbol names, a picture name whose first segment is also a namespace would be
    // reported as a missing key.
    QVERIFY(!symbols.isEmpty());
    // Literals of the tables' shape that are not texts to look up.
    const QSet<QString> notKeys = {QStringLiteral("subtitle.srt")};
    const QString root = sourceDir() + QLatin1Char('/');
    QStringList problems;
    int uses = 0;
    for (const QString &path : sourceFiles()) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString where = QString(path).remove(root);
        for (const Use &use : scan(QString::fromUtf8(file.readAll()), where, m_namespaces, m_known)) {
            // These exclusions win over everything scan decided, so a name in either set is
            // ignored even where it is passed to a lookup.
            if (symbols.contains(use.key) || notKeys.contains(use.key))
                continue;
            ++uses;
            for (const QString &language : kLanguages)
                if (!m_tables[language].entries.contains(use.key))
                    problems << QStringLiteral("%1: \"%2\" is missing from the %3 table").arg(use.where, use.key, language);
        }
    }
    // Guards against a hollow pass: if the folder moved or the patterns stopped matching, no use
    // would be found and no problem reported.
    QVERIFY(uses > 0);
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

// Qt Test pairs this with keyScanner by its name and runs that slot once per row. Most rows use
// namespaces absent from the set keyScanner passes, so they show that the lookup or property
// pattern alone accepts the literal.
void TestStringTables::keyScanner_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("qml lookup") << "text: Lang.revision, Lang.localized(\"new.area.title\")" << QStringList{"new.area.title"};
    QTest::newRow("qml format") << "Lang.format(\"x.count\", [n])" << QStringList{"x.count"};
    QTest::newRow("screen helper") << "text: sheet.tr(\"a.b\")" << QStringList{"a.b"};
    QTest::newRow("c++ shorthand") << "L(QStringLiteral(\"err.none\"))" << QStringList{"err.none"};
    QTest::newRow("c++ shorthand with arguments") << "L(QStringLiteral(\"err.code\"), {status})" << QStringList{"err.code"};
    QTest::newRow("c++ member") << "m_language->formatCount(QStringLiteral(\"n.items\"), n)" << QStringList{"n.items"};
    QTest::newRow("key property") << "tooltipKey: \"q.tip\"" << QStringList{"q.tip"};
    // Nothing in front of this literal marks it as a key; it is found only because keyScanner
    // passes "player" as a namespace.
    QTest::newRow("known namespace") << "readonly property var rows: [\"player.somewhere\"]" << QStringList{"player.somewhere"};
    // Has the dotted shape of a key, but is neither handed to a lookup nor in the "player"
    // namespace.
    QTest::newRow("file name") << "QStringLiteral(\"cache.json\")" << QStringList{};
    QTest::newRow("symbol") << "symbol: \"info.circle\"" << QStringList{};
    QTest::newRow("prefix built on") << "Lang.localized(\"epg.status_\" + s)" << QStringList{};
}

void TestStringTables::keyScanner()
{
    QFETCH(QString, source);
    QFETCH(QStringList, keys);
    QStringList found;
    // The set of known keys is empty and the only namespace is "player", so the rows do not depend
    // on what the real tables contain.
    for (const Use &use : scan(source, QStringLiteral("x"), {QStringLiteral("player")}, {}))
        found << use.key;
    QCOMPARE(found, keys);
}

// Words handed straight to what the user reads (an error, a status line, a
// failure) instead of a key: English in every language.
QStringList TestStringTables::englishMessages(const QString &text)
{
    // Matches a reporting call, a Failure, an assignment to an error or a returned case text,
    // directly followed by QStringLiteral and a text with two neighbouring words of two letters or
    // more. Any wrapper in between, such as L(, prevents the match. \s* also crosses line breaks,
    // so a literal wrapped onto the next line is still found.
    static const QRegularExpression call(QStringLiteral(
        "(?:\\b(?:setScanStatus|setStatus|showError|abandonStart|failed|launchRefused|refuse|\\w*Error)\\(\\s*"
        "|\\bFailure\\{\\s*"
        "|(?:\\b(?:error|errorText)|\\*error)\\s*=\\s*"
        "|\\bcase [\\w:]+:\\s*return\\s+)"
        "QStringLiteral\\(\\s*\"([^\"]*[A-Za-z]{2,} [A-Za-z]{2,}[^\"]*)\""));
    QStringList out;
    for (const auto &m : call.globalMatch(text))
        out << m.captured(1);
    return out;
}

void TestStringTables::messagesGoThroughTheTables()
{
    const QString root = sourceDir() + QStringLiteral("/src/");
    // The stored-data readers of the model and the guide parser speak to the
    // log; the guide screen words its failures from their kind.
    const QStringList quiet = {QStringLiteral("model/"), QStringLiteral("providers/xmltv/")};
    // Names, stored values and the notes of stored-record readers, which
    // only the log and the diagnostics show.
    const QSet<QString> notMessages = {
        QStringLiteral("Xtream Codes"), QStringLiteral("Stalker Portal"),           // protocol names
        QStringLiteral("Internal VLC"), QStringLiteral("Internal AVPlayer"),       // stored player modes
        QStringLiteral("External VLC"),
        QStringLiteral("Mac OS Roman"), QStringLiteral("Non-lossy ASCII"),         // encoding names
        QStringLiteral("not an object"), QStringLiteral("key mismatch"),           // stored-record notes
        QStringLiteral("resume point: bad \\"), QStringLiteral("SubtitleTrack: missing or invalid \\"),
        QStringLiteral("SubtitleTrack: unknown sourceType"),
    };
    QStringList problems;
    for (const QString &path : sourceFiles()) {
        // The pattern relies on QStringLiteral and other C++ forms; QML files are covered by
        // screenWordsGoThroughTheTables.
        if (path.endsWith(QLatin1String(".qml")) || path.endsWith(QLatin1String(".js")))
            continue;
        const QString where = QString(path).remove(root);
        if (std::any_of(quiet.begin(), quiet.end(), [&](const QString &q) { return where.startsWith(q); }))
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        for (const QString &words : englishMessages(QString::fromUtf8(file.readAll())))
            if (!notMessages.contains(words))
                problems << QStringLiteral("%1: \"%2\" is shown without the string table").arg(where, words);
    }
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

// The first rows each exercise one way of reporting a text; those from "prefix" on must find
// nothing.
void TestStringTables::literalScanner_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("error property") << "setError(QStringLiteral(\"Invalid username or password\"));"
                                    << QStringList{"Invalid username or password"};
    QTest::newRow("thrown") << "throw Error(QStringLiteral(\"Operation canceled\"));" << QStringList{"Operation canceled"};
    QTest::newRow("thrown decoding") << "throw DecodingError(QStringLiteral(\"Invalid server response\"));"
                                     << QStringList{"Invalid server response"};
    QTest::newRow("out parameter") << "*error = QStringLiteral(\"Unsafe file name\");" << QStringList{"Unsafe file name"};
    QTest::newRow("assigned") << "result.error = QStringLiteral(\"Cannot read file data\");"
                              << QStringList{"Cannot read file data"};
    QTest::newRow("described kind") << "case Kind::noData: return QStringLiteral(\"No data received\");"
                                    << QStringList{"No data received"};
    // "Found: " holds a single word, so the two-word rule leaves it out.
    QTest::newRow("prefix") << "setScanStatus(QStringLiteral(\"Found: \") + name);" << QStringList{};
    QTest::newRow("looked up") << "setError(L(QStringLiteral(\"error.subtitle.invalid_login\")));" << QStringList{};
    // Single words are often stored values or identifiers, hence the rule that two must stand side
    // by side.
    QTest::newRow("one word") << "case Kind::refused: return QStringLiteral(\"refused\");" << QStringList{};
    QTest::newRow("log line") << "qCDebug(lcCast) << \"Cast failed\";" << QStringList{};
}

void TestStringTables::literalScanner()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QCOMPARE(englishMessages(source), found);
}

// Words a screen writes straight into what it shows (a text, a tooltip, a
// placeholder, a label of a row of choices) instead of a key.
QStringList TestStringTables::screenLiterals(const QString &text)
{
    // The literal must follow the colon directly, so a call such as Lang.localized("...") is left
    // alone. The lookbehind rejects longer names: "subtitle:" is not title and "palette.text:" is
    // not text. ToolTip.text has its own branch because its dot would be rejected too. Unlike in
    // englishMessages, one word of two letters is enough.
    static const QRegularExpression property(QStringLiteral(
        "(?:(?<![\\w.])(?:text|help|title|placeholderText|label)|\\bToolTip\\.text)\\s*:\\s*\"([^\"]*[A-Za-z]{2,}[^\"]*)\""));
    // A whole literal of this shape is taken for a key, whether or not a table holds it; checking
    // that is left to usedKeysExistInEveryLanguage.
    static const QRegularExpression key(QStringLiteral("^[a-z][a-z0-9_]*(?:\\.[a-z0-9_]+)+$"));
    // Names and marks that read the same in every language, and examples of
    // what to type.
    static const QRegularExpression languageFree(QStringLiteral(
        "^(?:Kalvane|OpenSubtitles|VIP|HD|REC|English|Hrvatski|\\d+ min|https?://.*|[0-9A-F]{2}(?::[0-9A-FX]{2}){5})$"));
    QStringList out;
    for (const auto &m : property.globalMatch(text)) {
        const QString words = m.captured(1);
        if (!key.match(words).hasMatch() && !languageFree.match(words).hasMatch())
            out << words;
    }
    return out;
}

void TestStringTables::screenWordsGoThroughTheTables()
{
    const QString root = sourceDir() + QStringLiteral("/src/");
    QStringList problems;
    // Paths come sorted and matches follow file order, so the report needs no sorting of its own.
    for (const QString &path : sourceFiles()) {
        if (!path.endsWith(QLatin1String(".qml")))
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        for (const QString &words : screenLiterals(QString::fromUtf8(file.readAll())))
            problems << QStringLiteral("%1: \"%2\" is shown without the string table").arg(QString(path).remove(root), words);
    }
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestStringTables::screenLiteralScanner_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");

    // Two things in one row: a single capitalised word is reported, while "white" beside it is
    // not, since color is not among the watched properties.
    QTest::newRow("badge") << "Text { text: \"LIVE\"; color: \"white\" }" << QStringList{"LIVE"};
    QTest::newRow("tooltip in a row of choices") << "model: [{ mode: \"shelf\", help: \"Shelf\" }]" << QStringList{"Shelf"};
    QTest::newRow("tooltip") << "ToolTip.text: \"Refresh\"" << QStringList{"Refresh"};
    QTest::newRow("key") << "title: \"player.title\"" << QStringList{};
    QTest::newRow("looked up") << "text: Lang.localized(\"live.badge\")" << QStringList{};
    QTest::newRow("name") << "text: \"OpenSubtitles\"" << QStringList{};
    QTest::newRow("example address") << "placeholderText: \"http://server.example\"" << QStringList{};
    QTest::newRow("colour") << "color: \"white\"" << QStringList{};
    // The same word as a real text: would be reported; the dot before text is what rules it out.
    QTest::newRow("palette colour") << "palette.text: \"white\"" << QStringList{};
}

void TestStringTables::screenLiteralScanner()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QCOMPARE(screenLiterals(source), found);
}

// Runs on QCoreApplication, which suffices because the tests only read files and match text. The
// moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_GUILESS_MAIN(TestStringTables)
#include "tst_string_tables.moc"
