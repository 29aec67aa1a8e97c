// The log writer, the home-folder rule, the creation of the database file and the file moves it relies on.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/files.h"
#include "store/funkcje.h"
#include "store/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Each _data slot feeds the slot after it one row at a time, and each test makes its own temporary
// folder to work in.
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void homeFolderRule_data();
    void homeFolderRule();

    void writeLogAppendsOneLine_data();
    void writeLogAppendsOneLine();
    void writeLogFailures_data();
    void writeLogFailures();

    void schemaReadBack_data();
    void schemaReadBack();
    void schemaHoldsNothingElse();
    void seedKinds();
    void idsOfNewRows();
    void defaultsOfNewItem();
    void successIsLoggedOnce();
    void existingFileIsLeftAlone();
    void anotherStartIsQuicker();
    void failedCreation_data();
    void failedCreation();
    void moveWithoutReplacing_data();
    void moveWithoutReplacing();
    void copyToNew_data();
    void copyToNew();
};

// "<unset>" removes the variable, while an empty QString sets it empty. The rows fix the rule:
// HOME if non-empty, else the first non-empty of TEMP, TMP and TMPDIR in that order, else /tmp/.
// The result ends in exactly one slash, so /t2/ stays as it is while /home/user gains one.
void TestStore::homeFolderRule_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("tmp");
    QTest::addColumn<QString>("tmpdir");
    QTest::addColumn<QString>("expected");

    const QString unset = u"<unset>"_s;
    QTest::newRow("home without slash") << u"/home/user"_s << u"/t1"_s << unset << unset << u"/home/user/"_s;
    QTest::newRow("home with slash") << u"/home/user/"_s << unset << unset << unset << u"/home/user/"_s;
    QTest::newRow("home empty: TEMP") << QString() << u"/t1"_s << u"/t2"_s << u"/t3"_s << u"/t1/"_s;
    QTest::newRow("home unset: TMP") << unset << QString() << u"/t2/"_s << u"/t3"_s << u"/t2/"_s;
    QTest::newRow("only TMPDIR") << unset << unset << QString() << u"/t3"_s << u"/t3/"_s;
    QTest::newRow("nothing: /tmp/") << QString() << QString() << unset << unset << u"/tmp/"_s;
    QTest::newRow("polish letters") << u"/home/żółw"_s << unset << unset << unset << u"/home/żółw/"_s;
}

void TestStore::homeFolderRule()
{
    QFETCH(QString, home);
    QFETCH(QString, temp);
    QFETCH(QString, tmp);
    QFETCH(QString, tmpdir);
    QFETCH(QString, expected);

    TempHome restore;
    const auto set = [](const char* name, const QString& value) {
        if (value == u"<unset>")
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    };
    set("HOME", home);
    set("TEMP", temp);
    set("TMP", tmp);
    set("TMPDIR", tmpdir);
    QCOMPARE(homeFolder(), expected);
}

// after lists the messages as logMessages returns them: it strips each line's stamp and marks a
// line without one with "(unstamped) ".
void TestStore::writeLogAppendsOneLine_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("new file") << QStringList() << u"Baza danych [/x] utworzona."_s
                              << QStringList{u"Baza danych [/x] utworzona."_s};
    QTest::newRow("existing lines stay") << QStringList{u"2024-01-01 10:00:00 | pierwsza"_s} << u"druga"_s
                                         << QStringList{u"(unstamped) 2024-01-01 10:00:00 | pierwsza"_s, u"druga"_s};
    // WriteLog writes the message as it is, so only the part before the break follows the stamp,
    // and the rest stands on a line of its own without one.
    QTest::newRow("message with line breaks is written unchanged")
        << QStringList() << u"jeden\ndwa"_s << QStringList{u"jeden"_s, u"(unstamped) dwa"_s};
    // The trailing blank of a placeholder line is kept, not trimmed.
    QTest::newRow("trailing blank kept") << QStringList() << u"Wygenerowano [/a/b.png] "_s
                                         << QStringList{u"Wygenerowano [/a/b.png] "_s};
}

