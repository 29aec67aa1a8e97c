// The item list: its grid, the search box and the menus that end the program.

#include "support/testsupport.h"

#include "platform/datagrid.h"
#include "platform/query.h"
#include "register/main.h"
#include "ui_main.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridShowsTheList();
    void search_data();
    void search();
    void typingKeepsFocusAndFirstRowCurrent();
    void failedSearchLeavesListClosed_data();
    void failedSearchLeavesListClosed();
    void menus();

private:
    // Reads the id of every row of ZQuery1 in row order, so the searches compare both which rows
    // are listed and their order.
    QList<qint64> listedIds() const;

    RegisterFixture m_fixture;
};

void TestSearch::init()
{
    m_fixture.start();
    SideConnection& db = m_fixture.db();
    // Item 6 has "rower" only in its serial, and it alone gets is_active = 1 below. The search
    // cases rely on this.
    addItem(db, u"Rower górski Kross"_s, u"ABC-123"_s); // 1
    addItem(db, u"ROWER miejski"_s, u"x1"_s);           // 2
    addItem(db, u"Łódź ponton"_s, u"PL_01"_s);          // 3
    addItem(db, u"łódka wędkarska"_s, u"50%off"_s);     // 4
    addItem(db, u"Laptop O'Neil"_s, u"sn 7"_s);         // 5
    addItem(db, u"Telefon"_s, u"imei-rower"_s);         // 6
    db.exec(u"UPDATE tvr_data SET is_active = 1 WHERE id = 6"_s);
    // The form must start cleanly, or every test below would run against a window that never
    // opened the list.
    QVERIFY(!m_fixture.startWindow()->startupFailed());
}

void TestSearch::cleanup()
{
    m_fixture.finish();
}

QList<qint64> TestSearch::listedIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < m_fixture.form()->ZQuery1->rowCount(); ++row)
        ids.append(m_fixture.form()->ZQuery1->value(row, u"id"_s).toLongLong());
    return ids;
}

void TestSearch::gridShowsTheList()
{
    DataGrid* grid = m_fixture.form()->ui->RxDBGrid1;
    QAbstractItemModel* model = grid->model();
    // The tester checks the model's consistency for as long as it lives, including the row moves
    // and clicks below.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->rowCount(), 6);
    const QStringList titles = {u"id"_s, u"nazwa"_s, u"is_active"_s};
    // id and nazwa have their own widths; is_active keeps the grid's default.
    const QList<int> widths = {40, 290, DataGrid::defaultColumnWidth};
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(grid->columnWidth(column), widths[column]);
    }
    QCOMPARE(model->index(2, 0).data().toLongLong(), 3);
    QCOMPARE(model->index(2, 1).data().toString(), u"Łódź ponton"_s);
    QVERIFY(model->index(2, 2).data().isNull()); // never written by the program
    QCOMPARE(model->index(5, 2).data().toInt(), 1);

    QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);
    QVERIFY(!grid->isSortingEnabled());
    QVERIFY(grid->horizontalHeader()->sectionsMovable());
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);

    // The row indicator follows the current row, and a click moves the current item.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), u"▶"_s);
    m_fixture.form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture.form()));
    // A click on row 3 must move the query's current row. The indicator then leaves row 0 for row
    // 3.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(3, 1)).center());
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), 3);
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsString(u"nazwa"_s), u"łódka wędkarska"_s);
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString());
    QCOMPARE(model->headerData(3, Qt::Vertical).toString(), u"▶"_s);

    m_fixture.form()->ZQuery1->setCurrentRow(1);
    // The link works the other way too: moving the query moves the grid's current index.
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestSearch::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("ids");

    const QList<qint64> all = {1, 2, 3, 4, 5, 6};
    QTest::newRow("empty") << QString() << all;
    QTest::newRow("blanks only") << u"   "_s << all;
    QTest::newRow("control characters only") << u"\t\n \r"_s << all;
    QTest::newRow("trimmed at both ends") << u"  \tkross \n"_s << QList<qint64>{1};
    QTest::newRow("inner blank counts") << u"rower g"_s << QList<qint64>{1};
    // LIKE ignores case only for ASCII letters. "rOWEr" matches names 1 and 2 and the serial of 6,
    // while ł and Ł below each match only themselves.
    QTest::newRow("ASCII letters in any case, name or serial") << u"rOWEr"_s << QList<qint64>{1, 2, 6};
    QTest::newRow("serial number") << u"abc-1"_s << QList<qint64>{1};
    QTest::newRow("Polish small letter finds only itself") << u"łód"_s << QList<qint64>{4};
    QTest::newRow("Polish capital finds only itself") << u"Łód"_s << QList<qint64>{3};
    // % and _ go through as LIKE wildcards. "row%ki" matches "Rower górski" and "ROWER miejski"
    // but not "imei-rower".
    QTest::newRow("percent matches any run") << u"row%ki"_s << QList<qint64>{1, 2};
    QTest::newRow("percent alone") << u"%"_s << all;
    QTest::newRow("underscore matches one character") << u"L_p"_s << QList<qint64>{5};
    QTest::newRow("underscore in a serial") << u"PL_0"_s << QList<qint64>{3};
    QTest::newRow("apostrophe") << u"O'Neil"_s << QList<qint64>{5};
    // Bound as a parameter, this text is only a pattern that no name or serial contains.
    QTest::newRow("quote and parenthesis do not break the statement") << u"') OR 1=1 --"_s << QList<qint64>{};
    QTest::newRow("no hits") << u"zzz"_s << QList<qint64>{};
}

