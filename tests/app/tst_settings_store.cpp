/*
 * Checks a settings store kept in one JSON file: typed reads, saving, key rules, recovery from
 * damage and file permissions. The tests put raw bytes in place or let a store write them, then
 * compare the store's answers with the file, often through a second store on the same path. Saves
 * run beside the caller, so a test has to poll the file, call sync() or close the store before it
 * relies on what is on disk. A file that cannot be read is set aside whole, and its values come
 * back from the last good copy if there is one.
 */
#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;

namespace {

// Each value probes one conversion. 3000000000 is above 2147483647, the largest signed 32-bit
// number. 9007199254740993 is 2^53 + 1, which a double cannot hold and would round to
// 9007199254740992, so reading it exactly shows that integers do not pass through a double.
const QByteArray kTypedFile = R"({
  "flag": true, "off": false, "one": 1, "zero": 0, "oneDouble": 1.0, "two": 2, "half": 1.5,
  "text": "text", "numberText": "10", "nothing": null, "list": [1, 2], "object": {"a": 1},
  "big": 3000000000, "negative": -7, "huge": 9007199254740993
})";

// Replaces the whole file. The QFile closes at the end of the function, which flushes the bytes,
// so a store can be opened on the path straight away. If the file cannot be opened, the test is
// marked as failed, but QVERIFY returns only from this helper and the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads as no bytes, which parse to an empty object. The polling checks rely on
// this while the file has yet to appear.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns "no value" into an invalid QVariant, so that one expected column serves all four getters.
// The type is kept, which is why the integer rows expect a qint64.
template<typename T>
QVariant asVariant(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

} // namespace

// Every test works in a temporary folder of its own, so rows cannot see each other's files or
// backups.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void typedValues_data();
    void typedValues();
    void writeThrough();
    void changesKeepTheirOrder();
    void keysFollowQSettings_data();
    void keysFollowQSettings();
    void textsReadAsTheJsonReaderReadsThem_data();
    void textsReadAsTheJsonReaderReadsThem();
    void unreadableFile_data();
    void unreadableFile();
    void keepUnreadableValue();
    void lastGoodCopyRestoresADamagedFile_data();
    void lastGoodCopyRestoresADamagedFile();
    void onlyTheOwnerMayRead_data();
    void onlyTheOwnerMayRead();
};

// A value of the wrong type reads as absent, never as a default. Booleans accept 0, 1 and 1.0 but
// not 2 or 1.5. Integers accept Booleans but no fractions, while doubles accept whole numbers but
// no Booleans. Text is not converted, so "10" is neither an integer nor a double, and null reads
// as absent.
void TestSettingsStore::typedValues_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected"); // invalid: absent

    const QVariant absent;
    QTest::newRow("bool true") << "bool" << "flag" << QVariant(true);
    QTest::newRow("bool false") << "bool" << "off" << QVariant(false);
    QTest::newRow("bool from 1") << "bool" << "one" << QVariant(true);
    QTest::newRow("bool from 1.0") << "bool" << "oneDouble" << QVariant(true);
    QTest::newRow("bool from 0") << "bool" << "zero" << QVariant(false);
    QTest::newRow("bool from 2") << "bool" << "two" << absent;
    QTest::newRow("bool from 1.5") << "bool" << "half" << absent;
    QTest::newRow("bool from text") << "bool" << "text" << absent;
    QTest::newRow("bool from null") << "bool" << "nothing" << absent;
    QTest::newRow("bool missing") << "bool" << "missing" << absent;
    QTest::newRow("int") << "int" << "two" << QVariant(qint64(2));
    QTest::newRow("int beyond 32 bits") << "int" << "big" << QVariant(qint64(3000000000LL));
    QTest::newRow("int beyond 2^53 kept exact") << "int" << "huge" << QVariant(qint64(9007199254740993LL));
    QTest::newRow("int negative") << "int" << "negative" << QVariant(qint64(-7));
    QTest::newRow("int from Boolean") << "int" << "flag" << QVariant(qint64(1));
    QTest::newRow("int from fraction") << "int" << "half" << absent;
    QTest::newRow("int from digits text") << "int" << "numberText" << absent;
    QTest::newRow("int from list") << "int" << "list" << absent;
    QTest::newRow("double") << "double" << "half" << QVariant(1.5);
    QTest::newRow("double from whole") << "double" << "two" << QVariant(2.0);
    QTest::newRow("double from Boolean") << "double" << "flag" << absent;
    QTest::newRow("double from text") << "double" << "numberText" << absent;
    QTest::newRow("string") << "string" << "text" << QVariant(QStringLiteral("text"));
    QTest::newRow("string from number") << "string" << "one" << absent;
    QTest::newRow("string from null") << "string" << "nothing" << absent;
    QTest::newRow("string missing") << "string" << "missing" << absent;
}