void TestStore::writeLogAppendsOneLine()
{
    QFETCH(QStringList, before);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    TempHome home;
    // WriteLog takes the log's path, so the log here sits directly under the temporary home rather
    // than in a data folder.
    const QString log = home.path() + u"/zelt.log"_s;
    if (!before.isEmpty()) {
        // The old line was written with a stamp of its own; the helper below reads it as unstamped text.
        writeFile(log, (u"(unstamped) "_s + before.join(u'\n') + u'\n').toUtf8());
    }
    // Both bounds are widened by a second because the stamp holds whole seconds. The lower bound
    // is also cut to its second in the check below, so a call at 12:00:05.700 gives a bound of
    // 12:00:04.000, which a stamp of 12:00:05 passes.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    WriteLog(message, log);
    const QDateTime end = QDateTime::currentDateTime().addSecs(1);

    QStringList messages = logMessages(log);
    for (QString& m : messages)
        m.replace(u"(unstamped) (unstamped) "_s, u"(unstamped) "_s);
    QCOMPARE(messages, after);

    // The new line follows the old ones, at the index equal to their count: 0 in a new file, 1
    // after one old line.
    const QString newLine = readLines(log).at(before.size());
    // The first 19 characters are the stamp in yyyy-MM-dd HH:mm:ss form, followed by " | " at
    // positions 19 to 21 and then the message.
    const QDateTime stamp = QDateTime::fromString(newLine.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
    QVERIFY2(stamp.isValid(), qPrintable(newLine));
    QVERIFY(stamp >= start.addMSecs(-start.time().msec()) && stamp <= end);
    QCOMPARE(newLine.mid(19, 3), u" | "_s);

    // After the write the file ends in a newline, which keeps the next call's line separate.
    QVERIFY(fileBytes(log).endsWith('\n'));
}

void TestStore::writeLogFailures_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder missing") << u"brak/zelt.log"_s;
    QTest::newRow("log is a folder") << u"folder.log"_s;
}

// WriteLog throws IoError when it cannot write. It does not make the missing folder, and it does
// not disturb a folder standing under the log's name.
void TestStore::writeLogFailures()
{
    QFETCH(QString, relativePath);
    TempHome home;
    QDir(home.path()).mkdir(u"folder.log"_s);
    const QString log = home.path() + u'/' + relativePath;

    QVERIFY_THROWS_EXCEPTION(IoError, WriteLog(u"x"_s, log));
    QVERIFY(!QFileInfo(home.path() + u"/brak"_s).exists());
    QVERIFY(QFileInfo(home.path() + u"/folder.log"_s).isDir());
}

namespace {

struct ColumnInfo
{
    QString name, type;
    bool notNull;
    QVariant defaultValue;
    int pk;
};

QList<ColumnInfo> tableInfo(SideConnection& db, const QString& table)
{
    QSqlQuery query(db.db());
    query.exec(u"PRAGMA table_info("_s + table + u')');
    QList<ColumnInfo> columns;
    while (query.next())
        columns.append({query.value(1).toString(), query.value(2).toString(), query.value(3).toBool(), query.value(4),
                        query.value(5).toInt()});
    return columns;
}

} // namespace

// Each line reads name, declared type, 1 for NOT NULL, the default as SQL text or - for none, and
// the primary-key position. Defaults come back as written, so '' keeps its quotes and 0.00 its
// decimals.
void TestStore::schemaReadBack_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns"); // name type notnull default pk, one column per line

    QTest::newRow("tvr_data") << u"tvr_data"_s << uR"(id INTEGER 0 - 1
