// The project's own platform layer: connections, queries, the application object and the box wrapper.

#include "support/testsupport.h"

#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/imagebox.h"
#include "platform/memo.h"
#include "platform/switch.h"
#include "platform/database.h"
#include "platform/filedialog.h"
#include "platform/query.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

using namespace Qt::StringLiterals;

// QTest keeps row data as meta-types, so RowFilter must be declared before QList<RowFilter> can
// serve as a column type.
Q_DECLARE_METATYPE(RowFilter)

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void memoKeepsLongLinesExactly_data();
    void memoKeepsLongLinesExactly();

    void connectionProperties();
    void connectFailures_data();
    void connectFailures();
    void openReleasesTheStatement();
    void keptFieldsAndFieldsByKey();
    void keptFieldTheStatementLacks_data();
    void keptFieldTheStatementLacks();
    void fieldByKeyTheStatementLacks_data();
    void fieldByKeyTheStatementLacks();
    void statementEndingsAreWrapped_data();
    void statementEndingsAreWrapped();
    void rowsAffected();
    void navigation();
    void signals_();
    void refreshKeepsTheRowByKey();
    void parametersAreBound();
    void errorsCarryTheEngineMessage();
    void filtersNarrowTheRows_data();
    void filtersNarrowTheRows();
    void filterChangeMovesTheRowOnlyWhenItFails();
    void filtersOutliveReopening();
    void badFilterChangesNothing();
    void distinctValues();

    void modelFollowsTheQuery();
    void gridRebinding();
    void typingInTheGridMovesNothing_data();
    void typingInTheGridMovesNothing();
    void longTextIsDisplayedInPart_data();
    void longTextIsDisplayedInPart();
    void gridOutlivesItsQuery();
    void imageBoxFitsAndCentres();
    void imageBoxRejectsUnreadableFiles();
    void switchReportsEachChange();

    void uncaughtExceptionIsShownAndEndsOnlyTheAction();
    void realBoxThroughTheWrapper();
    void realBoxFitsTheScreen_data();
    void realBoxFitsTheScreen();
    void recordedBoxes();
    void fileDialogPreset();
    void modalSteps();

private:
    // init() makes each member anew before every test function and cleanup() drops it afterwards,
    // so no test sees another's rows or connections.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<SideConnection> m_db;
    std::unique_ptr<Connection> m_connection;
};

void TestPlatform::init()
{
    // The home comes first because the register's database file lives in it; createRegister builds
    // the tables there.
    m_home = std::make_unique<TempHome>();
    createRegister(*m_home);
    m_db = std::make_unique<SideConnection>(m_home->databaseFile());
    // The tests below take these five items to have ids 1 to 5 in the order added, so row n of an
    // unfiltered list is id n + 1.
    for (int i = 1; i <= 5; ++i)
        addItem(*m_db, u"Przedmiot %1"_s.arg(i), u"SN%1"_s.arg(i));
    // SQLite's || joins text and number, giving each row opis 'opis <id>' and marka 'Marka <id>'.
    // Any read can then be checked against its id.
    m_db->exec(u"UPDATE tvr_data SET opis = 'opis ' || id, marka = 'Marka ' || id"_s);
    // The connection is only configured here, not opened; the first statement opens it.
    m_connection = std::make_unique<Connection>(u"test-connection"_s);
    m_connection->setProtocol(u"sqlite"_s);
    m_connection->setDatabase(m_home->databaseFile());
}

void TestPlatform::cleanup()
{
    // These are reset in the reverse order of creation: the query connection first, then the side
    // connection, then the home whose database file they both use.
    m_connection.reset();
    m_db.reset();
    m_home.reset();
}

void TestPlatform::connectionProperties()
{
    Connection& c = *m_connection;
    // Properties are kept as key=value texts. Setting a key that exists replaces its value in
    // place, so the list keeps one entry per key, in the order the keys were first set.
    c.setProperties({u"RawStringEncoding=DB_CP"_s});
    c.setProperty(u"Undefined_Varchar_AsString_Length"_s, u"255"_s);
    c.setProperty(u"Undefined_Varchar_AsString_Length"_s, u"300"_s);
    QCOMPARE(c.properties(), (QStringList{u"RawStringEncoding=DB_CP"_s, u"Undefined_Varchar_AsString_Length=300"_s}));
    QCOMPARE(c.property(u"RawStringEncoding"_s), u"DB_CP"_s);
    // A key never set gives a null QString rather than an error.
    QCOMPARE(c.property(u"Missing"_s), QString());

    QVERIFY(!c.isConnected());
    c.connect();
    QVERIFY(c.isConnected());
    c.disconnect();
    QVERIFY(!c.isConnected());
    // The first statement connects a closed connection.
    Query query(&c);
    query.setSql(u"SELECT 1 AS one"_s);
    query.open();
    QVERIFY(c.isConnected());
}

void TestPlatform::connectFailures_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("database"); // inside the home folder; none is given when empty
    QTest::addColumn<QString>("message");
    // The second message is SQLite's own; the other two come from the project's code.
    QTest::newRow("unknown protocol") << u"postgresql"_s << u"x.db"_s << u"Nieznany protokół"_s;
    QTest::newRow("folder missing") << u"sqlite"_s << u"brak/x.db"_s << u"unable to open database file"_s;
    // As after a start-up that stopped before the path was set: not an empty database of the driver's own.
    QTest::newRow("no file given") << u"sqlite"_s << QString() << u"Brak połączenia z bazą danych."_s;
}