// Calls the getter named by the row on a store opened over the same fixed file.
void TestSettingsStore::typedValues()
{
    QFETCH(QString, getter);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    writeFile(path, kTypedFile);
    SettingsStore store(path);
    // An empty backup path means the file was parsed. Without this check, a store that had
    // rejected the file and started empty would satisfy every row that expects an absent value.
    QVERIFY(store.recoveredBackupPath().isEmpty());

    QVariant actual;
    if (getter == "bool")
        actual = asVariant(store.boolValue(key));
    else if (getter == "int")
        actual = asVariant(store.intValue(key));
    else if (getter == "double")
        actual = asVariant(store.doubleValue(key));
    else
        actual = asVariant(store.stringValue(key));
    QCOMPARE(actual, expected);

    // Lists and objects have no typed getter here and are read as raw JSON. A missing key gives
    // undefined, which differs from a stored null.
    QCOMPARE(store.jsonValue("list"), QJsonValue(QJsonArray{1, 2}));
    QCOMPARE(store.jsonValue("object"), QJsonValue(QJsonObject{{"a", 1}}));
    QVERIFY(store.jsonValue("missing").isUndefined());
}

void TestSettingsStore::writeThrough()
{
    QTemporaryDir dir;
    // The "sub" folder does not exist yet, so the store has to create it before its first save.
    const QString path = dir.filePath("sub/settings.json");
    SettingsStore store(path);
    QSignalSpy changed(&store, &SettingsStore::valueChanged);

    store.setValue("autoTestServers", false);
    store.setValue("testTimeout", 25);
    store.setValue("appLanguage", QStringLiteral("hr"));
    store.setJsonValue("saved", QJsonArray{QJsonObject{{"name", "A"}}});
    // The setters signal before they return, without waiting for the save, so the count can be
    // checked at once. The key is the signal's first argument.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("autoTestServers"));

    // On disk by itself, in JSON's own types, without any explicit save.
    // The save runs beside the caller, so the file is polled.
    QTRY_VERIFY(QJsonDocument::fromJson(readFile(path)).object().contains("saved"));
    const QJsonObject disk = QJsonDocument::fromJson(readFile(path)).object();
    QCOMPARE(disk.value("autoTestServers"), QJsonValue(false));
    QCOMPARE(disk.value("testTimeout"), QJsonValue(25));
    QCOMPARE(disk.value("appLanguage"), QJsonValue("hr"));
    QCOMPARE(disk.value("saved"), QJsonValue(QJsonArray{QJsonObject{{"name", "A"}}}));

    // Opened while the first store is still alive, so this also covers two stores on one path.
    SettingsStore reopened(path);
    QCOMPARE(reopened.boolValue("autoTestServers"), false);
    QCOMPARE(reopened.intValue("testTimeout"), 25);
    QCOMPARE(reopened.stringValue("appLanguage"), QStringLiteral("hr"));

    store.remove("testTimeout");
    QVERIFY(!store.contains("testTimeout"));
    QTRY_VERIFY(!QJsonDocument::fromJson(readFile(path)).object().contains("testTimeout"));
    // Removing a key signals as well, which makes five after the four assignments.
    QCOMPARE(changed.count(), 5);
}

