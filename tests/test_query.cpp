// The dataset over a statement: opening, fields, moves, signals, parameters and errors.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/query.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs init before and cleanup after every private slot, so each test starts from a
// freshly started fixture holding only the numbered items, with a new connection to it.
class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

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
    void writesOnlyWhileTheRowIsAsRead_data();
    void writesOnlyWhileTheRowIsAsRead();

private:
    // Started in init and finished in cleanup; m_fixture.db() is used to read and change the data
    // behind the tested Query's back.
    RegisterFixture m_fixture;
    // Created in init for the fixture's home and reset in cleanup before the fixture finishes, so
    // no Query built on it outlives it.
    std::unique_ptr<Connection> m_connection;
};

void TestQuery::init()
{
    // Order matters: the items are added before the connection is registered. The assertions below
    // rely on rows with id 1 to 5 whose nazwa, opis and marka read "Przedmiot n", "opis n" and
    // "Marka n".
    m_fixture.start();
    addNumberedItems(m_fixture.db());
    m_connection = registerConnection(m_fixture.home());
}

// Undoes init in reverse order: the connection goes before the fixture it points into.
void TestQuery::cleanup()
{
    m_connection.reset();
    m_fixture.finish();
}

void TestQuery::openReleasesTheStatement()
{
    // An unfinished read on one connection would make a write on another fail with "database is locked".
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"id"_s, u"nazwa"_s}, u"id"_s);
    list.open();
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 1"_s); // a read by key is released as well

    // A second, independent Connection to the same database file, so the UPDATE below fails if the
    // open list or its read by key still holds a statement.
    Connection writer(u"writer"_s);
    writer.setProtocol(u"sqlite"_s);
    writer.setDatabase(m_fixture.home().databaseFile());
    Query update(&writer);
    update.setSql(u"UPDATE tvr_data SET nazwa = :nazwa WHERE id = :id"_s);
    update.setParam(u"nazwa"_s, u"Zmieniony"_s);
    update.setParam(u"id"_s, 1);
    // execSql throws DatabaseError on failure, so the compare below only runs if the write went
    // through.
    update.execSql();
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 1"_s).toString(), u"Zmieniony"_s);
}

void TestQuery::keptFieldsAndFieldsByKey()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    // The key is held for every row ahead of the kept fields, in the given order. Other columns
    // come only by key for the current row, so value(row, "opis") is invalid while
    // fieldAsString("opis") works.
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    list.open();
    QCOMPARE(list.fieldNames(), (QStringList{u"id"_s, u"nazwa"_s, u"is_active"_s}));
    QCOMPARE(list.value(2, u"nazwa"_s).toString(), u"Przedmiot 3"_s);
    QVERIFY(!list.value(2, u"opis"_s).isValid()); // not held for every row

    // setCurrentRow takes a 0-based index: row 3 is id 4, and the reads by key below fetch that
    // row's columns.
    list.setCurrentRow(3);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 4);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 4"_s);
    QCOMPARE(list.fieldAsString(u"marka"_s), u"Marka 4"_s);
    QCOMPARE(list.fieldAsInteger(u"rodzaj_id"_s), 0);
    // is_active is kept yet unset for this row, so it reads as null and not as an empty or zero
    // value.
    QVERIFY(list.field(u"is_active"_s).isNull());

    // Without kept fields every column is held.
    Query all(m_connection.get());
    // No setKeptFields call, so fieldNames follows the statement's own columns and the first row
    // of tvr_rodzaj by id is read directly.
    all.setSql(u"SELECT id, nazwa FROM tvr_rodzaj ORDER BY id"_s);
    all.open();
    QCOMPARE(all.fieldNames(), (QStringList{u"id"_s, u"nazwa"_s}));
    QCOMPARE(all.fieldAsString(u"nazwa"_s), u"Rower"_s);

    // The statement in force stays the one given, also after a search-like parameterised one.
    list.close();
    list.setSql(u"SELECT * FROM tvr_data WHERE nazwa LIKE :p"_s);
    // "%5" matches only "Przedmiot 5" among the five names, hence one row.
    list.setParam(u"p"_s, u"%5"_s);
    list.open();
    // sql() is expected to return the text exactly as passed to setSql, even with a parameter in
    // it.
    QCOMPARE(list.sql(), u"SELECT * FROM tvr_data WHERE nazwa LIKE :p"_s);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 5"_s);
}

