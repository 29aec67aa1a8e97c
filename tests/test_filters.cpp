// The dataset's row filters and the distinct values offered for them.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/datagrid.h"
#include "platform/query.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets RowFilter travel inside a QVariant, which QTest needs for the QList<RowFilter> column of
// the data-driven filtersNarrowTheRows.
Q_DECLARE_METATYPE(RowFilter)

class TestFilters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filtersNarrowTheRows_data();
    void filtersNarrowTheRows();
    void filterChangeMovesTheRowOnlyWhenItFails();
    void filtersOutliveReopening();
    void badFilterChangesNothing();
    void distinctValues();

private:
    RegisterFixture m_fixture;
    std::unique_ptr<Connection> m_connection;
};

// Every test starts on a fresh register holding the numbered items, ids 1 to 5, so row edits made
// in one test never reach the next.
void TestFilters::init()
{
    m_fixture.start();
    addNumberedItems(m_fixture.db());
    // The Query reads through this connection of its own. Changes made with m_fixture.db() are
    // therefore not seen by an open list until it is refreshed or reopened, which several tests
    // below rely on.
    m_connection = registerConnection(m_fixture.home());
}

void TestFilters::cleanup()
{
    // The list's connection is dropped before the fixture finishes the home it points into.
    m_connection.reset();
    m_fixture.finish();
}

void TestFilters::filtersNarrowTheRows_data()
{
    // Each row gives the filters to set and the ids expected to pass, in the order the list shows
    // them.
    QTest::addColumn<QList<RowFilter>>("filters");
    QTest::addColumn<QList<qint64>>("ids");

    using M = RowFilter::Match;
    // Empty and NotEmpty take no operand, so the third member is left empty.
    const RowFilter noteEmpty{u"opis"_s, M::Empty, {}};
    const RowFilter noteNotEmpty{u"opis"_s, M::NotEmpty, {}};
    const RowFilter activeNotEmpty{u"is_active"_s, M::NotEmpty, {}};
    QTest::newRow("none") << QList<RowFilter>{} << QList<qint64>{1, 2, 3, 4, 5};
    // After the updates in the test, id 3 holds the empty text and id 4 holds NULL. Empty takes
    // both, and no other row.
    QTest::newRow("empty: NULL and the empty text") << QList<RowFilter>{noteEmpty} << QList<qint64>{3, 4};
    // Id 5 holds a single space, so it passes NotEmpty together with ids 1 and 2, whose notes were
    // never changed.
    QTest::newRow("not empty: a blank is a value") << QList<RowFilter>{noteNotEmpty} << QList<qint64>{1, 2, 5};
    QTest::newRow("a text") << QList<RowFilter>{{u"nazwa"_s, M::Equal, u"Przedmiot 2"_s}} << QList<qint64>{2};
    // Equal compares texts exactly, so the lower-case spelling matches no row.
    QTest::newRow("a text differs by case")
        << QList<RowFilter>{{u"nazwa"_s, M::Equal, u"przedmiot 2"_s}} << QList<qint64>{};
    QTest::newRow("zero is a value, not empty") << QList<RowFilter>{{u"is_active"_s, M::Equal, 0}} << QList<qint64>{2};
    // Only ids 1 and 2 get an is_active value; the other rows leave it empty. A stored 0 passes
    // NotEmpty like the 1.
    QTest::newRow("zero is not empty") << QList<RowFilter>{activeNotEmpty} << QList<qint64>{1, 2};
    // The filters are ANDed. Notes not empty gives {1, 2, 5} and is_active not empty gives {1, 2},
    // so the result is {1, 2}.
    QTest::newRow("two fields together") << QList<RowFilter>{noteNotEmpty, activeNotEmpty} << QList<qint64>{1, 2};
    // Notes empty gives {3, 4}, which has nothing in common with {1, 2}.
    QTest::newRow("two fields, no row meets both") << QList<RowFilter>{noteEmpty, activeNotEmpty} << QList<qint64>{};
}