osoba_id INTEGER 1 0 0
rodzaj_id INTEGER 1 0 0
nazwa TEXT 1 '' 0
opis TEXT 0 - 0
numer_ident TEXT 1 '' 0
marka TEXT 1 '' 0
model TEXT 1 '' 0
rozmiar TEXT 1 '' 0
kolor TEXT 1 '' 0
wartosc REAL 1 0.00 0
imei_1 TEXT 1 '' 0
imei_2 TEXT 1 '' 0
mac_1 TEXT 1 '' 0
mac_2 TEXT 1 '' 0
mac_3 TEXT 1 '' 0
opis_zdarzenia TEXT 0 - 0
data_zag TEXT 0 - 0
data_wpisu TEXT 0 - 0
data_publikacji TEXT 0 - 0
data_zakupu TEXT 0 - 0
dow_zakupu TEXT 0 - 0
foto_autor INTEGER 1 0 0
osw_prawda INTEGER 1 0 0
police_zgloszenie INTEGER 1 0 0
police_numer TEXT 0 - 0
police_data TEXT 0 - 0
odzysk INTEGER 1 0 0
odzysk_zelt INTEGER 1 0 0
odzysk_data TEXT 0 - 0
odzysk_opis TEXT 0 - 0
is_active INTEGER 0 - 0
is_deleted INTEGER 1 0 0
is_archived INTEGER 1 0 0)"_s;
    QTest::newRow("tvr_images") << u"tvr_images"_s << uR"(id INTEGER 0 - 1
secure_id TEXT 0 - 0
data_id INTEGER 0 - 0
filename TEXT 0 - 0
image_order INTEGER 0 - 0
image_public INTEGER 0 - 0
data_czas TEXT 0 - 0
perceptual_hash TEXT 0 - 0)"_s;
    QTest::newRow("tvr_rodzaj") << u"tvr_rodzaj"_s << uR"(id INTEGER 0 - 1
nazwa TEXT 0 - 0
foto TEXT 0 - 0
opis TEXT 0 - 0)"_s;
}

void TestStore::schemaReadBack()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);

    TempHome home;
    createRegister(home);
    SideConnection db(home.databaseFile());

    QStringList actual;
    // Formats each column as one line in the row's own text, so the comparison points at the first
    // column that differs.
    for (const ColumnInfo& c : tableInfo(db, table))
        actual.append(u"%1 %2 %3 %4 %5"_s.arg(c.name, c.type)
                          .arg(int(c.notNull))
                          .arg(c.defaultValue.isNull() ? u"-"_s : c.defaultValue.toString())
                          .arg(c.pk));
    QCOMPARE(actual, columns.split(u'\n'));
}

// A new register holds its three tables and the engine's sequence table, and nothing else.
// tvr_data is the only one made without AUTOINCREMENT, which idsOfNewRows shows in the ids.
void TestStore::schemaHoldsNothingElse()
{
    TempHome home;
    createRegister(home);
    SideConnection db(home.databaseFile());

    QSqlQuery query(db.db());
    QVERIFY(query.exec(u"SELECT type, name FROM sqlite_master ORDER BY name"_s));
    QStringList objects;
    while (query.next())
        objects.append(query.value(0).toString() + u' ' + query.value(1).toString());
    // sqlite_sequence is the engine's own record of the AUTOINCREMENT keys.
    QCOMPARE(objects, (QStringList{u"table sqlite_sequence"_s, u"table tvr_data"_s, u"table tvr_images"_s,
                                   u"table tvr_rodzaj"_s}));

    const QString dataSql = db.scalar(u"SELECT sql FROM sqlite_master WHERE name = 'tvr_data'"_s).toString();
    QVERIFY(!dataSql.contains(u"AUTOINCREMENT"_s));
    for (const QString& table : {u"tvr_images"_s, u"tvr_rodzaj"_s})
        QVERIFY(db.scalar(u"SELECT sql FROM sqlite_master WHERE name = ?"_s, {table})
                    .toString()
                    .contains(u"id INTEGER PRIMARY KEY AUTOINCREMENT"_s));
    QCOMPARE(db.scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), 0);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM tvr_images"_s).toInt(), 0);
}