// Runs the same changes on the store and on a plain JSON object, then expects both to agree during
// the burst, after closing and after reopening.
void TestSettingsStore::changesKeepTheirOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    QJsonObject expected;
    {
        SettingsStore store(path);
        // A burst of changes, many to the same keys, saved while it goes on.
        for (int i = 0; i < 300; ++i) {
            // Seven keys take turns while every fifth step removes one. As 7 and 5 share no
            // factor, each key is both set and removed over time: key4 is removed at step 4, set
            // to 11 at step 11 and removed again at step 39.
            const QString key = QStringLiteral("key%1").arg(i % 7);
            if (i % 5 == 4) {
                store.remove(key);
                expected.remove(key);
            } else {
                store.setValue(key, i);
                expected.insert(key, i);
            }
            // A store opened meanwhile reads every change made so far.
            if (i == 150) {
                SettingsStore peer(path);
                for (auto it = expected.begin(); it != expected.end(); ++it)
                    QCOMPARE(peer.jsonValue(it.key()), it.value());
                // The loop above checks only keys that should exist. key4 was removed at step 144
                // and is not set again before step 151, so here it must be absent, and a lost
                // removal would show.
                QCOMPARE(peer.contains("key4"), expected.contains("key4"));
            }
        }
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(store.jsonValue(it.key()), it.value());
        // Closing the store saves what is still queued.
    }
    // Comparing the whole object also catches keys that should have gone, which the loops over the
    // expected keys cannot see. The store was closed by the end of the block, so no polling is
    // needed.
    QCOMPARE(QJsonDocument::fromJson(readFile(path)).object(), expected);
    SettingsStore reopened(path);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(reopened.jsonValue(it.key()), it.value());

    // An explicit save waits for the file.
    reopened.setValue("last", QStringLiteral("yes"));
    // sync() returns once the save is done and reports whether it worked, so the next line may
    // read the file directly.
    QVERIFY(reopened.sync());
    QCOMPARE(QJsonDocument::fromJson(readFile(path)).object().value("last"), QJsonValue("yes"));
}

// Slashes separate groups, and leading, trailing or doubled ones are dropped, so "/a//b/" is the
// key "a/b". A group on its own is not a key. Removing a name also removes what lies below it, but
// only at a slash: removing "a" takes "a/b" and leaves "ab". Removing a child leaves its parent.
void TestSettingsStore::keysFollowQSettings_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("removed"); // empty: nothing removed
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("present");

    QTest::newRow("plain") << "a" << "" << "a" << true;
    QTest::newRow("stray slashes") << "/a//b/" << "" << "a/b" << true;
    QTest::newRow("read with stray slashes") << "a/b" << "" << "//a/b" << true;
    QTest::newRow("a group is no key") << "a/b" << "" << "a" << false;
    QTest::newRow("removing a key") << "a" << "a" << "a" << false;
    QTest::newRow("removing its group") << "a/b" << "a" << "a/b" << false;
    QTest::newRow("a longer name is no child") << "ab" << "a" << "ab" << true;
    QTest::newRow("removing a child") << "a" << "a/b" << "a" << true;
}

// Writes one key, may remove another, then asks for a third name, both in the live store and after
// reopening.
void TestSettingsStore::keysFollowQSettings()
{
    QFETCH(QString, written);
    QFETCH(QString, removed);
    QFETCH(QString, read);
    QFETCH(bool, present);

    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        SettingsStore store(path);
        store.setValue(written, 1);
        if (!removed.isEmpty())
            store.remove(removed);
        QCOMPARE(store.contains(read), present);
        // intValue() has to agree with contains(): the stored 1 when the key is present, no value
        // when it is not.
        QCOMPARE(store.intValue(read), present ? std::optional<qint64>(1) : std::nullopt);
    }
    // What was kept in memory is what the file holds.
    SettingsStore reopened(path);
    // The first store closed at the end of the block and saved its changes, so this reads the
    // result from disk.
    QCOMPARE(reopened.contains(read), present);
}