void TestPlatform::connectFailures()
{
    QFETCH(QString, protocol);
    QFETCH(QString, database);
    QFETCH(QString, message);
    Connection c(u"failing"_s);
    c.setProtocol(protocol);
    // With an empty database column, the path is never set at all.
    if (!database.isEmpty())
        c.setDatabase(m_home->path() + u'/' + database);
    // Comparing the home folder's listing before and after shows that a failed connection leaves
    // no new file there.
    const QStringList before = QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    try {
        c.connect();
        QFAIL("connect succeeded");
    } catch (const DatabaseError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
    QVERIFY(!c.isConnected());

    // A statement connects first and meets the same error.
    Query query(&c);
    query.setSql(u"SELECT count(*) FROM tvr_rodzaj"_s);
    try {
        query.open();
        QFAIL("open succeeded");
    } catch (const DatabaseError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
    QVERIFY(!query.isOpen());
    QVERIFY(!c.isConnected());
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestPlatform::openReleasesTheStatement()
{
    // An unfinished read on one connection would make a write on another fail with "database is locked".
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    // With kept fields, only id and nazwa are held for every row; opis must come from a separate
    // read by key for the current row.
    list.setKeptFields({u"id"_s, u"nazwa"_s}, u"id"_s);
    list.open();
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 1"_s); // a read by key is released as well

    Connection writer(u"writer"_s);
    writer.setProtocol(u"sqlite"_s);
    writer.setDatabase(m_home->databaseFile());
    Query update(&writer);
    update.setSql(u"UPDATE tvr_data SET nazwa = :nazwa WHERE id = :id"_s);
    update.setParam(u"nazwa"_s, u"Zmieniony"_s);
    update.setParam(u"id"_s, 1);
    // execSql throws on any failure, so reaching the next check already means the write went
    // through. The side connection then confirms the new name.
    update.execSql();
    QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 1"_s).toString(), u"Zmieniony"_s);
}

void TestPlatform::keptFieldsAndFieldsByKey()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    list.open();
    // The key comes first in fieldNames, ahead of the kept fields in the order given.
    QCOMPARE(list.fieldNames(), (QStringList{u"id"_s, u"nazwa"_s, u"is_active"_s}));
    QCOMPARE(list.value(2, u"nazwa"_s).toString(), u"Przedmiot 3"_s);
    // A column outside the kept fields gives an invalid QVariant from value(), not an error.
    QVERIFY(!list.value(2, u"opis"_s).isValid()); // not held for every row

    // Row 3 is id 4, and fields that are not kept are read by key for that row only.
    list.setCurrentRow(3);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 4);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 4"_s);
    QCOMPARE(list.fieldAsString(u"marka"_s), u"Marka 4"_s);
    // The typed readers turn a null into a default, 0 here, while field() on is_active, never set
    // by init(), passes the null on.
    QCOMPARE(list.fieldAsInteger(u"rodzaj_id"_s), 0);
    QVERIFY(list.field(u"is_active"_s).isNull());

    // Without kept fields every column is held.
    Query all(m_connection.get());
    all.setSql(u"SELECT id, nazwa FROM tvr_rodzaj ORDER BY id"_s);
    all.open();
    QCOMPARE(all.fieldNames(), (QStringList{u"id"_s, u"nazwa"_s}));
    // The first tvr_rodzaj row by id, as createRegister leaves it, is named Rower.
    QCOMPARE(all.fieldAsString(u"nazwa"_s), u"Rower"_s);

    // The statement in force stays the one given, also after a search-like parameterised one.
    list.close();
    list.setSql(u"SELECT * FROM tvr_data WHERE nazwa LIKE :p"_s);
    // Only 'Przedmiot 5' ends in 5, so one row passes, and the read by key of opis still finds it
    // with the parameter in force.
    list.setParam(u"p"_s, u"%5"_s);
    list.open();
    QCOMPARE(list.sql(), u"SELECT * FROM tvr_data WHERE nazwa LIKE :p"_s);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 5"_s);
}

void TestPlatform::keptFieldTheStatementLacks_data()
{
    QTest::addColumn<QString>("alter");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // Each row leaves a kept field or the key out of what the statement yields: dropped from the
    // table, not selected, or the key not selected. The message must equal SQLite's text exactly.
    QTest::newRow("column gone from the table") << u"ALTER TABLE tvr_data DROP COLUMN is_active"_s
                                                << u"SELECT * FROM tvr_data"_s << u"no such column: is_active"_s;
    QTest::newRow("column not selected") << QString() << u"SELECT id, nazwa FROM tvr_data"_s
                                         << u"no such column: is_active"_s;
    QTest::newRow("key not selected") << QString() << u"SELECT nazwa, is_active FROM tvr_data"_s
                                      << u"no such column: id"_s;
}

void TestPlatform::keptFieldTheStatementLacks()
{
    // A double-quoted name the statement lacks would read back as its own text in every row.
    QFETCH(QString, alter);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    if (!alter.isEmpty())
        m_db->exec(alter);
    Query list(m_connection.get());
    list.setSql(sql);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    try {
        list.open();
        // The failure message shows what is_active would have read, so a column read as its own
        // name is easy to spot.
        QFAIL(qPrintable(u"opened; is_active reads "_s + list.value(0, u"is_active"_s).toString()));
    } catch (const DatabaseError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    // A failed open leaves the query closed and with no rows.
    QVERIFY(!list.isOpen());
    QCOMPARE(list.rowCount(), 0);
}

void TestPlatform::fieldByKeyTheStatementLacks_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("sqlAfterOpen"); // the statement in force when the field is asked for
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QStringList kept{u"nazwa"_s};
    QTest::newRow("read by key") << u"SELECT * FROM tvr_data"_s << kept << QString() << u"brak"_s
                                 << u"no such column: brak"_s;
    QTest::newRow("read by key, narrower statement")
        << u"SELECT id, nazwa, opis FROM tvr_data"_s << kept << QString() << u"marka"_s << u"no such column: marka"_s;
    // The statement is changed after opening to one without id. The read by key needs the key, so
    // it fails on id rather than on opis.
    QTest::newRow("statement without its key")
        << u"SELECT * FROM tvr_data"_s << kept << u"SELECT nazwa, opis FROM tvr_data"_s << u"opis"_s
        << u"no such column: id"_s;
    // With no kept fields every column is held, yet a name the statement lacks must still throw
    // rather than read as null.
    QTest::newRow("every column held") << u"SELECT id, nazwa FROM tvr_rodzaj"_s << QStringList() << QString()
                                       << u"opis"_s << u"no such column: opis"_s;
}

void TestPlatform::fieldByKeyTheStatementLacks()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, kept);
    QFETCH(QString, sqlAfterOpen);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Query list(m_connection.get());
    list.setSql(sql);
    if (!kept.isEmpty())
        list.setKeptFields(kept, u"id"_s);
    list.open();
    // Row 1 is record number 2, since record numbers count from 1.
    list.setCurrentRow(1);
    // setSql on an open query is allowed here; it changes the statement that reads by key use from
    // then on.
    if (!sqlAfterOpen.isEmpty())
        list.setSql(sqlAfterOpen);
    try {
        const QVariant value = list.field(name);
        QFAIL(qPrintable(u"read as \""_s + value.toString() + u"\", null: "_s + (value.isNull() ? u"yes"_s : u"no"_s)));
    } catch (const DatabaseError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    QCOMPARE(list.recNo(), 2); // the query stays as it was
}

void TestPlatform::statementEndingsAreWrapped_data()
{
    QTest::addColumn<QString>("sql");
    // Each row ends or fills the statement so that text joined after it would be cut off or
    // swallowed. A ';' ends the statement, a line comment runs to the end of its line, and a block
    // comment left open runs to the end of the text.
    QTest::newRow(";") << u"SELECT * FROM tvr_data;"_s;
    QTest::newRow("; and whitespace") << u"SELECT * FROM tvr_data ;\n\t "_s;
    QTest::newRow("line comment") << u"SELECT * FROM tvr_data -- wszystkie"_s;
    QTest::newRow("; in a line comment") << u"SELECT * FROM tvr_data -- wszystkie;"_s;
    QTest::newRow("; then a line comment") << u"SELECT * FROM tvr_data; -- wszystkie; \n"_s;
    QTest::newRow("block comment") << u"SELECT * FROM tvr_data /* wszystkie; */"_s;
    QTest::newRow("; then a block comment") << u"SELECT * FROM tvr_data;/* wszystkie */ ;"_s;
    QTest::newRow("block comment to the end") << u"SELECT * FROM tvr_data; /* wszystkie"_s;
    // Comment marks inside a string literal, or inside names quoted with double quotes, brackets
    // or backticks (all of which SQLite accepts), are not comments and must be left as they are.
    QTest::newRow("comment marks in text") << u"SELECT * FROM tvr_data WHERE opis <> '-- /* ;'"_s;
    QTest::newRow("comment marks in names") << u"SELECT *, 1 AS \"--\", 2 AS [/*], 3 AS `;` FROM tvr_data;"_s;
    QTest::newRow("comment inside") << u"SELECT * -- wszystkie kolumny\nFROM tvr_data /* bez warunku */ ;"_s;
}