// The kinds are read without ORDER BY and expected in id order. The first twelve carry '' for
// foto, the rest NULL for foto and opis, and the ids skip 17, 19 and 21 to 23.
void TestStore::seedKinds()
{
    TempHome home;
    createRegister(home);
    SideConnection db(home.databaseFile());

    QSqlQuery query(db.db());
    QVERIFY(query.exec(u"SELECT id, nazwa, foto, opis FROM tvr_rodzaj"_s));
    QStringList rows;
    const auto show = [](const QVariant& v) { return v.isNull() ? u"NULL"_s : u'\'' + v.toString() + u'\''; };
    while (query.next())
        rows.append(query.value(0).toString() + u' ' + show(query.value(1)) + u' ' + show(query.value(2)) + u' '
                    + show(query.value(3)));
    const QStringList expected = {
        u"1 'Rower' '' 'Rowery napędzane siłą mieśni'"_s,
        u"2 'Rower elektryczny' '' 'Rower ze wspomaganiem elektrycznym'"_s,
        u"3 'Motorower' '' ''"_s,
        u"4 'Telefon' '' 'Telefon komórkowy'"_s,
        u"5 'Tablet' '' ''"_s,
        u"6 'Laptop' '' ''"_s,
        u"7 'Komputer' '' 'Komputer stacjonarny / serwer'"_s,
        u"8 'Hulajnoga' '' ''"_s,
        u"9 'Hulajnoga elektryczna' '' ''"_s,
        u"10 'Inne' '' ''"_s,
        u"11 'Motocykl' '' ''"_s,
        u"12 'Samochód osobowy' '' ''"_s,
        u"13 'aaaa' NULL NULL"_s,
        u"14 'bbb' NULL NULL"_s,
        u"15 'ccc' NULL NULL"_s,
        u"16 'ddd' NULL NULL"_s,
        u"18 'qqq' NULL NULL"_s,
        u"20 'aaa' NULL NULL"_s,
        u"24 'sdadasd' NULL NULL"_s,
    };
    QCOMPARE(rows, expected);
}

// Without AUTOINCREMENT, tvr_data hands out the largest id again once that row is deleted, while
// tvr_images and tvr_rodzaj do not reuse a deleted id.
void TestStore::idsOfNewRows()
{
    TempHome home;
    createRegister(home);
    SideConnection db(home.databaseFile());

    QCOMPARE(addItem(db, u"a"_s), 1);
    QCOMPARE(addItem(db, u"b"_s), 2);
    db.exec(u"DELETE FROM tvr_data WHERE id = 2"_s);
    QCOMPARE(addItem(db, u"c"_s), 2); // the largest id comes back

    // Deleting image 1 and inserting again gives 2, not 1.
    db.exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'a.jpg', 1)"_s);
    QCOMPARE(db.scalar(u"SELECT last_insert_rowid()"_s).toInt(), 1);
    db.exec(u"DELETE FROM tvr_images"_s);
    db.exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'b.jpg', 1)"_s);
    QCOMPARE(db.scalar(u"SELECT last_insert_rowid()"_s).toInt(), 2);

    db.exec(u"INSERT INTO tvr_rodzaj (nazwa) VALUES ('Nowy')"_s);
    // 25 follows 24, the highest seed id, so a new kind does not take a gap such as 17.
    QCOMPARE(db.scalar(u"SELECT last_insert_rowid()"_s).toInt(), 25);
    db.exec(u"DELETE FROM tvr_rodzaj WHERE id = 25"_s);
    db.exec(u"INSERT INTO tvr_rodzaj (nazwa) VALUES ('Drugi')"_s);
    QCOMPARE(db.scalar(u"SELECT last_insert_rowid()"_s).toInt(), 26);
}