// Unreadable means anything but a JSON object. A top-level array is valid JSON and still counts as
// unreadable, while an empty file is taken as a store with no values yet.
void TestSettingsStore::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("readable");

    QTest::newRow("truncated JSON") << QByteArray(R"({"appLanguage": "hr", "testTim)") << false;
    QTest::newRow("top level array") << QByteArray(R"(["appLanguage"])") << false;
    // The length is given because the bytes start with a zero, where a plain C string would end.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe garbage", 12) << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("valid") << QByteArray(R"({"appLanguage": "hr"})") << true;
}

void TestSettingsStore::textsReadAsTheJsonReaderReadsThem_data()
{
    // Stored lists are long texts full of escapes; every form of text and
    // value reads as the general JSON reader has it, and what it refuses
    // is refused.
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("escapes") << QByteArray(R"({"list": "[\n    {\"name\": \"a\\/b \\\\ \\t\"}\n]", "k\u00e9y": 1})");
    // Holds the same emoji twice, once as an escaped surrogate pair and once as plain UTF-8, along
    // with an escaped zero character inside a text.
    QTest::newRow("unicode") << QByteArray(R"({"a": "\u017e\u0161 \ud83d\ude00 \u0000 žš 😀", "b": "\b\f\r"})");
    // Brackets and braces inside texts must not be taken for the end of the list or object around
    // them.
    QTest::newRow("nested and scalars") << QByteArray(R"( { "o" : {"x": "}", "y": [1, "]", {"z": null}]}, "n": -0.5e3 , "t":true,"f":false, "z": null } )");
    QTest::newRow("empty") << QByteArray("{}");
    QTest::newRow("repeated key") << QByteArray(R"({"a": "first", "a": "second"})");
    QTest::newRow("bad escape") << QByteArray(R"({"a": "\q"})");
    QTest::newRow("lone surrogate") << QByteArray(R"({"a": "\ud83d x"})");
    // Not a raw literal, so the text contains a real line break and not the escape for one.
    QTest::newRow("control character") << QByteArray("{\"a\": \"line\nbreak\"}");
    // The byte c3 opens a two-byte UTF-8 sequence, but 28 is an ordinary bracket and cannot
    // complete it.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"a\": \"\xc3\x28\"}");
    QTest::newRow("text after") << QByteArray(R"({"a": "b"} x)");
    QTest::newRow("missing comma") << QByteArray(R"({"a": "b" "c": 1})");
    QTest::newRow("trailing comma") << QByteArray(R"({"a": "b",})");
    QTest::newRow("open text") << QByteArray(R"({"a": "b)");
}

// The rows give no expected result, because Qt's own JSON parser decides it: the store must accept
// and refuse the same input, and read the same values. A new case therefore needs only its bytes.
void TestSettingsStore::textsReadAsTheJsonReaderReadsThem()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    writeFile(path, contents);
    SettingsStore store(path);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(contents, &err);
    // The object test is needed besides the error code, since a file holding only a list parses
    // without error.
    const bool readable = err.error == QJsonParseError::NoError && doc.isObject();
    // A store that refuses a file sets it aside, so an empty backup path means the file was
    // accepted.
    QCOMPARE(store.recoveredBackupPath().isEmpty(), readable);
    if (!readable)
        return;
    const QJsonObject o = doc.object();
    QCOMPARE(store.keptAsideKeys(), QStringList());
    for (auto it = o.begin(); it != o.end(); ++it)
        QCOMPARE(store.value(it.key()), it.value().toVariant());
    // Not every row has these keys, so contains() is compared for absent keys as well as present
    // ones.
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("list"), QStringLiteral("o")})
        QCOMPARE(store.contains(key), o.contains(key));
}