void TestPlatform::statementEndingsAreWrapped()
{
    QFETCH(QString, sql);
    Query list(m_connection.get());
    list.setSql(sql);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    QVERIFY_THROWS_NO_EXCEPTION(list.open());
    // The text is kept exactly as given, comments and endings included.
    QCOMPARE(list.sql(), sql);
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.value(4, u"nazwa"_s).toString(), u"Przedmiot 5"_s);
    list.setCurrentRow(2);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 3"_s); // the read by key wraps it as well
    // refresh runs the statement again and must keep id 3 current.
    list.refresh();
    QCOMPARE(list.fieldAsInteger(u"id"_s), 3);
}

void TestPlatform::rowsAffected()
{
    Query update(m_connection.get());
    // Before any statement runs, the count is 0.
    QCOMPARE(update.rowsAffected(), 0);
    update.setSql(u"UPDATE tvr_data SET opis = 'x' WHERE id >= :id"_s);
    update.setParam(u"id"_s, 3);
    update.execSql();
    // id >= 3 matches ids 3, 4 and 5.
    QCOMPARE(update.rowsAffected(), 3);
    update.setParam(u"id"_s, 99);
    update.execSql();
    QCOMPARE(update.rowsAffected(), 0); // an update that changed no row
    update.setSql(u"DELETE FROM tvr_data WHERE id = :id"_s);
    update.setParam(u"id"_s, 5);
    update.execSql();
    QCOMPARE(update.rowsAffected(), 1);
    update.setSql(u"UPDATE tvr_brak SET opis = 'x'"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, update.execSql());
    // A failed statement resets the count to 0 instead of leaving the 1 from the delete.
    QCOMPARE(update.rowsAffected(), 0);
}

void TestPlatform::navigation()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    // Before opening there is no current row: currentRow is -1, recNo is 0, and reading a field
    // gives null instead of throwing.
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(list.recNo(), 0);
    QVERIFY(list.field(u"nazwa"_s).isNull());
    list.open();
    // Opening makes the first row current; recNo counts from 1, where currentRow counts from 0.
    QCOMPARE(list.recNo(), 1);

    QVERIFY(list.locate(u"id"_s, 4));
    QCOMPARE(list.recNo(), 4);
    QVERIFY(!list.locate(u"id"_s, 99));
    QCOMPARE(list.recNo(), 4); // a failed search leaves the row
    list.setRecNo(2);
    QCOMPARE(list.fieldAsString(u"nazwa"_s), u"Przedmiot 2"_s);
    // Record numbers past the end are held at the last row: 50 gives 5.
    list.setRecNo(50);
    QCOMPARE(list.recNo(), 5); // past the end: the last row

    list.close();
    QVERIFY(!list.isOpen());
    // A closed query has no rows, and its typed readers give 0 and an empty text.
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 0);
    QCOMPARE(list.fieldAsString(u"nazwa"_s), QString());

    // The side connection empties the table, so the reopened query has no rows and still reads
    // defaults rather than throwing.
    m_db->exec(u"DELETE FROM tvr_data"_s);
    list.open();
    QVERIFY(list.isEmpty());
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 0);
    QCOMPARE(list.fieldAsString(u"opis"_s), QString());
}

void TestPlatform::signals_()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    QSignalSpy changes(&list, &Query::dataChanged);

    // dataChanged fires once on opening, once per real move of the current row and once per
    // refresh. Closing, setting the same row and a failed opening do not fire it.
    list.open();
    QCOMPARE(changes.size(), 1);
    list.setCurrentRow(2);
    QCOMPARE(changes.size(), 2);
    list.setCurrentRow(2); // no move, no change
    QCOMPARE(changes.size(), 2);
    list.refresh();
    QCOMPARE(changes.size(), 3);
    list.close();
    QCOMPARE(changes.size(), 3); // closing is no data change
    // The statement change and the failing open run inside one lambda, called at once, so
    // QVERIFY_THROWS_EXCEPTION sees the throw from open.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, [&] {
        list.setSql(u"SELECT * FROM brak"_s);
        list.open();
    }());
    QCOMPARE(changes.size(), 3);
    QVERIFY(!list.isOpen());
}

void TestPlatform::refreshKeepsTheRowByKey()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    list.open();
    // Rows are ids 1 to 5, so row 3 is id 4.
    list.setCurrentRow(3); // id 4
    m_db->exec(u"DELETE FROM tvr_data WHERE id = 2"_s);
    m_db->exec(u"UPDATE tvr_data SET nazwa = 'Nowa nazwa', opis = 'nowy opis' WHERE id = 4"_s);
    // nazwa is a kept field, held from when the list was opened, so the change is not seen until
    // refresh.
    QCOMPARE(list.fieldAsString(u"nazwa"_s), u"Przedmiot 4"_s); // rows are read when opened

    list.refresh();
    // After refresh the rows are 1, 3, 4 and 5. Id 4 stays current although it now sits at row 2,
    // and both the kept nazwa and the opis read by key show the new values.
    QCOMPARE(list.rowCount(), 4);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 4);
    QCOMPARE(list.fieldAsString(u"nazwa"_s), u"Nowa nazwa"_s);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"nowy opis"_s);

    m_db->exec(u"DELETE FROM tvr_data WHERE id >= 4"_s);
    list.refresh();
    QCOMPARE(list.rowCount(), 2);
    // Ids 4 and 5 are gone, leaving 1 and 3. The lost current row gives way to the nearest
    // remaining one, the last, record 2.
    QCOMPARE(list.recNo(), 2); // the row is gone: the nearest one that is left
}

void TestPlatform::parametersAreBound()
{
    Query query(m_connection.get());
    query.setSql(u"INSERT INTO tvr_data (nazwa, opis, numer_ident) VALUES (:nazwa, :opis, :serial)"_s);
    // Pasted into the SQL, this text would end the statement and drop the table; bound as a
    // parameter, it is stored as it stands.
    const QString hostile = u"x'); DROP TABLE tvr_data; --"_s;
    query.setParam(u"nazwa"_s, hostile);
    // A parameter name may be given with its colon or without it.
    query.setParam(u":opis"_s, QString(u""_s)); // bound as an empty text, not NULL
    query.setParam(u"serial"_s, u"-"_s);
    query.execSql();
    // SideConnection::scalar takes positional ? values. One matching row also shows that the table
    // is still there.
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM tvr_data WHERE nazwa = ?"_s, {hostile}).toInt(), 1);
    QCOMPARE(m_db->scalar(u"SELECT typeof(opis) FROM tvr_data WHERE nazwa = ?"_s, {hostile}).toString(), u"text"_s);
}

void TestPlatform::errorsCarryTheEngineMessage()
{
    Query query(m_connection.get());
    query.setSql(u"SELECT * FROM tvr_brak"_s);
    try {
        query.open();
        QFAIL("no error");
    } catch (const DatabaseError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"no such table: tvr_brak"_s);
    }
    // id 1 already exists from init(), so this insert breaks the key and execSql must throw.
    query.setSql(u"INSERT INTO tvr_data (id, nazwa) VALUES (1, 'dup')"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.execSql());
}