void TestSearch::search()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, ids);

    // Setting "x" first makes the next setText a change even when text equals what was there
    // before. The spy then counts exactly one dataChanged per search.
    m_fixture.form()->ui->Edit1->setText(u"x"_s); // a change, so the text below always runs the search
    QSignalSpy changes(m_fixture.form()->ZQuery1.get(), &Query::dataChanged);
    m_fixture.form()->ui->Edit1->setText(text);

    QCOMPARE(listedIds(), ids);
    QCOMPARE(changes.size(), 1);
    // The first hit becomes current, or no row at all when nothing matched.
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), ids.isEmpty() ? -1 : 0);
    QCOMPARE(m_fixture.form()->ui->RxDBGrid1->model()->rowCount(), ids.size());
    QVERIFY(MessageBox::takeShown().isEmpty());

    const bool plain = text.trimmed().isEmpty();
    // Blank text after trimming runs the unfiltered statement exactly. Any other text gives a
    // different statement that does not contain the text itself.
    QCOMPARE(m_fixture.form()->ZQuery1->sql() == u"SELECT * FROM tvr_data"_s, plain);
    // The text never becomes part of the statement.
    if (!plain)
        QVERIFY(!m_fixture.form()->ZQuery1->sql().contains(text.trimmed()));
}

void TestSearch::typingKeepsFocusAndFirstRowCurrent()
{
    m_fixture.form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture.form()));
    m_fixture.form()->activateWindow();
    m_fixture.form()->ui->Edit1->setFocus();
    // Row 4 is made current first, so the check below shows typing sets the first row current
    // again.
    m_fixture.form()->ZQuery1->setCurrentRow(4);

    QTest::keyClicks(m_fixture.form()->ui->Edit1, u"ro"_s);
    QCOMPARE(listedIds(), (QList<qint64>{1, 2, 6}));
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), 0);
    QCOMPARE(m_fixture.form()->ui->RxDBGrid1->currentIndex().row(), 0);
    // "row" lists the same three items as "ro". Three backspaces empty the box and bring back all
    // six.
    QTest::keyClick(m_fixture.form()->ui->Edit1, Qt::Key_W);
    QCOMPARE(listedIds(), (QList<qint64>{1, 2, 6}));
    QTest::keyClick(m_fixture.form()->ui->Edit1, Qt::Key_Backspace);
    QTest::keyClick(m_fixture.form()->ui->Edit1, Qt::Key_Backspace);
    QTest::keyClick(m_fixture.form()->ui->Edit1, Qt::Key_Backspace);
    QCOMPARE(listedIds().size(), 6);
    QCOMPARE(QApplication::focusWidget(), m_fixture.form()->ui->Edit1);
}