void TestQuery::keptFieldTheStatementLacks_data()
{
    // An empty alter means the table is left as it is and only the statement lacks the column.
    QTest::addColumn<QString>("alter");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("column gone from the table") << u"ALTER TABLE tvr_data DROP COLUMN is_active"_s
                                                << u"SELECT * FROM tvr_data"_s << u"no such column: is_active"_s;
    QTest::newRow("column not selected") << QString() << u"SELECT id, nazwa FROM tvr_data"_s
                                         << u"no such column: is_active"_s;
    // Here the key column is the missing one, and the error names id rather than a kept field.
    QTest::newRow("key not selected") << QString() << u"SELECT nazwa, is_active FROM tvr_data"_s
                                      << u"no such column: id"_s;
}

void TestQuery::keptFieldTheStatementLacks()
{
    // A double-quoted name the statement lacks would read back as its own text in every row.
    QFETCH(QString, alter);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    // The schema change runs before the Query is created, so the statement is prepared against the
    // altered table.
    if (!alter.isEmpty())
        m_fixture.db().exec(alter);
    Query list(m_connection.get());
    list.setSql(sql);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    try {
        list.open();
        // The failure message shows what is_active read as, so a name read back as its own text is
        // visible in the log.
        QFAIL(qPrintable(u"opened; is_active reads "_s + list.value(0, u"is_active"_s).toString()));
    } catch (const DatabaseError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    // A failed open leaves the query closed with no rows, not half-open.
    QVERIFY(!list.isOpen());
    QCOMPARE(list.rowCount(), 0);
}

void TestQuery::fieldByKeyTheStatementLacks_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("kept");
    // An empty value means the statement is not changed after opening.
    QTest::addColumn<QString>("sqlAfterOpen"); // the statement in force when the field is asked for
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QStringList kept{u"nazwa"_s};
    QTest::newRow("read by key") << u"SELECT * FROM tvr_data"_s << kept << QString() << u"brak"_s
                                 << u"no such column: brak"_s;
    QTest::newRow("read by key, narrower statement")
        << u"SELECT id, nazwa, opis FROM tvr_data"_s << kept << QString() << u"marka"_s << u"no such column: marka"_s;
    // The statement is swapped after opening for one without id. The read by key uses the
    // statement in force, so the error names the missing key, not the requested opis.
    QTest::newRow("statement without its key")
        << u"SELECT * FROM tvr_data"_s << kept << u"SELECT nazwa, opis FROM tvr_data"_s << u"opis"_s
        << u"no such column: id"_s;
    // With no kept fields every column is held, so a column the statement lacks is reported as
    // missing rather than fetched by key.
    QTest::newRow("every column held") << u"SELECT id, nazwa FROM tvr_rodzaj"_s << QStringList() << QString()
                                       << u"opis"_s << u"no such column: opis"_s;
}

void TestQuery::fieldByKeyTheStatementLacks()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, kept);
    QFETCH(QString, sqlAfterOpen);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Query list(m_connection.get());
    list.setSql(sql);
    // An empty list skips setKeptFields entirely, which is the every-column-held case.
    if (!kept.isEmpty())
        list.setKeptFields(kept, u"id"_s);
    list.open();
    // Index 1 is recNo 2, the value checked at the end to show the failed read did not move the
    // row.
    list.setCurrentRow(1);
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