void TestPlatform::filtersNarrowTheRows_data()
{
    QTest::addColumn<QList<RowFilter>>("filters");
    QTest::addColumn<QList<qint64>>("ids");

    using M = RowFilter::Match;
    // Each filter names a field, a Match and a value; Empty and NotEmpty take no value.
    const RowFilter noteEmpty{u"opis"_s, M::Empty, {}};
    const RowFilter noteNotEmpty{u"opis"_s, M::NotEmpty, {}};
    const RowFilter activeNotEmpty{u"is_active"_s, M::NotEmpty, {}};
    // The expected ids follow the data set in filtersNarrowTheRows. is_active is 1 for id 1, 0 for
    // id 2 and null elsewhere. opis is 'opis 1' and 'opis 2', then the empty text, NULL and a
    // single blank for ids 3 to 5.
    QTest::newRow("none") << QList<RowFilter>{} << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("empty: NULL and the empty text") << QList<RowFilter>{noteEmpty} << QList<qint64>{3, 4};
    QTest::newRow("not empty: a blank is a value") << QList<RowFilter>{noteNotEmpty} << QList<qint64>{1, 2, 5};
    QTest::newRow("a text") << QList<RowFilter>{{u"nazwa"_s, M::Equal, u"Przedmiot 2"_s}} << QList<qint64>{2};
    QTest::newRow("a text differs by case") << QList<RowFilter>{{u"nazwa"_s, M::Equal, u"przedmiot 2"_s}}
                                           << QList<qint64>{};
    // Equal compares by value, so 0 matches id 2 only, and a null is not taken as 0.
    QTest::newRow("zero is a value, not empty") << QList<RowFilter>{{u"is_active"_s, M::Equal, 0}} << QList<qint64>{2};
    QTest::newRow("zero is not empty") << QList<RowFilter>{activeNotEmpty} << QList<qint64>{1, 2};
    QTest::newRow("two fields together") << QList<RowFilter>{noteNotEmpty, activeNotEmpty} << QList<qint64>{1, 2};
    // Filters combine with AND: empty opis (ids 3 and 4) and non-empty is_active (ids 1 and 2)
    // share no id.
    QTest::newRow("two fields, no row meets both") << QList<RowFilter>{noteEmpty, activeNotEmpty}
                                                    << QList<qint64>{};
}

void TestPlatform::filtersNarrowTheRows()
{
    QFETCH(QList<RowFilter>, filters);
    QFETCH(QList<qint64>, ids);
    m_db->exec(u"UPDATE tvr_data SET is_active = 1 WHERE id = 1"_s);
    m_db->exec(u"UPDATE tvr_data SET is_active = 0 WHERE id = 2"_s);
    m_db->exec(u"UPDATE tvr_data SET opis = '' WHERE id = 3"_s);
    m_db->exec(u"UPDATE tvr_data SET opis = NULL WHERE id = 4"_s);
    m_db->exec(u"UPDATE tvr_data SET opis = ' ' WHERE id = 5"_s);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    // Filters work on kept fields, so opis is kept here alongside nazwa and is_active.
    list.setKeptFields({u"nazwa"_s, u"opis"_s, u"is_active"_s}, u"id"_s);
    list.open();
    list.setFilters(filters);

    QList<qint64> listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed.append(list.value(row, u"id"_s).toLongLong());
    QCOMPARE(listed, ids);
    QCOMPARE(list.unfilteredRowCount(), 5);
    QCOMPARE(list.isEmpty(), ids.isEmpty());
    // value() past the rows that pass is invalid, although the unfiltered rows go further.
    QVERIFY(!list.value(int(ids.size()), u"id"_s).isValid());
    // With no row passing there is no current row, and reads give defaults, as for a query with no
    // rows.
    if (ids.isEmpty()) {
        QCOMPARE(list.recNo(), 0);
        QCOMPARE(list.fieldAsInteger(u"id"_s), 0);
        QCOMPARE(list.fieldAsString(u"marka"_s), QString());
        return;
    }
    // Record numbers, locate and the reads by key count only the rows that pass.
    QCOMPARE(list.fieldAsInteger(u"id"_s), ids.first());
    // setRecNo clamps to the last row that passes, and marka, read by key, comes from that row's
    // id.
    list.setRecNo(100);
    QCOMPARE(list.recNo(), ids.size());
    QCOMPARE(list.fieldAsString(u"marka"_s), u"Marka %1"_s.arg(ids.last()));
    QVERIFY(list.locate(u"id"_s, ids.first()));
    QCOMPARE(list.recNo(), 1);
    // locate finds exactly the ids that pass and fails on the rest.
    for (qint64 id = 1; id <= 5; ++id)
        QCOMPARE(list.locate(u"id"_s, id), ids.contains(id));
}

void TestPlatform::filterChangeMovesTheRowOnlyWhenItFails()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"id"_s, u"id"_s}, {u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    // QAbstractItemModelTester checks the grid's model for consistency on every change and reports
    // through QtTest.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.open();
    list.setCurrentRow(3); // id 4
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 4"_s);
    // Both spies start after the current row is set, so they count only what the filter changes
    // cause.
    QSignalSpy changes(&list, &Query::dataChanged);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    using M = RowFilter::Match;

    // Id 4 still passes: it stays current at its new place, and the details are not read again.
    list.setFilters({{u"id"_s, M::NotEmpty, {}}, {u"nazwa"_s, M::NotEmpty, {}}});
    // Rows are read when the query is opened, so deleting ids 2 and 3 here changes none of the
    // rows held, as the last part shows.
    m_db->exec(u"DELETE FROM tvr_data WHERE id IN (2, 3)"_s);
    list.setFilters({{u"nazwa"_s, M::Equal, u"Przedmiot 4"_s}});
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.currentRow(), 0);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 4);
    QCOMPARE(changes.size(), 0);
    // Each of the two filter changes resets the model once. Id 4 stays current, so dataChanged is
    // not emitted.
    QCOMPARE(resets.size(), 2);

    // The same filters again: nothing to do.
    list.setFilters({{u"nazwa"_s, M::Equal, u"Przedmiot 4"_s}});
    QCOMPARE(resets.size(), 2);

    // Id 4 fails: the first row that passes takes its place, and says so once.
    list.setFilters({{u"nazwa"_s, M::Equal, u"Przedmiot 5"_s}});
    QCOMPARE(list.fieldAsInteger(u"id"_s), 5);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 5"_s);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(resets.size(), 3);

    // No row passes: no current row; dropping the filters brings back the rows read, the first current.
    list.setFilters({{u"nazwa"_s, M::Equal, u"brak"_s}});
    // With no row passing, neither the query nor the grid has a current row, and reads give an
    // empty text.
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(!grid.currentIndex().isValid());
    QCOMPARE(list.fieldAsString(u"opis"_s), QString());
    QCOMPARE(changes.size(), 2);
    list.setFilters({});
    // Five rows come back, the deleted ids 2 and 3 among them, because filtering works on the rows
    // read at opening.
    QCOMPARE(grid.model()->rowCount(), 5); // rows read before the deletion
    QCOMPARE(list.fieldAsInteger(u"id"_s), 1);
    QCOMPARE(changes.size(), 3);
    // There are five resets in all: two at the start, then one each for 'Przedmiot 5', 'brak' and
    // the empty list. The repeated filter made none.
    QCOMPARE(resets.size(), 5);
}