void TestFilters::filtersNarrowTheRows()
{
    QFETCH(QList<RowFilter>, filters);
    QFETCH(QList<qint64>, ids);
    // Each update sets up one case: id 1 active, id 2 a zero, id 3 an empty note, id 4 a NULL
    // note, id 5 a blank note.
    m_fixture.db().exec(u"UPDATE tvr_data SET is_active = 1 WHERE id = 1"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET is_active = 0 WHERE id = 2"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET opis = '' WHERE id = 3"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET opis = NULL WHERE id = 4"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET opis = ' ' WHERE id = 5"_s);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    // Only these fields, with id as the key, are held for every row. Filters may name only held
    // fields, as badFilterChangesNothing shows.
    list.setKeptFields({u"nazwa"_s, u"opis"_s, u"is_active"_s}, u"id"_s);
    list.open();
    list.setFilters(filters);

    QList<qint64> listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed.append(list.value(row, u"id"_s).toLongLong());
    QCOMPARE(listed, ids);
    // Filtering never drops rows that were read: all five are still counted.
    QCOMPARE(list.unfilteredRowCount(), 5);
    QCOMPARE(list.isEmpty(), ids.isEmpty());
    // A read one past the last passing row gives an invalid QVariant rather than a row that was
    // filtered out.
    QVERIFY(!list.value(int(ids.size()), u"id"_s).isValid());
    // With nothing passing there is no current row. recNo reads 0 and the field reads fall back to
    // 0 and the empty string.
    if (ids.isEmpty()) {
        QCOMPARE(list.recNo(), 0);
        QCOMPARE(list.fieldAsInteger(u"id"_s), 0);
        QCOMPARE(list.fieldAsString(u"marka"_s), QString());
        return;
    }
    // Record numbers, locate and the reads by key count only the rows that pass.
    QCOMPARE(list.fieldAsInteger(u"id"_s), ids.first());
    // recNo is 1-based and clamps to the last passing row. For the notes-not-empty row, ids {1, 2,
    // 5}, this gives recNo 3 and a marka of "Marka 5".
    list.setRecNo(100);
    QCOMPARE(list.recNo(), ids.size());
    QCOMPARE(list.fieldAsString(u"marka"_s), u"Marka %1"_s.arg(ids.last()));
    QVERIFY(list.locate(u"id"_s, ids.first()));
    QCOMPARE(list.recNo(), 1);
    // locate finds only ids that pass, so a row that was filtered out is reported as not found.
    for (qint64 id = 1; id <= 5; ++id)
        QCOMPARE(list.locate(u"id"_s, id), ids.contains(id));
}

void TestFilters::filterChangeMovesTheRowOnlyWhenItFails()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"id"_s, u"id"_s}, {u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    // The tester checks that every reset the filter changes cause keeps the grid's model
    // consistent.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.open();
    list.setCurrentRow(3); // id 4
    QCOMPARE(list.fieldAsString(u"opis"_s), u"opis 4"_s);
    // These spies count dataChanged, which marks a change of the current row's details, and model
    // resets of the grid.
    QSignalSpy changes(&list, &Query::dataChanged);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    using M = RowFilter::Match;

    // Id 4 still passes: it stays current at its new place, and the details are not read again.
    list.setFilters({{u"id"_s, M::NotEmpty, {}}, {u"nazwa"_s, M::NotEmpty, {}}});
    // The deletion goes through the other connection, so the rows the list has read still include
    // ids 2 and 3.
    m_fixture.db().exec(u"DELETE FROM tvr_data WHERE id IN (2, 3)"_s);
    // With id 4 as the only passing row it moves to row 0 but stays current, so dataChanged is not
    // emitted. That makes two resets, one for each setFilters call.
    list.setFilters({{u"nazwa"_s, M::Equal, u"Przedmiot 4"_s}});
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.currentRow(), 0);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 4);
    QCOMPARE(changes.size(), 0);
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
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(!grid.currentIndex().isValid());
    QCOMPARE(list.fieldAsString(u"opis"_s), QString());
    QCOMPARE(changes.size(), 2);
    // Clearing the filters shows the five rows read at open, deleted ones included, and makes row
    // 0 current. That emits a third change and a fifth reset.
    list.setFilters({});
    QCOMPARE(grid.model()->rowCount(), 5); // rows read before the deletion
    QCOMPARE(list.fieldAsInteger(u"id"_s), 1);
    QCOMPARE(changes.size(), 3);
    QCOMPARE(resets.size(), 5);
}