// Follows a bad file from being set aside, through new saves, to a second bad file on the same
// path.
void TestSettingsStore::unreadableFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, readable);

    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    writeFile(path, contents);

    SettingsStore store(path);
    if (readable) {
        QVERIFY(store.recoveredBackupPath().isEmpty());
        // Opening a readable file leaves nothing beside it, neither a backup nor a copy.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.json"});
        return;
    }
    // The bad file is kept whole beside the store, and the store starts empty.
    const QString backup = store.recoveredBackupPath();
    QVERIFY(!backup.isEmpty());
    QVERIFY(QFileInfo(backup).fileName().startsWith("settings.json.unreadable-"));
    // The backup must hold the same bytes as the bad file, so that nothing in it is lost.
    QCOMPARE(readFile(backup), contents);
    QVERIFY(!store.stringValue("appLanguage"));

    // New values are written to a fresh file; the backup is left alone.
    store.setValue("appLanguage", QStringLiteral("en"));
    QTRY_COMPARE(QJsonDocument::fromJson(readFile(path)).object().value("appLanguage"), QJsonValue("en"));
    QCOMPARE(readFile(backup), contents);

    // A second bad file in the same second gets a backup of its own.
    const QByteArray second = contents + "second";
    writeFile(path, second);
    SettingsStore again(path);
    QVERIFY(!again.recoveredBackupPath().isEmpty());
    // A backup name made from the time alone would be the same here and would overwrite the first
    // backup.
    QVERIFY(again.recoveredBackupPath() != backup);
    QCOMPARE(readFile(again.recoveredBackupPath()), second);
    QCOMPARE(readFile(backup), contents);
}

// Covers a single value that its reader cannot use, in a file that is otherwise fine.
void TestSettingsStore::keepUnreadableValue()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("settings.json"));
    const QJsonValue bad = QJsonValue(QStringLiteral("not a list"));
    store.setJsonValue("saved_list", bad);

    // Copies the value to the same key with ".unreadable" added. It has to be called before the
    // key is overwritten, because the next line replaces the only other copy.
    store.keepUnreadable("saved_list");
    store.setJsonValue("saved_list", QJsonArray{});
    QCOMPARE(store.jsonValue("saved_list.unreadable"), bad);
    QCOMPARE(store.jsonValue("saved_list"), QJsonValue(QJsonArray{}));

    SettingsStore reopened(dir.filePath("settings.json"));
    QCOMPARE(reopened.jsonValue("saved_list.unreadable"), bad);

    // A key that holds nothing has nothing to keep, so no empty copy may appear.
    store.keepUnreadable("never_stored");
    QVERIFY(!store.contains("never_stored.unreadable"));
    // The key is noted once, for the notice that tells the user.
    QSignalSpy noted(&store, &SettingsStore::keptAside);
    store.keepUnreadable("saved_list");
    QCOMPARE(store.keptAsideKeys(), QStringList{"saved_list"});
    QCOMPARE(noted.count(), 0);
}

void TestSettingsStore::lastGoodCopyRestoresADamagedFile_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    // An empty file counts as damage here because a last good copy exists. Without such a copy,
    // the same empty file is a normal start, as unreadableFile() expects.
    QTest::newRow("cut to nothing") << "empty";
    QTest::newRow("overwritten with junk") << "junk";
}