void TestPlatform::filtersOutliveReopening()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    list.open();
    const QList<RowFilter> filters = {{u"is_active"_s, RowFilter::Match::Equal, 1}};
    list.setFilters(filters);
    // No item has is_active 1 yet, so the filter passes nothing.
    QVERIFY(list.isEmpty());

    m_db->exec(u"UPDATE tvr_data SET is_active = 1 WHERE id IN (2, 4, 5)"_s);
    list.refresh();
    QCOMPARE(list.rowCount(), 3);
    // The rows passing are ids 2, 4 and 5, so record 2 is id 4.
    list.setRecNo(2); // id 4
    m_db->exec(u"UPDATE tvr_data SET is_active = 0 WHERE id = 4"_s);
    list.refresh();
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 5); // id 4 no longer passes: the nearest row that does

    // Closed and opened on another statement, the filters are still in force, set while closed as well.
    list.close();
    list.setSql(u"SELECT * FROM tvr_data WHERE id > :od"_s);
    list.setParam(u"od"_s, 2);
    list.open();
    // Filters set before close stay in force on the new statement: of ids 3, 4 and 5, only 5 still
    // has is_active 1.
    QCOMPARE(list.filters(), filters);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 5);
    list.close();
    // Filters may be set while the query is closed. Cleared here, they let the reopened statement
    // show all three ids above 2.
    list.setFilters({});
    list.open();
    QCOMPARE(list.rowCount(), 3);
}

void TestPlatform::badFilterChangesNothing()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    list.open();
    const QList<RowFilter> filters = {{u"nazwa"_s, RowFilter::Match::NotEmpty, {}}};
    list.setFilters(filters);
    list.setCurrentRow(2);
    // The rowsReset and dataChanged spies show that the rejected filter touched neither the rows
    // nor the current row.
    QSignalSpy resets(&list, &Query::rowsReset);
    QSignalSpy changes(&list, &Query::dataChanged);

    // opis is a column of the statement, but not one held for every row.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.setFilters({{u"opis"_s, RowFilter::Match::Empty, {}}}));
    // A failed setFilters keeps the filters, rows and current row it found.
    QCOMPARE(list.filters(), filters);
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.currentRow(), 2);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 0);
}

void TestPlatform::distinctValues()
{
    // The names b, a, '', B, a and the values 10, 9, 'tak', NULL, 9 test ordering, duplicates and
    // empty entries. Two more items are named 'Łódź' and 'Zegar'.
    m_db->exec(u"UPDATE tvr_data SET nazwa = 'b', is_active = 10 WHERE id = 1"_s);
    m_db->exec(u"UPDATE tvr_data SET nazwa = 'a', is_active = 9 WHERE id = 2"_s);
    m_db->exec(u"UPDATE tvr_data SET nazwa = '', is_active = 'tak' WHERE id = 3"_s);
    m_db->exec(u"UPDATE tvr_data SET nazwa = 'B', is_active = NULL WHERE id = 4"_s);
    m_db->exec(u"UPDATE tvr_data SET nazwa = 'a', is_active = 9 WHERE id = 5"_s);
    addItem(*m_db, u"Łódź"_s);
    addItem(*m_db, u"Zegar"_s);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    list.open();
    // Over every row read, also those a filter leaves out.
    list.setFilters({{u"nazwa"_s, RowFilter::Match::Equal, u"a"_s}});

    const QVariantList names = list.distinctValues(u"nazwa"_s);
    // The order is by code point: 'B' and 'Z' before 'a' and 'b', and 'Ł' (U+0141) last. The
    // duplicate 'a' appears once and the empty name not at all.
    QCOMPARE(names, (QVariantList{u"B"_s, u"Zegar"_s, u"a"_s, u"b"_s, u"Łódź"_s}));
    // Numbers by their value, before texts.
    const QVariantList active = list.distinctValues(u"is_active"_s);
    // 9 comes before 10 as numbers, where as texts '10' would come first; no null appears.
    QCOMPARE(active.size(), 3);
    QCOMPARE(active[0].toInt(), 9);
    QCOMPARE(active[1].toInt(), 10);
    QCOMPARE(active[2].toString(), u"tak"_s);
    // opis is not a kept field, so no values of it are held, and the list comes back empty instead
    // of throwing.
    QVERIFY(list.distinctValues(u"opis"_s).isEmpty());
}

void TestPlatform::modelFollowsTheQuery()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    // The third value of each column is its width.
    grid.setDataSource(&list, {{u"id"_s, u"id"_s, 40}, {u"nazwa"_s, u"nazwa"_s, 290}}, u"id"_s);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    list.open();
    QCOMPARE(grid.model()->rowCount(), 5);
    // Opening makes row 0 current in the grid as well.
    QCOMPARE(grid.currentIndex().row(), 0);
    list.setCurrentRow(2);
    QCOMPARE(grid.currentIndex().row(), 2);
    list.refresh();
    QCOMPARE(grid.currentIndex().row(), 2);
    list.close();
    // Closing empties the model and leaves no current index.
    QCOMPARE(grid.model()->rowCount(), 0);
    QVERIFY(!grid.currentIndex().isValid());
    list.setSql(u"SELECT * FROM brak"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.open());
    QCOMPARE(grid.model()->rowCount(), 0);
    list.setSql(u"SELECT * FROM tvr_data WHERE id > 3"_s);
    list.open();
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->index(1, 1).data().toString(), u"Przedmiot 5"_s);
    QCOMPARE(resets.size(), 5); // one per opening, refresh, closing and failed opening
}

void TestPlatform::gridRebinding()
{
    Query first(m_connection.get());
    Query second(m_connection.get());
    for (Query* q : {&first, &second})
        q->setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&first, {{u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    first.open();
    // Binding the grid to the second query detaches it from the first.
    grid.setDataSource(&second, {{u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    second.open();

    first.setCurrentRow(3);
    QCOMPARE(grid.currentIndex().row(), 0); // the grid no longer follows the first query
    second.setCurrentRow(4);
    QCOMPARE(grid.currentIndex().row(), 4);
    // Picking a row in the grid moves only the query it is bound to.
    grid.setCurrentIndex(grid.model()->index(1, 0));
    QCOMPARE(second.currentRow(), 1);
    QCOMPARE(first.currentRow(), 3);
}

void TestPlatform::typingInTheGridMovesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("id column") << 0 << u"4"_s;
    QTest::newRow("name column") << 1 << u"Przedmiot 3"_s;
    QTest::newRow("name column, first letter") << 1 << u"p"_s;
}

void TestPlatform::typingInTheGridMovesNothing()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"id"_s, u"id"_s}, {u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    list.open();
    grid.setCurrentIndex(grid.model()->index(0, column));
    // A QAbstractItemView normally jumps to an item whose text starts with what is typed. Here
    // typing must leave both the grid's index and the query's row where they were, even for a
    // single 'p'.
    QTest::keyClicks(&grid, typed);
    QCOMPARE(grid.currentIndex(), grid.model()->index(0, column));
    QCOMPARE(list.currentRow(), 0);
}

void TestPlatform::longTextIsDisplayedInPart_data()
{
    QTest::addColumn<QString>("name");
    QString words;
    // The phrase is repeated until the text holds at least 200,000 characters.
    while (words.size() < 200'000)
        words += u"Rower górski Kross Hexagon 5.0 "_s;
    QTest::newRow("long text") << words;
    // A character of two code units across the cut.
    QTest::newRow("pair at the cut") << QString(QueryModel::displayedLength - 1, u'a') + u"😀"_s + words;
}

void TestPlatform::longTextIsDisplayedInPart()
{
    QFETCH(QString, name);
    // The side connection binds the text as a parameter; id 2 is row 1 of the list.
    m_db->exec(u"UPDATE tvr_data SET nazwa = ? WHERE id = 2"_s, {name});
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"nazwa"_s, u"nazwa"_s, 2000}}, u"id"_s);
    list.open();
    const QModelIndex cell = grid.model()->index(1, 0);

    const QString shown = cell.data(Qt::DisplayRole).toString();
    // DisplayRole gives at most displayedLength characters, taken from the beginning of the stored
    // text.
    QVERIFY(shown.size() <= QueryModel::displayedLength);
    QVERIFY(name.startsWith(shown));
    // Still more than a cell as wide as the column, set wider than any window, can show.
    QVERIFY(grid.fontMetrics().horizontalAdvance(shown) > grid.columnWidth(0));
    // If the cut falls inside the two-unit character, its first half must go too: with
    // displayedLength - 1 letters before it, the shown text must not end on the high surrogate.
    QVERIFY(!shown.back().isHighSurrogate());
    // What is stored stays whole.
    QCOMPARE(cell.data(Qt::EditRole).toString(), name);
    QCOMPARE(list.value(1, u"nazwa"_s).toString(), name);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), u"Przedmiot 1"_s);
}