void TestFilters::filtersOutliveReopening()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    list.open();
    const QList<RowFilter> filters = {{u"is_active"_s, RowFilter::Match::Equal, 1}};
    list.setFilters(filters);
    // No item has is_active set to 1 yet, so nothing passes.
    QVERIFY(list.isEmpty());

    // Ids 2, 4 and 5 now pass. recNo 2 picks the second of them, id 4.
    m_fixture.db().exec(u"UPDATE tvr_data SET is_active = 1 WHERE id IN (2, 4, 5)"_s);
    list.refresh();
    QCOMPARE(list.rowCount(), 3);
    list.setRecNo(2); // id 4
    m_fixture.db().exec(u"UPDATE tvr_data SET is_active = 0 WHERE id = 4"_s);
    // Refreshing rereads the rows under the same filters. Id 4 now fails, and the current row
    // moves to id 5.
    list.refresh();
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 5); // id 4 no longer passes: the nearest row that does

    // Closed and opened on another statement, the filters are still in force, set while closed as well.
    list.close();
    // The new statement reads ids 3 to 5. Under is_active = 1 only id 5 passes, because id 4 was
    // set back to 0.
    list.setSql(u"SELECT * FROM tvr_data WHERE id > :od"_s);
    list.setParam(u"od"_s, 2);
    list.open();
    QCOMPARE(list.filters(), filters);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.fieldAsInteger(u"id"_s), 5);
    list.close();
    // Filters cleared while the list is closed apply at the next open, so all three rows show.
    list.setFilters({});
    list.open();
    QCOMPARE(list.rowCount(), 3);
}

void TestFilters::badFilterChangesNothing()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s}, u"id"_s);
    list.open();
    // This filter is in force before the failing call; the checks that follow compare against it.
    const QList<RowFilter> filters = {{u"nazwa"_s, RowFilter::Match::NotEmpty, {}}};
    list.setFilters(filters);
    list.setCurrentRow(2);
    QSignalSpy resets(&list, &Query::rowsReset);
    QSignalSpy changes(&list, &Query::dataChanged);

    // opis is a column of the statement, but not one held for every row.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.setFilters({{u"opis"_s, RowFilter::Match::Empty, {}}}));
    QCOMPARE(list.filters(), filters);
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.currentRow(), 2);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 0);
}

void TestFilters::distinctValues()
{
    // After these updates the names are b, a, the empty text, B and a, and is_active holds 10, 9,
    // a text, NULL and 9.
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = 'b', is_active = 10 WHERE id = 1"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = 'a', is_active = 9 WHERE id = 2"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = '', is_active = 'tak' WHERE id = 3"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = 'B', is_active = NULL WHERE id = 4"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = 'a', is_active = 9 WHERE id = 5"_s);
    // The two added items become ids 6 and 7. Their names sort after the others: Z comes after
    // upper case, Ł after all ASCII.
    addItem(m_fixture.db(), u"Łódź"_s);
    addItem(m_fixture.db(), u"Zegar"_s);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    list.setKeptFields({u"nazwa"_s, u"is_active"_s}, u"id"_s);
    list.open();
    // Over every row read, also those a filter leaves out.
    list.setFilters({{u"nazwa"_s, RowFilter::Match::Equal, u"a"_s}});

    const QVariantList names = list.distinctValues(u"nazwa"_s);
    // Each value appears once, in code-point order: "B" < "Zegar" < "a" < "b" < "Łódź". The empty
    // name is not offered, and the duplicate "a" appears once.
    QCOMPARE(names, (QVariantList{u"B"_s, u"Zegar"_s, u"a"_s, u"b"_s, u"Łódź"_s}));
    // Numbers by their value, before texts.
    const QVariantList active = list.distinctValues(u"is_active"_s);
    // NULL is not offered. Compared as numbers, 9 comes before 10, although as text "10" would
    // sort first. The text value follows the numbers.
    QCOMPARE(active.size(), 3);
    QCOMPARE(active[0].toInt(), 9);
    QCOMPARE(active[1].toInt(), 10);
    QCOMPARE(active[2].toString(), u"tak"_s);
    // A field that is not held gives an empty list, not the exception that setFilters throws.
    QVERIFY(list.distinctValues(u"opis"_s).isEmpty());
}

ZELT_TEST_MAIN(TestFilters)
#include "test_filters.moc"