// Only the listed columns are written. Nullable columns without a default come back NULL, and the
// NOT NULL ones hold 0, wartosc included.
void TestStore::defaultsOfNewItem()
{
    TempHome home;
    createRegister(home);
    SideConnection db(home.databaseFile());
    // The columns the add-item dialog writes; everything else is left to the schema.
    db.exec(
        u"INSERT INTO tvr_data (osoba_id, nazwa, opis, numer_ident, marka, model, rozmiar, kolor, imei_1, "
        "imei_2, mac_1, mac_2, mac_3, rodzaj_id) VALUES (0, 'n', 'o', 's', '', '', '', '', '', '', '', '', '', 0)"_s);

    QSqlQuery query(db.db());
    QVERIFY(query.exec(u"SELECT * FROM tvr_data"_s));
    QVERIFY(query.next());
    for (const QString& column :
         {u"opis_zdarzenia"_s, u"data_zag"_s, u"data_wpisu"_s, u"data_publikacji"_s, u"data_zakupu"_s, u"dow_zakupu"_s,
          u"police_numer"_s, u"police_data"_s, u"odzysk_data"_s, u"odzysk_opis"_s, u"is_active"_s})
        QVERIFY2(query.value(column).isNull(), qPrintable(column));
    for (const QString& column : {u"wartosc"_s, u"foto_autor"_s, u"osw_prawda"_s, u"police_zgloszenie"_s, u"odzysk"_s,
                                  u"odzysk_zelt"_s, u"is_deleted"_s, u"is_archived"_s}) {
        QVERIFY2(!query.value(column).isNull(), qPrintable(column));
        QCOMPARE(query.value(column).toDouble(), 0.0);
    }
}

namespace {

// A register as another start would have made it, with one item of its own, under name in the data folder.
QString otherRegister(const TempHome& home, const QString& name)
{
    // The created line this writes is removed with the log below, so the calling test's log holds
    // only its own lines.
    const QString file = home.dataDir() + u'/' + name;
    Connection connection(u"other-start"_s);
    connection.setProtocol(u"sqlite"_s);
    if (!CreateDatabase(connection, file))
        qFatal("could not create %s", qPrintable(file));
    {
        // The scope closes the connection before the file is returned, since callers rename it
        // into place.
        SideConnection db(file);
        addItem(db, u"Rower innego startu"_s);
    }
    QFile::remove(home.logFile());
    return file;
}

// Removes the observer when the test ends, however it ends.
struct ObserverGuard
{
    // The observer applies to every CreateDatabase call, so leaving it set would act on each later
    // creation in the process.
    ~ObserverGuard() { setCreationObserver({}); }
};

} // namespace

// After a successful creation the connection is left unconnected but set to the register's path,
// the failure text stays empty, and exactly one created line is logged.
void TestStore::successIsLoggedOnce()
{
    TempHome home;
    QDir().mkpath(home.dataDir());
    DataDir = home.dataDir();
    Connection connection(u"c"_s);
    connection.setProtocol(u"sqlite"_s);

    QString failure;
    QVERIFY(CreateDatabase(connection, home.databaseFile(), &failure));
    QVERIFY(failure.isEmpty());
    QVERIFY(!connection.isConnected());
    QCOMPARE(connection.database(), home.databaseFile());
    QCOMPARE(logMessages(home.logFile()), QStringList{u"Baza danych ["_s + home.databaseFile() + u"] utworzona."_s});
    // Nothing of the temporary file, nor of its journal, is left beside the register.
    QCOMPARE(entries(home.dataDir()), (QStringList{u"zelt.log"_s, u"zelt_rovan.db"_s}));
}