void TestPlatform::gridOutlivesItsQuery()
{
    auto* list = new Query(m_connection.get());
    list->setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(list, {{u"id"_s, u"id"_s}, {u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    list->open();
    list->setCurrentRow(2);
    // The model tester is attached after the grid is shown with a current row, so it checks the
    // reset that the deletion causes.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    // Deleting the bound query must empty the grid with one reset and clear its source.
    delete list;
    QCOMPARE(resets.size(), 1);
    QCOMPARE(grid.dataSource(), nullptr);
    QCOMPARE(grid.model()->rowCount(), 0);
    QVERIFY(!grid.currentIndex().isValid());
    // Painting and a key press after the deletion must not reach the deleted query, and the key
    // must not make any index current.
    grid.viewport()->repaint();
    grid.verticalHeader()->viewport()->repaint();
    QTest::keyClick(&grid, Qt::Key_Down);
    QVERIFY(!grid.currentIndex().isValid());

    // The grid takes another query as before.
    Query second(m_connection.get());
    second.setSql(u"SELECT * FROM tvr_data"_s);
    grid.setDataSource(&second, {{u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    second.open();
    // Rebound to a new query, the grid shows its five rows with the first one current.
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 0);
}

void TestPlatform::imageBoxFitsAndCentres()
{
    ImageBox box;
    box.resize(118, 114);
    QVERIFY(box.pictureRect().isNull());
    // 1024x682 into 118x114: the width limits, so the height is 682 * 118 / 1024 = 78.6, kept as
    // 78, and (114 - 78) / 2 = 18 is the top margin.
    QImage wide(1024, 682, QImage::Format_RGB32);
    wide.fill(Qt::red);
    box.setImage(wide);
    // Scaled down to the full width, proportions kept, centred in height.
    QCOMPARE(box.pictureRect(), QRect(0, 18, 118, 78));
    // 10x20 is enlarged until the height fills: 10 * 114 / 20 = 57 wide, and (118 - 57) / 2 = 30.5
    // gives 30 as the left edge.
    QImage small(10, 20, QImage::Format_RGB32);
    box.setImage(small);
    // Scaled up to the full height.
    QCOMPARE(box.pictureRect(), QRect(30, 0, 57, 114));

    box.setHint(u"nofo.png"_s);
    QCOMPARE(box.hint(), u"nofo.png"_s);
    QVERIFY(box.toolTip().isEmpty()); // the hint is slot state, never shown
    box.clear();
    QVERIFY(!box.hasImage());
}

void TestPlatform::imageBoxRejectsUnreadableFiles()
{
    // A file whose bytes are text and a path with no file must both throw a message naming the
    // path, and the picture shown must stay as it was.
    const QString notAPicture = m_home->path() + u"/zdjecie.jpg"_s;
    QFile file(notAPicture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("to nie jest obraz");
    file.close();

    ImageBox box;
    QImage before(4, 4, QImage::Format_RGB32);
    box.setImage(before);
    for (const QString& path : QStringList{notAPicture, m_home->path() + u"/brak.png"_s}) {
        try {
            box.loadFromFile(path);
            QFAIL("no error");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
        QCOMPARE(box.image().size(), QSize(4, 4)); // the picture shown stays
    }
}

void TestPlatform::switchReportsEachChange()
{
    Switch toggle;
    toggle.setText(u"Włącz edycję"_s);
    toggle.resize(138, 28);
    QSignalSpy toggled(&toggle, &Switch::toggled);
    QVERIFY(!toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 14)); // on the caption, too
    QVERIFY(toggle.isChecked());
    toggle.setChecked(true); // the state it has: no change reported
    toggle.setChecked(false);
    // Two signals arrive, one from the click and one from setChecked(false), each carrying the new
    // state.
    QCOMPARE(toggled.size(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
}

namespace {

class Throwing : public QObject
{
public:
    // Throws while a user event is delivered, as a database call in a handler might; every other
    // event goes on to QObject.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw DatabaseError(u"database is locked"_s);
        return QObject::event(event);
    }
};

// Derives only from std::runtime_error, not from DatabaseError, so the guarded path is shown to
// report errors of other kinds too.
struct IoErrorLike : std::runtime_error
{
    IoErrorLike()
        : std::runtime_error("zapis nieudany")
    {
    }
};

} // namespace

void TestPlatform::uncaughtExceptionIsShownAndEndsOnlyTheAction()
{
    // RecordedBoxes keeps the boxes shown while it lives instead of opening them; take() hands
    // them over, so the second take sees only the newer box.
    RecordedBoxes boxes;
    Throwing target;
    QEvent event(QEvent::User);
    // The exception thrown during sendEvent must not leave it. It is shown as a critical box with
    // its message, and sendEvent reports the event as not handled.
    QVERIFY(!QCoreApplication::sendEvent(&target, &event));
    QList<MessageBox::Shown> shown = boxes.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, MessageBox::Critical);
    QCOMPARE(shown.first().text, u"database is locked"_s);

    // The same for an action run as a guarded handler.
    guarded([] { throw IoErrorLike(); });
    // guarded runs the action and reports what it throws the same way, with the exception's
    // message as the box text.
    shown = boxes.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, u"zapis nieudany"_s);
}

void TestPlatform::realBoxThroughTheWrapper()
{
    struct Seen
    {
        bool found = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool noIsDefault = false;
    } seen;
    // MessageBox::show blocks until the box closes, so a zero-time timer fires inside the box's
    // own event loop. There it records what the box shows and answers Yes.
    QTimer::singleShot(0, this, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The default button is compared with the No button to check the default passed to show.
        seen = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                box->defaultButton() == box->button(QMessageBox::No)};
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // Should the box not be found, it is closed all the same, so that a failure cannot hang the run.
    QTimer::singleShot(2000, this, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->reject();
    });
    // With no RecordedBoxes alive, the wrapper opens a real QMessageBox, which the timer above
    // finds as the active modal widget.
    const QMessageBox::StandardButton answer =
        MessageBox::show(nullptr, MessageBox::Question, u"Usuwanie rekordu"_s, u"Czy na pewno usunąć: \"Rower\" ?"_s,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    QVERIFY(seen.found);
    QCOMPARE(seen.title, u"Usuwanie rekordu"_s);
    QCOMPARE(seen.text, u"Czy na pewno usunąć: \"Rower\" ?"_s);
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(seen.noIsDefault);
    QCOMPARE(answer, QMessageBox::Yes);
}

void TestPlatform::realBoxFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("scrolls");

    // 10,000 letters with no blank give the text no space to wrap at.
    const QString name(10'000, u'R');
    const QString question = u"Skasować Rower wraz ze zdjęciami?"_s;
    QTest::newRow("short text") << question << question << false;
    const QString longQuestion = u"Skasować "_s + name + u" wraz ze zdjęciami?"_s;
    QTest::newRow("10,000 letters without a blank") << longQuestion << longQuestion << true;
    const QString lines = QString(u"Rower górski\n"_s).repeated(500);
    QTest::newRow("500 lines") << lines << lines << true;
    const QString huge = u"Skasować "_s + QString(1'000'000, u'R') + u" wraz ze zdjęciami?"_s;
    // The text is 9 + 1,000,000 + 19 characters long. The first 11,000 keep 'Skasować ' and 10,991
    // letters; the last 1,000 keep 981 letters and the 19-character ending, joined around an
    // ellipsis.
    QTest::newRow("a million letters: the middle left out")
        << huge << huge.left(11'000) + u" … "_s + huge.right(1'000) << true;
    const QString markup = u"Skasować <b>Rower</b> &amp; <img src=\"nofo.png\"> wraz ze zdjęciami?"_s;
    // Tags and entities must appear as typed, as plain text, not rendered.
    QTest::newRow("markup shown as typed") << markup << markup << false;
}

void TestPlatform::realBoxFitsTheScreen()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, scrolls);

    // What Qt's own box makes of the same text, shown and measured the same way.
    QSize plainSize;
    // For rows that must not scroll, Qt's own box with the same text as plain text gives the size
    // that the wrapper's box must match exactly.
    if (!scrolls) {
        QMessageBox plain(QMessageBox::Question, u"Usuwanie"_s, text, QMessageBox::Yes | QMessageBox::No);
        plain.setTextFormat(Qt::PlainText);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        plainSize = plain.size();
    }

    struct Seen
    {
        bool found = false;
        QRect frame, screen;
        QSize size;
        QList<QRect> buttons;
        bool scrolled = false;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    } seen;
    QTimer::singleShot(0, this, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.found = true;
        // frameGeometry includes the window frame, so the whole window is checked against the
        // screen's available area.
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        seen.size = box->size();
        // Only visible buttons count, each mapped into the box's coordinates, so a button pushed
        // outside the box shows up.
        for (QAbstractButton* button : box->buttons()) {
            if (button->isVisible())
                seen.buttons.append(QRect(button->mapTo(box, QPoint(0, 0)), button->size()));
        }
        // A QScrollArea child marks a box whose text scrolls.
        seen.scrolled = box->findChild<QScrollArea*>() != nullptr;
        // The label is found by the object name Qt's message box gives its text, so its shown text
        // and format can be compared.
        if (auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s)) {
            seen.text = label->text().remove(QChar(0x200B)); // the breaks it may wrap at
            seen.format = label->textFormat();
        }
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTimer::singleShot(2000, this, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->reject();
    });
    const QMessageBox::StandardButton answer = MessageBox::show(
        nullptr, MessageBox::Question, u"Usuwanie"_s, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);

    QVERIFY(seen.found);
    QCOMPARE(answer, QMessageBox::Yes); // the click reached the button
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.format, Qt::PlainText);
    // The frame must lie inside the available screen area; if not, the message gives its size and
    // place.
    QVERIFY2(seen.screen.contains(seen.frame),
             qPrintable(u"box %1x%2 at %3,%4"_s.arg(seen.frame.width()).arg(seen.frame.height()).arg(seen.frame.x())
                            .arg(seen.frame.y())));
    QCOMPARE(seen.buttons.size(), 2);
    for (const QRect& button : std::as_const(seen.buttons))
        QVERIFY(QRect(QPoint(0, 0), seen.size).contains(button));
    QCOMPARE(seen.scrolled, scrolls);
    // A box that fits must come out the same size as Qt's own.
    if (!scrolls)
        QCOMPARE(seen.size, plainSize);
}

void TestPlatform::recordedBoxes()
{
    RecordedBoxes boxes;
    MessageBox::warning(nullptr, u"Wpisz nazwę przedmiotu."_s);
    // The preset answer serves one confirm. The next one, unanswered, takes the default No.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(MessageBox::confirm(nullptr, u"Usuwanie rekordu"_s, u"?"_s));
    QVERIFY(!MessageBox::confirm(nullptr, u"Usuwanie rekordu"_s, u"?"_s)); // unanswered: the default, No

    const QList<MessageBox::Shown> shown = boxes.take();
    QCOMPARE(shown.size(), 3);
    // warning uses its own fixed title and a single Ok button.
    QCOMPARE(shown[0].title, u"Błąd"_s);
    QCOMPARE(shown[0].icon, MessageBox::Warning);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown[1].defaultButton, QMessageBox::No);
    QCOMPARE(shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestPlatform::fileDialogPreset()
{
    // Presets are used in order: first the name, then an empty one, which reads as a cancel.
    FileDialog::setNextFileName(u"/zdjecia/rower.jpg"_s);
    FileDialog::setNextFileName(QString());
    QCOMPARE(FileDialog::getOpenPictureName(nullptr), u"/zdjecia/rower.jpg"_s);
    QCOMPARE(FileDialog::getOpenPictureName(nullptr), QString()); // cancelled
    const QList<FileDialog::Shown> shown = FileDialog::takeShown();
    QCOMPARE(shown.size(), 2);
    // The picture filter offers these four patterns and ends with an all-files entry.
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp"})
        QVERIFY2(shown[0].filter.contains(QLatin1String(pattern)), pattern);
    QVERIFY(shown[0].filter.endsWith(u"Wszystkie pliki (*)"_s));
    // reset clears the presets and what was kept, so the next part starts afresh.
    FileDialog::reset();

    // While recording, a dialog that nobody preset cancels at once and is kept as such.
    FileDialog::startRecording();
    FileDialog::setNextFileName(u"/zdjecia/kask.png"_s);
    // A preset call returns its name, and an unpreset one returns empty at once. Each is kept with
    // whether it was preset and with its title.
    QCOMPARE(FileDialog::getOpenPictureName(nullptr, u"Wybierz"_s), u"/zdjecia/kask.png"_s);
    QCOMPARE(FileDialog::getOpenPictureName(nullptr, u"Wybierz"_s), QString());
    const QList<FileDialog::Shown> recorded = FileDialog::takeShown();
    QCOMPARE(recorded.size(), 2);
    QVERIFY(recorded[0].preset);
    QVERIFY(!recorded[1].preset);
    QCOMPARE(recorded[1].title, u"Wybierz"_s);
    FileDialog::reset();
    // reset also ends recording.
    QVERIFY(!FileDialog::isRecording());
}

void TestPlatform::modalSteps()
{
    // The steps run inside the dialog's own event loop, on the dialog that the action opened.
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    // The steps receive the modal widget that opened. A failing QCOMPARE inside the lambda returns
    // from the lambda only.
    ModalSteps steps([&](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        typeText(field, u"żółw"_s);
        dialog.accept();
    });
    // exec() runs the dialog's loop, in which the steps type into the field and accept, so exec
    // returns Accepted.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(steps.ran());
    QCOMPARE(field->text(), u"żółw"_s);

    // An action that opens nothing leaves the steps unrun.
    ModalSteps none([](QWidget*) {}, 50);
    // The second argument bounds how long the steps wait for a modal widget. With nothing opened,
    // waiting() stays true until that runs out, and QTRY_VERIFY polls until it turns false.
    QVERIFY(none.waiting());
    QTRY_VERIFY(!none.waiting());
    QVERIFY(!none.ran());
}

namespace {

// An edit a person makes in a memo: the cursor put at a place of the text, counted in characters of
// text(), then keys or a paste.
enum class MemoEdit { None, Type, Enter, ShiftEnter, Backspace, Delete, PasteOverSelection, EnterThenUndo };

// The document position of the character at index of the memo's text; between two pieces of a line it is
// the start of the later piece.
int documentPosition(const Memo& memo, qsizetype index)
{
    // continuesLine is called without an object, so it is a static member that judges a block
    // alone. It tells whether a block continues the line of the block before.
    const auto continues = &Memo::continuesLine;
    const QTextDocument* document = memo.document();
    // text() has a line feed between real lines and none between pieces of one line, while the
    // document counts one separator per block. start tracks the text() index at which each block
    // begins.
    qsizetype start = 0; // where the paragraph's text starts in text()
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && !continues(block))
            ++start; // its line feed
        const qsizetype length = block.length() - 1;
        // Example, with pieces of 1000 as firstCut assumes: 'Opis' is a block of 4, so the first
        // piece starts at text index 5 and document position 5. Index 1005 equals that piece's
        // end, but the next block continues it, so the loop goes on and returns 1006, the start of
        // the second piece.
        if (index < start + length || (index == start + length && !continues(block.next())))
            return block.position() + int(index - start);
        start += length;
    }
    // An index past the text's end gives the last position, before the document's final separator.
    return document->characterCount() - 1;
}

} // namespace