void TestSearch::failedSearchLeavesListClosed_data()
{
    QTest::addColumn<bool>("locked"); // the side connection holds the register exclusively meanwhile
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // BEGIN EXCLUSIVE on the side connection makes the search fail with a locked register.
    QTest::newRow("register locked") << true << u"rower"_s << u"database is locked"_s;
    // A million characters exceeds SQLite's limit on the length of a LIKE pattern.
    QTest::newRow("pattern too long") << false << QString(1'000'000, u'x') << u"LIKE or GLOB pattern too complex"_s;
}

void TestSearch::failedSearchLeavesListClosed()
{
    QFETCH(bool, locked);
    QFETCH(QString, text);
    QFETCH(QString, message);

    TForm1* form = m_fixture.form();
    // Before the failed search, the panel shows item 1, the first row.
    QCOMPARE(form->ui->Memo1->text(), u"Rower górski Kross"_s);
    if (locked)
        m_fixture.db().exec(u"BEGIN EXCLUSIVE"_s);
    form->ui->Edit1->setText(text);
    // The lock is held only while setText runs the search, then released so the side connection
    // can count rows below.
    if (locked)
        m_fixture.db().exec(u"ROLLBACK"_s);
    QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, MessageBox::Critical);
    QVERIFY2(shown.first().text.contains(message), qPrintable(shown.first().text));
    QVERIFY(!form->ZQuery1->isOpen());
    QCOMPARE(form->ui->RxDBGrid1->model()->rowCount(), 0);
    // The panel shows no item, as on an empty list, and nothing acts on the item shown before.
    QCOMPARE(form->ui->Memo1->text(), QString());
    QCOMPARE(form->ui->Edit6->text(), QString());
    // With no list open, every change to the panel is made, then saving and deleting are tried.
    // Both must answer "Brak zaznaczonego rekordu." and leave all six rows.
    form->ui->ECSwitch1->setChecked(true);
    retype(form->ui->Memo1, u"Rower górski"_s);
    retype(form->ui->Edit6, u"ABC-1"_s);
    QTest::mouseClick(form->ui->Button2, Qt::LeftButton);
    form->ui->MenuItemUsun->trigger();
    shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 2);
    for (const MessageBox::Shown& box : shown)
        QCOMPARE(box.text, u"Brak zaznaczonego rekordu."_s);
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), 6);

    // The next change of the text tries again.
    form->ui->Edit1->setText(u"rowe"_s);
    QCOMPARE(listedIds(), (QList<qint64>{1, 2, 6}));
    QVERIFY(MessageBox::takeShown().isEmpty());
}

void TestSearch::menus()
{
    Ui::TForm1& ui = *m_fixture.form()->ui;
    // Separators read as "-", so each menu compares as one list of captions.
    const auto captions = [](const QList<QAction*>& actions) {
        QStringList texts;
        for (const QAction* action : actions)
            texts.append(action->isSeparator() ? u"-"_s : action->text());
        return texts;
    };
    QCOMPARE(captions(ui.MainMenu1->actions()), (QStringList{u"Opcje"_s, u"Pomoc"_s}));
    QCOMPARE(captions(ui.MenuItem1->actions()), (QStringList{u"Rodzaje sprzętu"_s, u"-"_s, u"Zakończ"_s}));
    QCOMPARE(captions(ui.MenuItem2->actions()), (QStringList{u"Instrukcja"_s, u"O programie"_s}));
    QCOMPARE(captions(m_fixture.form()->PopupMenu2->actions()),
             (QStringList{u"Dodaj"_s, u"Usuń"_s, u"-"_s, u"Zakończ"_s}));
    QCOMPARE(captions(m_fixture.form()->PopupMenu1->actions()),
             (QStringList{u"Powiększ"_s, u"Dodaj"_s, u"Zmień"_s, u"Usuń"_s, u"-"_s, u"Zakończ"_s}));

    m_fixture.form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture.form()));

    // "Zakończ" of the grid's pop-up menu only closes the menu.
    QVERIFY(ui.MenuItemZakoncz->isEnabled());
    ui.MenuItemZakoncz->trigger();
    QVERIFY(m_fixture.form()->isVisible());

    QVERIFY(ui.MenuItem5->isEnabled());
    ui.MenuItem5->trigger();
    // MenuItem5 hides the form without showing any box.
    QVERIFY(!m_fixture.form()->isVisible());
    QVERIFY(MessageBox::takeShown().isEmpty());
}

ZELT_TEST_MAIN(TestSearch)
#include "test_search.moc"