// Saves a few values, damages the file, and expects the next store to bring them back from the
// copy kept beside it.
void TestSettingsStore::lastGoodCopyRestoresADamagedFile()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QString lastGood = SettingsStore::lastGoodPath(path);
    QCOMPARE(lastGood, path + ".last-good");
    // A list stored as one text, so its quotes are escaped in the file and must survive both the
    // save and the restore.
    const QString servers = QStringLiteral("[{\"id\":\"AAAAAAAA-0000-0000-0000-000000000001\",\"name\":\"Home\"}]");
    {
        SettingsStore store(path);
        store.setValue("saved_servers_v3", servers);
        store.setJsonValue("favCh_host", QJsonArray{"fav_ch_host_1"});
        store.setValue("appLanguage", QStringLiteral("hr"));
        // The copy is compared with the file next, so the save has to be complete by then.
        QVERIFY(store.sync());
        // After a save that went through, the copy beside the file is that file.
        QCOMPARE(readFile(lastGood), readFile(path));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther;
        // The copy holds the same values as the settings file, so group and others may neither
        // read nor write it.
        QCOMPARE(QFile::permissions(lastGood) & others, QFileDevice::Permissions());
    }
    // Read after the first store has closed, so no late save can write over the damage made below.
    const QByteArray whole = readFile(path);
    // Half of the file loses at least the closing brace and no longer parses. The junk needs its
    // length spelled out because it begins with zero bytes.
    QByteArray damaged = damage == "cut" ? whole.left(whole.size() / 2)
                         : damage == "empty" ? QByteArray()
                                             : QByteArray("\0\0\0\0garbage", 11);
    writeFile(path, damaged);

    SettingsStore store(path);
    QVERIFY(store.restoredFromLastGood());
    QVERIFY(store.lastGoodTime().isValid());
    QCOMPARE(store.stringValue("saved_servers_v3").value_or(QString()), servers);
    QCOMPARE(store.jsonValue("favCh_host"), QJsonValue(QJsonArray{"fav_ch_host_1"}));
    QCOMPARE(store.stringValue("appLanguage").value_or(QString()), QStringLiteral("hr"));
    // The damaged file is kept whole, and the file itself holds the restored values again.
    QCOMPARE(readFile(store.recoveredBackupPath()), damaged);
    QTRY_COMPARE(QJsonDocument::fromJson(readFile(path)).object().value("appLanguage"), QJsonValue("hr"));

    // Opened again, nothing is wrong any more.
    store.sync();
    SettingsStore again(path);
    QVERIFY(!again.restoredFromLastGood());
    QVERIFY(again.recoveredBackupPath().isEmpty());
    QCOMPARE(again.stringValue("saved_servers_v3").value_or(QString()), servers);
}

// The second case stands for an installation whose folder and file were created with wider
// permissions. They have to be narrowed, not only set correctly on new files.
void TestSettingsStore::onlyTheOwnerMayRead_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file and folder") << false;
    QTest::newRow("older file readable by all") << true;
}

// The folder and the file must both end up closed to group and others, whether the store created
// them or found them there.
void TestSettingsStore::onlyTheOwnerMayRead()
{
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString folder = dir.filePath("Kalvane");
    const QString path = folder + "/settings.json";
    if (existing) {
        QVERIFY(QDir().mkpath(folder));
        // Qt's permission flags take one hex digit each for owner, user, group and others, so
        // 0x7755 is the usual 755 and 0x6644 below is 644. Octal numbers would set other bits.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"appLanguage":"hr"})");
        file.close();
        QFile::setPermissions(path, QFileDevice::Permissions(0x6644));
    }
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The execute bits are in the mask because on a folder they allow entering it, even where its
    // contents cannot be listed.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    {
        SettingsStore store(path);
        // Forces a save, so the permissions are checked on a file the store has written. The save
        // is complete once the store closes at the end of the block.
        store.setValue("savedUser", QStringLiteral("ana"));
        // Narrowing the permissions must not cost the stored value: the older file still gives
        // "hr", while a new store has nothing.
        QCOMPARE(store.stringValue("appLanguage"), existing ? std::optional<QString>("hr") : std::nullopt);
    }
    QVERIFY((QFile::permissions(path) & owner) == owner);
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
    // The owner needs the execute bit to reach anything inside the folder, so taking it away with
    // the others would lock the store out of its own file.
    QVERIFY(QFile::permissions(folder) & QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