void TestPlatform::memoKeepsLongLinesExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("at");      // index into the text
    QTest::addColumn<int>("selectTo"); // for a paste over a selection
    QTest::addColumn<QString>("expected");

    // The letters cycle from a to z, so any character lost, doubled or moved changes the text.
    QString run(2500, u'a');
    for (int i = 0; i < run.size(); ++i)
        run[i] = QChar(u'a' + i % 26);
    // A non-breaking space and a trailing tab check that no white space is trimmed or replaced.
    const QString text = u"Opis\n"_s + run + u"\n\u00A0koniec\t"_s;
    const int firstCut = 5 + 1000; // where the run's second piece starts
    // with gives the expected text after one edit: removed characters at index at are replaced by
    // inserted.
    const auto with = [&](int at, const QString& inserted, int removed = 0) {
        return QString(text).replace(at, removed, inserted);
    };
    QTest::newRow("untouched") << text << int(MemoEdit::None) << 0 << 0 << text;
    QTest::newRow("typed inside a piece") << text << int(MemoEdit::Type) << firstCut + 10 << 0
                                          << with(firstCut + 10, u"X"_s);
    QTest::newRow("typed where a piece starts") << text << int(MemoEdit::Type) << firstCut << 0
                                                << with(firstCut, u"X"_s);
    QTest::newRow("Enter inside a piece") << text << int(MemoEdit::Enter) << firstCut + 10 << 0
                                          << with(firstCut + 10, u"\n"_s);
    QTest::newRow("Enter where a piece starts") << text << int(MemoEdit::Enter) << firstCut << 0
                                                << with(firstCut, u"\n"_s);
    QTest::newRow("Shift+Enter") << text << int(MemoEdit::ShiftEnter) << firstCut + 3 << 0
                                 << with(firstCut + 3, u"\n"_s);
    // Backspace at the start of the second piece removes the letter before it, the last of the
    // first piece. No line break lies between the pieces in text().
    QTest::newRow("Backspace where a piece starts") << text << int(MemoEdit::Backspace) << firstCut << 0
                                                    << with(firstCut - 1, QString(), 1);
    // Delete from the end of the first piece removes the second piece's first letter.
    QTest::newRow("Delete where a piece ends") << text << int(MemoEdit::Delete) << firstCut << 0
                                               << with(firstCut, QString(), 1);
    // At index 5, just after 'Opis', Backspace removes the real line feed at index 4.
    QTest::newRow("Backspace at a real line break") << text << int(MemoEdit::Backspace) << 5 << 0
                                                    << with(4, QString(), 1);
    // The selection of 1010 characters runs from the first piece into the second. The pasted
    // 3001-character line comes through whole, and its \r\n from the clipboard becomes one line
    // feed.
    QTest::newRow("a long line pasted over two pieces")
        << text << int(MemoEdit::PasteOverSelection) << firstCut - 5 << firstCut + 1005
        << with(firstCut - 5, u"P"_s + QString(3000, u'q') + u"\nQ"_s, 1010);
    QTest::newRow("Enter undone") << text << int(MemoEdit::EnterThenUndo) << firstCut + 10 << 0 << text;
    // \r\n and a lone \r each become one line feed.
    QTest::newRow("carriage returns are line breaks") << u"a\r\nb\rc"_s << int(MemoEdit::None) << 0 << 0
                                                      << u"a\nb\nc"_s;
}