// Every row is the same five-row SELECT with a different tail: semicolons, comments, comment marks
// inside a string literal or inside quoted names, and a block comment left open to the end of the
// text.
void TestQuery::statementEndingsAreWrapped_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow(";") << u"SELECT * FROM tvr_data;"_s;
    QTest::newRow("; and whitespace") << u"SELECT * FROM tvr_data ;\n\t "_s;
    QTest::newRow("line comment") << u"SELECT * FROM tvr_data -- wszystkie"_s;
    QTest::newRow("; in a line comment") << u"SELECT * FROM tvr_data -- wszystkie;"_s;
    QTest::newRow("; then a line comment") << u"SELECT * FROM tvr_data; -- wszystkie; \n"_s;
    QTest::newRow("block comment") << u"SELECT * FROM tvr_data /* wszystkie; */"_s;
    QTest::newRow("; then a block comment") << u"SELECT * FROM tvr_data;/* wszystkie */ ;"_s;
    QTest::newRow("block comment to the end") << u"SELECT * FROM tvr_data; /* wszystkie"_s;
    QTest::newRow("comment marks in text") << u"SELECT * FROM tvr_data WHERE opis <> '-- /* ;'"_s;
    QTest::newRow("comment marks in names") << u"SELECT *, 1 AS \"--\", 2 AS [/*], 3 AS `;` FROM tvr_data;"_s;
    QTest::newRow("comment inside") << u"SELECT * -- wszystkie kolumny\nFROM tvr_data /* bez warunku */ ;"_s;
}

void TestQuery::statementEndingsAreWrapped()
{
    QFETCH(QString, sql);
    Query list(m_connection.get());
    list.setSql(sql);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    // Each ending must survive three uses of the statement: open, a read by key of the non-kept
    // opis, and refresh. The SQL text still reads back unchanged.
    QVERIFY_THROWS_NO_EXCEPTION(list.open());
    QCOMPARE(list.sql(), sql);
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.value(4, u"nazwa"_s).toString(), u"Przedmiot 5"_s);
    list.setCurrentRow(2);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 3"_s); // the read by key wraps it as well
    list.refresh();
    QCOMPARE(list.fieldAsInteger(u"id"_s), 3);
}

void TestQuery::rowsAffected()
{
    Query update(m_connection.get());
    // Before any execSql the count is 0.
    QCOMPARE(update.rowsAffected(), 0);
    update.setSql(u"UPDATE tvr_data SET opis = 'x' WHERE id >= :id"_s);
    update.setParam(u"id"_s, 3);
    update.execSql();
    // id >= 3 matches ids 3, 4 and 5 of the five rows.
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
    // The failed execSql resets the count to 0 instead of leaving the 1 from the DELETE before it.
    QCOMPARE(update.rowsAffected(), 0);
}

void TestQuery::navigation()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    // Before open there is no current row: currentRow is -1 and recNo 0, since recNo is currentRow
    // + 1. Reads give null instead of throwing.
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(list.recNo(), 0);
    QVERIFY(list.field(u"nazwa"_s).isNull());
    list.open();
    QCOMPARE(list.recNo(), 1);

    // locate moves to the row whose id equals 4 and returns true; recNo 4 is index 3.
    QVERIFY(list.locate(u"id"_s, 4));
    QCOMPARE(list.recNo(), 4);
    QVERIFY(!list.locate(u"id"_s, 99));
    QCOMPARE(list.recNo(), 4); // a failed search leaves the row
    list.setRecNo(2);
    QCOMPARE(list.fieldAsString(u"nazwa"_s), u"Przedmiot 2"_s);
    // setRecNo clamps to the last row: 50 becomes 5 on five rows.
    list.setRecNo(50);
    QCOMPARE(list.recNo(), 5); // past the end: the last row

    list.close();
    QVERIFY(!list.isOpen());
    QCOMPARE(list.rowCount(), 0);
    // A closed query gives defaults, 0 and an empty string, rather than throwing.
    QCOMPARE(list.fieldAsInteger(u"id"_s), 0);
    QCOMPARE(list.fieldAsString(u"nazwa"_s), QString());

    // The rows are deleted behind the query's back; the next open reads an empty result. A read by
    // key of opis then gives an empty string, because no row is current.
    m_fixture.db().exec(u"DELETE FROM tvr_data"_s);
    list.open();
    QVERIFY(list.isEmpty());
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 0);
    QCOMPARE(list.fieldAsString(u"opis"_s), QString());
}

void TestQuery::signals_()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    // The spy counts dataChanged. Only open, a real move and refresh add one; close, a move to the
    // same row and a failed open do not.
    QSignalSpy changes(&list, &Query::dataChanged);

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
    // The lambda is called at once, so both setSql and the failing open run inside the checked
    // expression.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, [&] {
        list.setSql(u"SELECT * FROM brak"_s);
        list.open();
    }());
    QCOMPARE(changes.size(), 3);
    QVERIFY(!list.isOpen());
}

