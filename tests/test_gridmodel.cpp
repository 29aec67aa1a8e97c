// The data grid's model over a dataset: following it, rebinding, typing and long texts.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/datagrid.h"
#include "platform/query.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test case; init and cleanup run around every test function, so each test gets a freshly
// started fixture, the numbered items and a new connection.
class TestGridModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modelFollowsTheQuery();
    void gridRebinding();
    void typingInTheGridMovesNothing_data();
    void typingInTheGridMovesNothing();
    void longTextIsDisplayedInPart_data();
    void longTextIsDisplayedInPart();
    void gridOutlivesItsQuery();

private:
    RegisterFixture m_fixture;
    std::unique_ptr<Connection> m_connection;
};

void TestGridModel::init()
{
    // The fixture starts first because adding the items uses its database and registering the
    // connection uses its home.
    m_fixture.start();
    addNumberedItems(m_fixture.db());
    m_connection = registerConnection(m_fixture.home());
}

void TestGridModel::cleanup()
{
    // The connection is dropped before the fixture finishes, while what it was registered against
    // still exists.
    m_connection.reset();
    m_fixture.finish();
}

void TestGridModel::modelFollowsTheQuery()
{
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"id"_s, u"id"_s, 40}, {u"nazwa"_s, u"nazwa"_s, 290}}, u"id"_s);
    // The tester checks the model's consistency through every reset below, failing the test
    // through Qt Test.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    list.open();
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 0);
    list.setCurrentRow(2);
    QCOMPARE(grid.currentIndex().row(), 2);
    // A refresh reloads the rows but keeps the current row at 2.
    list.refresh();
    QCOMPARE(grid.currentIndex().row(), 2);
    list.close();
    QCOMPARE(grid.model()->rowCount(), 0);
    // Closing empties the model and leaves the grid with no current cell.
    QVERIFY(!grid.currentIndex().isValid());
    list.setSql(u"SELECT * FROM brak"_s);
    // The failing open still resets the model and leaves it empty.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, list.open());
    QCOMPARE(grid.model()->rowCount(), 0);
    // Only ids 4 and 5 pass the filter, so there are two rows and row 1 holds the fifth item's
    // name; the two successful opens, the refresh, the close and the failed open add up to five
    // resets.
    list.setSql(u"SELECT * FROM tvr_data WHERE id > 3"_s);
    list.open();
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->index(1, 1).data().toString(), u"Przedmiot 5"_s);
    QCOMPARE(resets.size(), 5); // one per opening, refresh, closing and failed opening
}

void TestGridModel::gridRebinding()
{
    Query first(m_connection.get());
    Query second(m_connection.get());
    for (Query* q : {&first, &second})
        q->setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&first, {{u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    first.open();
    grid.setDataSource(&second, {{u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    second.open();

    // The first query moves to row 3, but the grid stays on row 0, where the second query opened.
    first.setCurrentRow(3);
    QCOMPARE(grid.currentIndex().row(), 0); // the grid no longer follows the first query
    second.setCurrentRow(4);
    QCOMPARE(grid.currentIndex().row(), 4);
    // Choosing a cell in the grid moves only the query it is bound to now: the second goes to row
    // 1 and the first keeps row 3.
    grid.setCurrentIndex(grid.model()->index(1, 0));
    QCOMPARE(second.currentRow(), 1);
    QCOMPARE(first.currentRow(), 3);
}

void TestGridModel::typingInTheGridMovesNothing_data()
{
    // Each row types into a different column: a whole id, a whole name or just a first letter, any
    // of which a Qt item view's keyboard search could match to another row.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("id column") << 0 << u"4"_s;
    QTest::newRow("name column") << 1 << u"Przedmiot 3"_s;
    QTest::newRow("name column, first letter") << 1 << u"p"_s;
}

void TestGridModel::typingInTheGridMovesNothing()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"id"_s, u"id"_s}, {u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    list.open();
    grid.setCurrentIndex(grid.model()->index(0, column));
    QTest::keyClicks(&grid, typed);
    // Both the grid's cell and the query's row must stay where they were.
    QCOMPARE(grid.currentIndex(), grid.model()->index(0, column));
    QCOMPARE(list.currentRow(), 0);
}

void TestGridModel::longTextIsDisplayedInPart_data()
{
    QTest::addColumn<QString>("name");
    QString words;
    // Repeats the phrase until the text is at least 200,000 code units long.
    while (words.size() < 200'000)
        words += u"Rower górski Kross Hexagon 5.0 "_s;
    QTest::newRow("long text") << words;
    // A character of two code units across the cut.
    QTest::newRow("pair at the cut") << QString(QueryModel::displayedLength - 1, u'a') + u"😀"_s + words;
}

void TestGridModel::longTextIsDisplayedInPart()
{
    QFETCH(QString, name);
    // Id 2 is model row 1; the update runs before the query opens, so the query reads the long
    // text.
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = ? WHERE id = 2"_s, {name});
    Query list(m_connection.get());
    list.setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(&list, {{u"nazwa"_s, u"nazwa"_s, 2000}}, u"id"_s);
    list.open();
    const QModelIndex cell = grid.model()->index(1, 0);

    const QString shown = cell.data(Qt::DisplayRole).toString();
    QVERIFY(shown.size() <= QueryModel::displayedLength);
    QVERIFY(name.startsWith(shown));
    // Still more than a cell as wide as the column, set wider than any window, can show.
    QVERIFY(grid.fontMetrics().horizontalAdvance(shown) > grid.columnWidth(0));
    // In the second row the emoji fills positions displayedLength-1 and displayedLength, so a
    // plain cut at displayedLength would end on its high surrogate; this check and the prefix
    // check together require a cut that stops before the pair.
    QVERIFY(!shown.back().isHighSurrogate());
    // What is stored stays whole.
    QCOMPARE(cell.data(Qt::EditRole).toString(), name);
    QCOMPARE(list.value(1, u"nazwa"_s).toString(), name);
    // The neighbouring row is unchanged.
    QCOMPARE(grid.model()->index(0, 0).data().toString(), u"Przedmiot 1"_s);
}

void TestGridModel::gridOutlivesItsQuery()
{
    // The query is created on the heap so it can be deleted while the grid is still showing it.
    auto* list = new Query(m_connection.get());
    list->setSql(u"SELECT * FROM tvr_data"_s);
    DataGrid grid;
    grid.setDataSource(list, {{u"id"_s, u"id"_s}, {u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    list->open();
    list->setCurrentRow(2);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    // Deleting the query causes exactly one reset and unbinds the grid from it.
    delete list;
    QCOMPARE(resets.size(), 1);
    QCOMPARE(grid.dataSource(), nullptr);
    QCOMPARE(grid.model()->rowCount(), 0);
    QVERIFY(!grid.currentIndex().isValid());
    // Painting the cells and the header and pressing Down must work with no source, and the key
    // press must not create a current cell.
    grid.viewport()->repaint();
    grid.verticalHeader()->viewport()->repaint();
    QTest::keyClick(&grid, Qt::Key_Down);
    QVERIFY(!grid.currentIndex().isValid());

    // The grid takes another query as before.
    Query second(m_connection.get());
    second.setSql(u"SELECT * FROM tvr_data"_s);
    grid.setDataSource(&second, {{u"nazwa"_s, u"nazwa"_s}}, u"id"_s);
    second.open();
    // A new query binds and opens as usual, with five rows and row 0 current.
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 0);
}

ZELT_TEST_MAIN(TestGridModel)
#include "test_gridmodel.moc"