// A path that is already taken is refused: the call returns false, no log file appears, the
// connection keeps its old database, and the file keeps its bytes.
void TestStore::existingFileIsLeftAlone()
{
    TempHome home;
    QDir().mkpath(home.dataDir());
    DataDir = home.dataDir();
    writeFile(home.databaseFile(), "not a database");

    Connection connection(u"c"_s);
    connection.setProtocol(u"sqlite"_s);
    connection.setDatabase(u"/elsewhere.db"_s);
    QVERIFY(!CreateDatabase(connection, home.databaseFile()));
    QCOMPARE(connection.database(), u"/elsewhere.db"_s);
    QVERIFY(!QFileInfo::exists(home.logFile()));
    QCOMPARE(fileBytes(home.databaseFile()), QByteArray("not a database"));
}

void TestStore::anotherStartIsQuicker()
{
    // Two first starts at once: the other one puts its register in place while this one is building its own.
    TempHome home;
    QDir().mkpath(home.dataDir());
    DataDir = home.dataDir();
    const QString other = otherRegister(home, u"inny.db"_s);
    const QByteArray otherBytes = fileBytes(other);

    ObserverGuard guard;
    QString temporary;
    // At the Complete step the temporary register is whole and has no journal. The observer then
    // renames the other register into place, so the move finds the target taken.
    setCreationObserver([&](CreationStep step, const QString& file) {
        // Holds the file of the last step reported, which is checked below to carry the temporary
        // name.
        temporary = file;
        if (step == CreationStep::Complete) {
            QVERIFY(QFileInfo(file).size() > 0);
            QVERIFY(!QFileInfo::exists(file + u"-journal"_s));
            QVERIFY(QFile::rename(other, home.databaseFile()));
        }
    });
    Connection connection(u"c"_s);
    connection.setProtocol(u"sqlite"_s);
    QString failure;
    // Losing the race still counts as success, since a register stands at the path.
    QVERIFY(CreateDatabase(connection, home.databaseFile(), &failure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QVERIFY(temporary.startsWith(home.databaseFile() + u'.') && temporary.endsWith(u".tmp"_s));
    // The temporary file is gone and no journal is left; there is no log either, because
    // otherRegister removed it and nothing was written since.
    QCOMPARE(entries(home.dataDir()), QStringList{u"zelt_rovan.db"_s});
    QCOMPARE(fileBytes(home.databaseFile()), otherBytes);
    QVERIFY(!QFileInfo::exists(home.logFile())); // the created line is the other start's to write
    QVERIFY(!connection.isConnected());
    QCOMPARE(connection.database(), home.databaseFile());
    SideConnection db(home.databaseFile());
    QCOMPARE(db.scalar(u"SELECT nazwa FROM tvr_data"_s).toString(), u"Rower innego startu"_s);
}

void TestStore::failedCreation_data()
{
    QTest::addColumn<QString>("target");       // in the data folder
    QTest::addColumn<QString>("folderBefore"); // made in the data folder before the attempt
    QTest::addColumn<bool>("journalBlocked");  // a folder where the new file's journal goes
    QTest::addColumn<bool>("registerAppears"); // another start's register is put in place meanwhile
    QTest::addColumn<QStringList>("left");     // the data folder afterwards, the journal's blocker aside

    // Nothing can be moved onto a folder: the folder is not ours and stays.
    QTest::newRow("database path is a folder")
        << u"zelt_rovan.db"_s << u"zelt_rovan.db"_s << false << false << QStringList{u"zelt.log"_s, u"zelt_rovan.db"_s};
    QTest::newRow("journal cannot be made")
        << u"zelt_rovan.db"_s << QString() << true << false << QStringList{u"zelt.log"_s};
    // The failed attempt must not take the other start's register with it.
    QTest::newRow("register of another start appears, then the creation fails")
        << u"zelt_rovan.db"_s << QString() << true << true << QStringList{u"zelt.log"_s, u"zelt_rovan.db"_s};
    QTest::newRow("folder of the file missing")
        << u"brak/zelt_rovan.db"_s << QString() << false << false << QStringList{u"zelt.log"_s};
}

// The observer acts only at the Reserved step, once the temporary file has been reserved and while
// it is still empty.
void TestStore::failedCreation()
{
    QFETCH(QString, target);
    QFETCH(QString, folderBefore);
    QFETCH(bool, journalBlocked);
    QFETCH(bool, registerAppears);
    QFETCH(QStringList, left);

    TempHome home;
    QDir().mkpath(home.dataDir());
    DataDir = home.dataDir();
    const QString databaseFile = home.dataDir() + u'/' + target;
    if (!folderBefore.isEmpty())
        QVERIFY(QDir().mkpath(home.dataDir() + u'/' + folderBefore));
    const QString other = registerAppears ? otherRegister(home, u"inny.db"_s) : QString();
    const QByteArray otherBytes = registerAppears ? fileBytes(other) : QByteArray();

    ObserverGuard guard;
    QString journalBlocker;
    setCreationObserver([&](CreationStep step, const QString& file) {
        if (step != CreationStep::Reserved)
            return;
        if (journalBlocked) {
            journalBlocker = file + u"-journal"_s;
            QVERIFY(QDir().mkdir(journalBlocker));
        }
        if (registerAppears)
            QVERIFY(QFile::rename(other, databaseFile));
    });
    Connection connection(u"c"_s);
    connection.setProtocol(u"sqlite"_s);

    QString failure;
    QVERIFY(!CreateDatabase(connection, databaseFile, &failure));
    QVERIFY(!connection.isConnected());

    const QString prefix = u"Błąd tworzenia bazy ["_s + databaseFile + u"]: "_s;
    // The failure names the final path with a non-empty reason after it, and never the temporary
    // file.
    QVERIFY2(failure.startsWith(prefix) && failure.size() > prefix.size(), qPrintable(failure));
    QVERIFY2(!failure.contains(u".tmp"_s), qPrintable(failure));
    QCOMPARE(logMessages(home.logFile()), QStringList{failure});

    QStringList names = entries(home.dataDir());
    if (journalBlocked) {
        QVERIFY(QFileInfo(journalBlocker).isDir());
        names.removeOne(QFileInfo(journalBlocker).fileName());
    }
    QCOMPARE(names, left);
    if (!folderBefore.isEmpty())
        QVERIFY(QFileInfo(home.dataDir() + u'/' + folderBefore).isDir());
    if (registerAppears)
        QCOMPARE(fileBytes(databaseFile), otherBytes);

    // The connection keeps no path to a register that is not there.
    QVERIFY(connection.database().isEmpty());
    // Unlike a refused existing file, a failed creation clears the connection's path, so connect()
    // throws instead of opening anything.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.connect());

    if (!registerAppears) {
        // With the way cleared, the next attempt starts afresh and succeeds.
        setCreationObserver({});
        if (journalBlocked)
            QVERIFY(QDir().rmdir(journalBlocker));
        if (!folderBefore.isEmpty())
            QVERIFY(QDir().rmdir(home.dataDir() + u'/' + folderBefore));
        // Remakes the missing brak folder in that row; in the other rows the folder already
        // exists.
        QVERIFY(QDir().mkpath(QFileInfo(databaseFile).path()));
        QVERIFY(CreateDatabase(connection, databaseFile));
        SideConnection db(databaseFile);
        // 19 kinds show that the retry built a full register.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
    }
}

// The outcomes are stored as int, so the column needs no meta-type registration of Files::Moved.
void TestStore::moveWithoutReplacing_data()
{
    QTest::addColumn<QString>("standing"); // what stands at the target before the move
    QTest::addColumn<int>("moved");

    QTest::newRow("nothing") << u"nothing"_s << int(Files::Moved::IntoPlace);
    QTest::newRow("a file") << u"file"_s << int(Files::Moved::TargetTaken);
    QTest::newRow("a folder") << u"folder"_s << int(Files::Moved::TargetTaken);
    // A dangling link counts as taken, even though QFileInfo::exists, which follows links, reports
    // nothing there.
    QTest::newRow("a dangling link") << u"link"_s << int(Files::Moved::TargetTaken);
    QTest::newRow("no such source") << u"no source"_s << int(Files::Moved::Failed);
}

void TestStore::moveWithoutReplacing()
{
    QFETCH(QString, standing);
    QFETCH(int, moved);

    QTemporaryDir dir;
    const QString from = dir.filePath(u"from"_s);
    const QString to = dir.filePath(u"to"_s);
    if (standing != u"no source"_s)
        writeFile(from, "new");
    if (standing == u"file"_s) {
        writeFile(to, "old");
    } else if (standing == u"folder"_s) {
        QVERIFY(QDir().mkdir(to));
    } else if (standing == u"link"_s) {
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), to));
    }

    QString reason;
    QCOMPARE(int(Files::moveWithoutReplacing(from, to, &reason)), moved);
    // A reason is given only for Failed; a taken target is a result, not an error.
    QCOMPARE(reason.isEmpty(), moved != int(Files::Moved::Failed));
    const QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (moved == int(Files::Moved::IntoPlace)) {
        QCOMPARE(names, QStringList{u"to"_s});
        QCOMPARE(fileBytes(to), QByteArray("new"));
    } else if (moved == int(Files::Moved::TargetTaken)) {
        // Both stay as they were.
        QCOMPARE(fileBytes(from), QByteArray("new"));
        QCOMPARE(QFileInfo(to).isDir(), standing == u"folder"_s);
        QCOMPARE(QFileInfo(to).isSymLink(), standing == u"link"_s);
        if (standing == u"file"_s)
            QCOMPARE(fileBytes(to), QByteArray("old"));
    } else {
        // A failed move leaves the folder empty: nothing is made from a missing source.
        QVERIFY(names.isEmpty());
    }
}