void TestQuery::refreshKeepsTheRowByKey()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    list.open();
    list.setCurrentRow(3); // id 4
    m_fixture.db().exec(u"DELETE FROM tvr_data WHERE id = 2"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = 'Nowa nazwa', opis = 'nowy opis' WHERE id = 4"_s);
    // The side changes are not visible yet: the kept nazwa is still the value read at open.
    QCOMPARE(list.fieldAsString(u"nazwa"_s), u"Przedmiot 4"_s); // rows are read when opened

    list.refresh();
    QCOMPARE(list.rowCount(), 4);
    // With id 2 gone, id 4 now sits at index 2 instead of 3. refresh finds the row again by its
    // key, not by its old position, and both the kept nazwa and opis by key show the new values.
    QCOMPARE(list.fieldAsInteger(u"id"_s), 4);
    QCOMPARE(list.fieldAsString(u"nazwa"_s), u"Nowa nazwa"_s);
    QCOMPARE(list.fieldAsString(u"opis"_s), u"nowy opis"_s);

    m_fixture.db().exec(u"DELETE FROM tvr_data WHERE id >= 4"_s);
    list.refresh();
    // Deleting ids 4 and 5 leaves ids 1 and 3, so recNo 2 is id 3, the last row left.
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.recNo(), 2); // the row is gone: the nearest one that is left
}

void TestQuery::parametersAreBound()
{
    Query query(m_connection.get());
    query.setSql(u"INSERT INTO tvr_data (nazwa, opis, numer_ident) VALUES (:nazwa, :opis, :serial)"_s);
    // A value that would end the INSERT and start another statement if it were pasted into the SQL
    // text.
    const QString hostile = u"x'); DROP TABLE tvr_data; --"_s;
    query.setParam(u"nazwa"_s, hostile);
    query.setParam(u":opis"_s, QString(u""_s)); // bound as an empty text, not NULL
    // The parameter name need not match a column name: :serial feeds numer_ident.
    query.setParam(u"serial"_s, u"-"_s);
    query.execSql();
    // Exactly one row holding the full text proves the value was bound as data and the table still
    // exists.
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data WHERE nazwa = ?"_s, {hostile}).toInt(), 1);
    // typeof gives "text" for an empty string bound as text and "null" for NULL, which tells the
    // two apart.
    QCOMPARE(m_fixture.db().scalar(u"SELECT typeof(opis) FROM tvr_data WHERE nazwa = ?"_s, {hostile}).toString(),
             u"text"_s);
}

void TestQuery::errorsCarryTheEngineMessage()
{
    Query query(m_connection.get());
    query.setSql(u"SELECT * FROM tvr_brak"_s);
    try {
        query.open();
        QFAIL("no error");
    } catch (const DatabaseError& error) {
        // The engine's own message reaches what() unchanged, with no prefix.
        QCOMPARE(QString::fromUtf8(error.what()), u"no such table: tvr_brak"_s);
    }
    query.setSql(u"INSERT INTO tvr_data (id, nazwa) VALUES (1, 'dup')"_s);
    // id 1 already exists from the numbered items, so the insert breaks uniqueness and must throw
    // too.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.execSql());
}