void TestPlatform::memoKeepsLongLinesExactly()
{
    QFETCH(QString, text);
    QFETCH(int, edit);
    QFETCH(int, at);
    QFETCH(int, selectTo);
    QFETCH(QString, expected);

    Memo memo;
    // The memo is shown and exposed so that its layout runs, which is when an over-long paragraph
    // would stall the window.
    memo.resize(328, 64);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setText(text);
    // No paragraph is long enough to stop the window while it is laid out.
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() - 1 <= Memo::pieceLength);
    QCOMPARE(memo.text(), QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n'));

    QTextCursor cursor(memo.document());
    cursor.setPosition(documentPosition(memo, at));
    // A selectTo above 0 extends the cursor with KeepAnchor into a selection that the paste
    // replaces.
    if (selectTo > 0)
        cursor.setPosition(documentPosition(memo, selectTo), QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    switch (MemoEdit(edit)) {
    case MemoEdit::None:
        break;
    case MemoEdit::Type:
        QTest::keyClicks(&memo, u"X"_s);
        break;
    case MemoEdit::Enter:
        QTest::keyClick(&memo, Qt::Key_Return);
        break;
    case MemoEdit::ShiftEnter:
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case MemoEdit::Backspace:
        QTest::keyClick(&memo, Qt::Key_Backspace);
        break;
    case MemoEdit::Delete:
        // From the end of the earlier piece.
        cursor.movePosition(QTextCursor::PreviousCharacter);
        // The cursor now sits at the end of the first piece's block, so Delete acts across the
        // piece boundary.
        QVERIFY(cursor.atBlockEnd());
        memo.setTextCursor(cursor);
        QTest::keyClick(&memo, Qt::Key_Delete);
        break;
    case MemoEdit::PasteOverSelection:
        QApplication::clipboard()->setText(u"P"_s + QString(3000, u'q') + u"\r\nQ"_s);
        memo.paste();
        // Even after a 3000-character paste, every paragraph stays within pieceLength.
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= Memo::pieceLength);
        break;
    case MemoEdit::EnterThenUndo:
        QTest::keyClick(&memo, Qt::Key_Return);
        // Enter must first insert exactly one line feed at index at, and undo must then take it
        // out in one step.
        QCOMPARE(memo.text(), QString(text).insert(at, u'\n'));
        memo.undo();
        break;
    }
    // Every edit is judged by comparing the whole of text() with the expected string.
    QCOMPARE(memo.text(), expected);
}

// The moc output included after this macro supplies the meta-object code of the Q_OBJECT class
// declared in this .cpp file, so its slots are found as test functions.
ZELT_TEST_MAIN(TestPlatform)
#include "test_platform.moc"