// Only the row with nothing at the target copies. A file or dangling link at the target, a missing
// source or a missing folder all fail.
void TestStore::copyToNew_data()
{
    QTest::addColumn<QString>("standing"); // what stands at the target before the copy
    QTest::addColumn<bool>("copied");

    QTest::newRow("nothing") << u"nothing"_s << true;
    QTest::newRow("a file") << u"file"_s << false;
    QTest::newRow("a dangling link") << u"link"_s << false;
    QTest::newRow("no such source") << u"no source"_s << false;
    QTest::newRow("no such folder") << u"no folder"_s << false;
}

void TestStore::copyToNew()
{
    QFETCH(QString, standing);
    QFETCH(bool, copied);

    QTemporaryDir dir;
    const QString from = dir.filePath(u"from"_s);
    const QString to = standing == u"no folder"_s ? dir.filePath(u"missing/to"_s) : dir.filePath(u"to"_s);
    // 3 << 20 is 3,145,728 bytes.
    const QByteArray bytes(3 << 20, 'x'); // more than one chunk
    if (standing != u"no source"_s)
        writeFile(from, bytes);
    if (standing == u"file"_s) {
        writeFile(to, "old");
    } else if (standing == u"link"_s) {
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), to));
    }

    QString reason;
    QCOMPARE(Files::copyToNew(from, to, &reason), copied);
    QCOMPARE(reason.isEmpty(), copied);
    // On failure the target keeps what stood there: the old bytes, or a link whose target still
    // does not exist, so the copy did not write through the link.
    if (copied)
        QCOMPARE(fileBytes(to), bytes);
    else if (standing == u"file"_s)
        QCOMPARE(fileBytes(to), QByteArray("old"));
    else if (standing == u"link"_s)
        QVERIFY(QFileInfo(to).isSymLink() && !QFileInfo::exists(dir.filePath(u"nowhere"_s)));
    else
        QVERIFY(!QFileInfo::exists(to));
}

ZELT_TEST_MAIN(TestStore)
#include "test_store.moc"