void TestQuery::writesOnlyWhileTheRowIsAsRead_data()
{
    // Each case runs twice, once for an edit and once for a delete of the row with id 3.
    QTest::addColumn<bool>("deleting");     // deleteRow, or post of an edited row
    QTest::addColumn<QString>("meanwhile"); // what another copy of the program runs between the read and the write
    QTest::addColumn<QString>("message");   // empty: the write goes through
    QTest::addColumn<int>("rowsAfter");

    const QString changed = u"UPDATE tvr_data SET opis = 'nowy' WHERE id = 3"_s;
    // 0.3 differs from the 0.1 + 0.2 stored in init only in the last bits of the double, so the
    // check must compare the exact number read.
    const QString byAHair = u"UPDATE tvr_data SET wartosc = 0.3 WHERE id = 3"_s;
    // marka is not among the kept fields, so changing it must not block the write.
    const QString notKept = u"UPDATE tvr_data SET marka = 'inna' WHERE id = 3"_s;
    const QString gone = u"DELETE FROM tvr_data WHERE id = 3"_s;
    for (const bool deleting : {false, true}) {
        const QString write = deleting ? u"delete, "_s : u"edit, "_s;
        const QString refused = deleting ? u"Nie usunięto: "_s : u"Nie zapisano zmian: "_s;
        const QString changedMessage = refused + u"ten wiersz został w międzyczasie zmieniony."_s;
        // A write that goes through leaves 5 rows after an edit and 4 after a delete; a refused
        // one always leaves 5. A vanished row leaves 4 either way.
        const int written = deleting ? 4 : 5;
        QTest::addRow("%s", qPrintable(write + u"a NULL and a fraction as read"_s))
            << deleting << QString() << QString() << written;
        QTest::addRow("%s", qPrintable(write + u"a kept field not typed into changed"_s))
            << deleting << changed << changedMessage << 5;
        QTest::addRow("%s", qPrintable(write + u"a fraction changed in its last digit"_s))
            << deleting << byAHair << changedMessage << 5;
        QTest::addRow("%s", qPrintable(write + u"a field not kept changed"_s))
            << deleting << notKept << QString() << written;
        QTest::addRow("%s", qPrintable(write + u"gone"_s))
            << deleting << gone << refused + u"tego wiersza nie ma już w bazie danych."_s << 4;
    }
}

void TestQuery::writesOnlyWhileTheRowIsAsRead()
{
    QFETCH(bool, deleting);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(int, rowsAfter);

    // 0.1 + 0.2 is not 0.3: a value that must go back to the engine as the very number read.
    m_fixture.db().exec(u"UPDATE tvr_data SET opis = NULL, wartosc = 0.1 + 0.2 WHERE id = 3"_s);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s, u"opis"_s, u"wartosc"_s}, u"id"_s);
    // The edit and the delete are written to tvr_data; without an update table there is nothing to
    // write to.
    list.setUpdateTable(u"tvr_data"_s);
    list.open();
    list.setCurrentRow(2);
    // Only the edit case types a new nazwa; the row then waits in Edit state for post.
    if (!deleting)
        list.setValue(list.keptColumn(u"nazwa"_s), u"Nowa nazwa"_s);
    if (!meanwhile.isEmpty())
        m_fixture.db().exec(meanwhile);
    // quote() renders each value as an SQL literal: NULL as NULL, text quoted, a real at full
    // precision. Joined together, the string compares all four columns exactly, the unkept marka
    // included.
    const auto stored = [&] {
        return m_fixture.db()
            .scalar(
                u"SELECT quote(nazwa) || quote(opis) || quote(wartosc) || quote(marka) FROM tvr_data WHERE id = 3"_s)
            .toString();
    };
    // Taken after the concurrent change, so a refused write must leave the row exactly as it is
    // now.
    const QString before = stored();

    try {
        // A refused write throws DatabaseError with the expected message; a write that goes
        // through must have an empty expected message.
        deleting ? list.deleteRow() : list.post();
        QVERIFY2(message.isEmpty(), "written");
    } catch (const DatabaseError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), rowsAfter);
    if (!message.isEmpty()) {
        // Nothing written, and the row still listed: as typed, or as read.
        QCOMPARE(stored(), before);
        QCOMPARE(list.rowCount(), 5);
        QCOMPARE(list.currentRow(), 2);
        // A refused delete leaves the row browsed as read. A refused edit stays in Edit with the
        // typed nazwa, so nothing typed is lost.
        QCOMPARE(list.rowState(), deleting ? Query::RowState::Browse : Query::RowState::Edit);
        QCOMPARE(list.fieldAsString(u"nazwa"_s), deleting ? u"Przedmiot 3"_s : u"Nowa nazwa"_s);
    } else if (deleting) {
        QCOMPARE(list.rowCount(), 4);
    } else {
        // The typed field alone is written: what another copy changed elsewhere in the row stays.
        QCOMPARE(stored(), QString(before).replace(u"'Przedmiot 3'"_s, u"'Nowa nazwa'"_s));
        QCOMPARE(list.rowState(), Query::RowState::Browse);
    }
}

ZELT_TEST_MAIN(TestQuery)
#include "test_query.moc"
