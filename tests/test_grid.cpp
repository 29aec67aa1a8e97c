// The item grid's own key strokes: find and column dialogs, the quick filter, selection, copy, and
// that it stays read-only; driven with keys on the main window's grid.

#include "support/testsupport.h"

#include "platform/datagrid.h"
#include "platform/gridfilter.h"
#include "platform/query.h"
#include "register/main.h"
#include "ui_main.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Keys = QList<QKeyCombination>;

// What a test does in the find dialog.
struct FindSteps
{
    // Typed into findText, replacing whatever the dialog remembered.
    QString text;
    // When empty, the column already chosen in findColumn is kept.
    QString column; // title
    bool matchCase = false;
    bool wholeValue = false;
    // The object name of the direction radio to click: findDown, findUp or findFromTop.
    QString direction = u"findDown"_s;
};

// This is 1507 characters, far wider than column 1 can show, so a copy must take the stored value
// rather than the text drawn.
const QString longName = QString(1500, u'x') + u" koniec"_s;

} // namespace

// Lets FindSteps be a column of find_data.
Q_DECLARE_METATYPE(FindSteps)

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogStrokes_data();
    void dialogStrokes();
    void selectionCommandsKeepTheCurrentRow_data();
    void selectionCommandsKeepTheCurrentRow();
    void copyTakesTheWholeValue_data();
    void copyTakesTheWholeValue();
    void fitColumnWidths();
    void refusesEveryEdit_data();
    void refusesEveryEdit();

    void find_data();
    void find();
    void findRemembersAndGoesOn();

    void columns_data();
    void columns();
    void columnsDialogKeepsOneColumn();

    void quickFilterShowsAndFollowsTheColumns();
    void quickFilterEntries();
    void quickFilterChoice_data();
    void quickFilterChoice();
    void quickFilterOnTwoColumnsAndHiding();
    void quickFilterStaysThroughTheSearch();
    void currentRowStaysInSight();
    void saveThatFailsTheFilter();
    void failedFillKeepsOneRowHighlighted_data();
    void failedFillKeepsOneRowHighlighted();

private:
    // Reads column 0, the id, of every row the grid model shows, in its order.
    QList<qint64> listedIds() const;
    void press(QKeyCombination key);
    void pressAll(const Keys& keys);
    // Runs one find through the dialog; false when the dialog did not open.
    bool findWith(const FindSteps& steps);
    // Opens the drop-down of a column and clicks one of its entries, which closes the drop-down.
    void chooseQuickFilter(int column, const QString& entry);
    // Memo1 carries the nazwa of the current row, which makes it the visible proof that the
    // details followed a move.
    QString shownName() const { return m_fixture.form()->ui->Memo1->toPlainText(); }

    RegisterFixture m_fixture;
    // Set in init from the started form, which owns both objects.
    DataGrid* m_grid = nullptr;
    Query* m_list = nullptr;
};

void TestGrid::init()
{
    m_fixture.start();
    addItem(m_fixture.db(), u"Rower górski Kross"_s, u"ABC-123"_s); // 1, active
    addItem(m_fixture.db(), u"ROWER miejski"_s);                    // 2
    addItem(m_fixture.db(), u"Łódź ponton"_s);                      // 3, not active
    addItem(m_fixture.db(), u"rower"_s);                            // 4
    addItem(m_fixture.db(), u""_s);                                 // 5, no name
    addItem(m_fixture.db(), u"Telefon"_s);                          // 6, active
    addItem(m_fixture.db(), u"Rower górski Kross"_s, u"K-7"_s);     // 7, the same name as 1
    // Ids 1 and 6 get is_active 1 and id 3 gets 0. The other four stay NULL, which the "(Pusty)"
    // rows below count on.
    m_fixture.db().exec(u"UPDATE tvr_data SET is_active = 1 WHERE id IN (1, 6)"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET is_active = 0 WHERE id = 3"_s);
    QVERIFY(!m_fixture.startWindow()->startupFailed());
    m_grid = m_fixture.form()->ui->RxDBGrid1;
    m_list = m_fixture.form()->ZQuery1.get();
    QVERIFY(m_fixture.showWindow());
    m_grid->setFocus();
    // Focus may arrive only after the window is exposed, so this waits until it does.
    QTRY_COMPARE(QApplication::focusWidget(), m_grid);
}

void TestGrid::cleanup()
{
    m_fixture.finish();
}

QList<qint64> TestGrid::listedIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < m_grid->model()->rowCount(); ++row)
        ids.append(m_grid->model()->index(row, 0).data().toLongLong());
    return ids;
}

void TestGrid::press(QKeyCombination key)
{
    // The offscreen platform does not give the window back its activation when a dialog closes, as a
    // window manager does.
    if (!QApplication::activeModalWidget() && !m_fixture.form()->isActiveWindow()) {
        m_fixture.form()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fixture.form()));
    }
    // Where a person's key goes: to the widget with the focus, inside the dialog while one is open (a
    // loaded machine may not have moved the application's focus into it yet).
    QWidget* focus = nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        focus = modal->focusWidget() ? modal->focusWidget() : modal;
    } else {
        QTRY_VERIFY(QApplication::focusWidget());
        focus = QApplication::focusWidget();
    }
    if (key.key() == Qt::Key_Execute) // a key without a character, which keyClick cannot name
        QTest::sendKeyEvent(QTest::Click, focus, key.key(), QString(), key.keyboardModifiers());
    else
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
}

void TestGrid::pressAll(const Keys& keys)
{
    for (const QKeyCombination key : keys)
        press(key);
}

bool TestGrid::findWith(const FindSteps& steps)
{
    // The steps are handed over before the key press that opens the dialog. ran() then tells
    // whether the dialog appeared.
    ModalSteps modal([&](QWidget* dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->objectName(), u"gridFindDialog"_s);
        QCOMPARE(dialog->windowTitle(), u"Znajdź"_s);
        retype(dialog->findChild<QLineEdit*>(u"findText"_s), steps.text);
        auto* column = dialog->findChild<QComboBox*>(u"findColumn"_s);
        if (!steps.column.isEmpty()) {
            // A title missing from the combo fails here instead of silently searching the
            // previously chosen column.
            QVERIFY(column->findText(steps.column) >= 0);
            column->setCurrentIndex(column->findText(steps.column));
        }
        auto* matchCase = dialog->findChild<QCheckBox*>(u"findMatchCase"_s);
        // The box toggles on each click, so it is clicked only when its state differs from the one
        // wanted.
        if (matchCase->isChecked() != steps.matchCase)
            QTest::mouseClick(matchCase, Qt::LeftButton);
        QTest::mouseClick(
            dialog->findChild<QRadioButton*>(steps.wholeValue ? u"findWholeValue"_s : u"findPartOfValue"_s),
            Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QRadioButton*>(steps.direction), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"findButton"_s), Qt::LeftButton);
    });
    press(Qt::ControlModifier | Qt::Key_F);
    return modal.ran();
}

void TestGrid::chooseQuickFilter(int column, const QString& entry)
{
    ::chooseQuickFilter(m_grid, column, entry);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!m_grid->filterHeader()->box(column)->popup()->isVisible());
}

// ---- key strokes ------------------------------------------------------------------------------------

void TestGrid::dialogStrokes_data()
{
    // The second column names the objectName of the dialog expected to open; an empty string means
    // none opens.
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("dialog"); // empty: none opens

    QTest::newRow("Ctrl+F: find") << (Qt::ControlModifier | Qt::Key_F) << u"gridFindDialog"_s;
    QTest::newRow("Ctrl+W: columns") << (Qt::ControlModifier | Qt::Key_W) << u"gridColumnsDialog"_s;
    // Ctrl+T and Ctrl+S open nothing, and neither do F alone or Ctrl+Shift+F.
    QTest::newRow("Ctrl+T: no filter dialog") << (Qt::ControlModifier | Qt::Key_T) << QString();
    QTest::newRow("Ctrl+S: no sort dialog") << (Qt::ControlModifier | Qt::Key_S) << QString();
    QTest::newRow("F alone") << QKeyCombination(Qt::Key_F) << QString();
    QTest::newRow("Ctrl+Shift+F") << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_F) << QString();
}

void TestGrid::dialogStrokes()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, dialog);
    // Row 2 is made current first so it can be checked that opening and closing a dialog neither
    // moves the row, filters the rows nor emits dataChanged.
    m_list->setCurrentRow(2);
    QSignalSpy changes(m_list, &Query::dataChanged);

    QString opened;
    ModalSteps modal([&](QWidget* widget) {
        opened = widget->objectName();
        widget->close();
    });
    press(key);
    QCOMPARE(modal.ran(), !dialog.isEmpty());
    QCOMPARE(opened, dialog);
    QCOMPARE(m_list->currentRow(), 2);
    QCOMPARE(m_list->rowCount(), 7);
    QCOMPARE(changes.size(), 0);
    QVERIFY(!m_grid->quickFilterShown());

    // Keys elsewhere in the window are not the grid's.
    if (!dialog.isEmpty()) {
        m_fixture.form()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fixture.form()));
        m_fixture.form()->ui->Edit1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), m_fixture.form()->ui->Edit1);
        ModalSteps elsewhere([](QWidget* widget) { widget->close(); });
        press(key);
        QVERIFY(!elsewhere.ran());
    }
}

void TestGrid::selectionCommandsKeepTheCurrentRow_data()
{
    // For each row: the keys pressed, the rows marked afterwards, and the row then current. The
    // start is always row 3.
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("current");
    const QList<int> all{0, 1, 2, 3, 4, 5, 6};
    const auto ctrl = [](Qt::Key key) { return Qt::ControlModifier | key; };

    QTest::newRow("Ctrl+A marks all") << Keys{ctrl(Qt::Key_A)} << all << 3;
    QTest::newRow("Ctrl+Insert unmarks all") << Keys{ctrl(Qt::Key_A), ctrl(Qt::Key_Insert)} << QList<int>() << 3;
    QTest::newRow("Ctrl+Print inverts none to all") << Keys{ctrl(Qt::Key_Print)} << all << 3;
    // Ctrl+A marks all seven rows, and Ctrl+Print inverts them to none.
    QTest::newRow("Ctrl+Print inverts all to none") << Keys{ctrl(Qt::Key_A), ctrl(Qt::Key_Print)} << QList<int>() << 3;
    QTest::newRow("Ctrl+Print twice") << Keys{ctrl(Qt::Key_Print), ctrl(Qt::Key_Print)} << QList<int>() << 3;
    // Ctrl+Home moves the current row to 0 but leaves the marks standing.
    QTest::newRow("Ctrl+Home keeps the marks") << Keys{ctrl(Qt::Key_Print), ctrl(Qt::Key_Home)} << all << 0;
    // A plain Down moves the current row from 3 to 4 and clears the marks Ctrl+A made.
    QTest::newRow("a plain move clears them") << Keys{ctrl(Qt::Key_A), Qt::Key_Down} << QList<int>() << 4;
}

void TestGrid::selectionCommandsKeepTheCurrentRow()
{
    QFETCH(Keys, keys);
    QFETCH(QList<int>, marked);
    QFETCH(int, current);
    m_grid->setCurrentIndex(m_grid->model()->index(3, 1));
    // Before any key, the current row 3 is the only highlighted row.
    QCOMPARE(highlightedRows(m_grid, 1), QList<int>{3});

    pressAll(keys);
    QList<int> markedRows;
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows())
        markedRows.append(row.row());
    // selectedRows gives no fixed order, so the rows are sorted before comparing.
    std::sort(markedRows.begin(), markedRows.end());
    QCOMPARE(markedRows, marked);
    QCOMPARE(m_grid->currentIndex().row(), current);
    QCOMPARE(m_list->currentRow(), current);

    // Both seen at once: the current cell in the highlight, the other marked rows in a shade apart from it
    // and from the unmarked rows.
    const QPalette palette = m_grid->palette();
    const QList<QColor> colours = cellColours(m_grid, m_grid->currentIndex().column());
    for (int row = 0; row < colours.size(); ++row) {
        const bool highlight = sameColour(colours[row], palette.color(QPalette::Active, QPalette::Highlight));
        const bool base = sameColour(colours[row], palette.color(QPalette::Active, QPalette::Base));
        QVERIFY2(colours[row].isValid(), qPrintable(QString::number(row)));
        QCOMPARE(highlight, row == current);
        // Marked rows that are not current must be neither the highlight colour nor the base
        // colour. Only unmarked rows may show the base colour.
        QCOMPARE(!highlight && !base, row != current && marked.contains(row));
    }
    // The detail panel and the copy follow the current row alone.
    QCOMPARE(shownName(), m_list->fieldAsString(u"nazwa"_s));
    press(Qt::ControlModifier | Qt::Key_C);
    // Even with every row marked, Ctrl+C copies only the current cell.
    QCOMPARE(QGuiApplication::clipboard()->text(), m_grid->currentIndex().data().toString());

    // A plain click, on the current cell too, starts the marks afresh.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_grid->currentIndex()).center());
    QVERIFY(m_grid->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(m_list->currentRow(), current);
}

void TestGrid::copyTakesTheWholeValue_data()
{
    // Cell coordinates in the grid, and the text Ctrl+C should leave on the clipboard.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("copied");

    // Row 3 is id 4. Row 2 is the inactive item, whose is_active 0 copies as "0". Row 1's
    // is_active is NULL, which copies as an empty string.
    QTest::newRow("id") << 3 << 0 << u"4"_s;
    QTest::newRow("name") << 2 << 1 << u"Łódź ponton"_s;
    QTest::newRow("zero") << 2 << 2 << u"0"_s;
    QTest::newRow("NULL: empty") << 1 << 2 << QString();
    QTest::newRow("a name longer than a cell displays") << 4 << 1 << longName;
}

void TestGrid::copyTakesTheWholeValue()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, copied);
    // The long name is bound as a parameter and the list is refreshed so row 4 shows it.
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = ? WHERE id = 5"_s, {longName});
    m_list->refresh();
    m_grid->setCurrentIndex(m_grid->model()->index(row, column));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text on the clipboard shows whether the copy replaced it.
    clipboard->setText(u"przedtem"_s);

    press(Qt::ControlModifier | Qt::Key_C);
    QCOMPARE(clipboard->text(), copied);
    QCOMPARE(m_list->currentRow(), row);

    // Nothing to copy from an empty list: the clipboard keeps what it held.
    clipboard->setText(u"przedtem"_s);
    // No name contains "zzz", so this search leaves the grid with no rows to copy from.
    m_fixture.form()->ui->Edit1->setText(u"zzz"_s);
    m_grid->setFocus();
    press(Qt::ControlModifier | Qt::Key_C);
    QCOMPARE(clipboard->text(), u"przedtem"_s);
}

void TestGrid::fitColumnWidths()
{
    // Column 1 starts 290 wide; Ctrl+Execute fits it to its contents.
    QCOMPARE(m_grid->columnWidth(1), 290);
    m_list->setCurrentRow(4);
    press(Qt::ControlModifier | Qt::Key_Execute);
    // The widest name is "Rower górski Kross": far narrower than the column was.
    const int widest = m_grid->fontMetrics().horizontalAdvance(u"Rower górski Kross"_s);
    QVERIFY2(m_grid->columnWidth(1) >= widest && m_grid->columnWidth(1) < 290,
             qPrintable(QString::number(m_grid->columnWidth(1))));
    // The fitted width of column 2 still leaves room for its title.
    QVERIFY(m_grid->columnWidth(2) >= m_grid->fontMetrics().horizontalAdvance(u"is_active"_s));
    QCOMPARE(m_list->currentRow(), 4);
}

void TestGrid::refusesEveryEdit_data()
{
    // For each row: the keys pressed, the row current before, and the row expected after.
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rowAfter");

    QTest::newRow("typing") << Keys{Qt::Key_X, Qt::Key_Y, Qt::Key_1} << 2 << 2;
    QTest::newRow("Enter") << Keys{Qt::Key_Enter} << 2 << 2;
    QTest::newRow("Return") << Keys{Qt::Key_Return} << 2 << 2;
    QTest::newRow("F2") << Keys{Qt::Key_F2} << 2 << 2;
    QTest::newRow("Insert") << Keys{Qt::Key_Insert} << 2 << 2;
    QTest::newRow("Shift+Insert") << Keys{Qt::ShiftModifier | Qt::Key_Insert} << 2 << 2;
    QTest::newRow("Ctrl+V") << Keys{Qt::ControlModifier | Qt::Key_V} << 2 << 2;
    QTest::newRow("Delete") << Keys{Qt::Key_Delete} << 2 << 2;
    QTest::newRow("Ctrl+Delete") << Keys{Qt::ControlModifier | Qt::Key_Delete} << 2 << 2;
    // Down on the last row, 6, neither appends a row nor moves. From row 5, two Downs stop at 6.
    QTest::newRow("Down on the last row") << Keys{Qt::Key_Down} << 6 << 6;
    QTest::newRow("Down twice before the last row") << Keys{Qt::Key_Down, Qt::Key_Down} << 5 << 6;
}

void TestGrid::refusesEveryEdit()
{
    QFETCH(Keys, keys);
    QFETCH(int, row);
    QFETCH(int, rowAfter);
    // A snapshot of every id and name in the table, so any write shows up as a difference.
    const auto stored = [&] {
        return m_fixture.db().scalar(u"SELECT group_concat(id || ':' || nazwa, '|') FROM tvr_data"_s).toString();
    };
    const QString before = stored();
    m_grid->setCurrentIndex(m_grid->model()->index(row, 1));

    // Any dialog that opens is closed again, and ran() must stay false.
    ModalSteps modal([](QWidget* widget) { widget->close(); });
    pressAll(keys);
    QVERIFY(!modal.ran());
    // No cell editor was created inside the viewport.
    QCOMPARE(m_grid->viewport()->findChildren<QWidget*>(), QList<QWidget*>()); // no cell editor
    QCOMPARE(m_grid->model()->rowCount(), 7);
    QCOMPARE(m_list->currentRow(), rowAfter);
    QCOMPARE(m_grid->currentIndex().row(), rowAfter);
    QCOMPARE(stored(), before);
    QCOMPARE(m_grid->model()->index(2, 1).data().toString(), u"Łódź ponton"_s);
}

// ---- find -------------------------------------------------------------------------------------------

void TestGrid::find_data()
{
    // For each row: the current row before, the dialog entries, and the row expected to be found;
    // -1 means no hit. Rows 0 to 6 are ids 1 to 7.
    QTest::addColumn<int>("from");
    QTest::addColumn<FindSteps>("steps");
    QTest::addColumn<int>("found"); // -1: no hit

    const QString up = u"findUp"_s;
    const QString top = u"findFromTop"_s;
    // The search starts after the current row. From 0 it finds "ROWER miejski" at row 1 first.
    QTest::newRow("down, part, any case") << 0 << FindSteps{u"rower"_s, u"nazwa"_s} << 1;
    // With case matched, rows 1 and 2 fail and row 3, "rower", is the first hit.
    QTest::newRow("down, match case") << 0 << FindSteps{u"rower"_s, u"nazwa"_s, true} << 3;
    QTest::newRow("whole value") << 0 << FindSteps{u"rower"_s, u"nazwa"_s, false, true} << 3;
    // From row 4 the search passes 5 and 6, wraps to 0, and finds the whole value first at row 3.
    QTest::newRow("whole value, any case") << 4 << FindSteps{u"RoWeR"_s, u"nazwa"_s, false, true} << 3;
    // Row 3 is lower case, so "Rower" matched exactly and with case matches no row.
    QTest::newRow("whole value, match case: none") << 0 << FindSteps{u"Rower"_s, u"nazwa"_s, true, true} << -1;
    QTest::newRow("up") << 3 << FindSteps{u"rower"_s, u"nazwa"_s, false, false, up} << 1;
    QTest::newRow("from the top") << 5 << FindSteps{u"rower"_s, u"nazwa"_s, false, false, top} << 0;
    // The case-insensitive match also covers the Polish letters, and the search wraps from row 6
    // back to row 2.
    QTest::newRow("down wraps round to the top") << 6 << FindSteps{u"ŁÓDŹ"_s, u"nazwa"_s} << 2;
    QTest::newRow("up wraps round to the end") << 0 << FindSteps{u"kross"_s, u"nazwa"_s, false, false, up} << 6;
    // Only row 2 holds "ponton". Starting there, the search goes all the way round and comes back
    // to it.
    QTest::newRow("the current row comes last") << 2 << FindSteps{u"ponton"_s, u"nazwa"_s} << 2;
    QTest::newRow("no hit") << 4 << FindSteps{u"zzz"_s, u"nazwa"_s} << -1;
    QTest::newRow("id column, whole value") << 0 << FindSteps{u"4"_s, u"id"_s, false, true} << 3;
    // Part of a value: the id "7", in row 6, contains the "7".
    QTest::newRow("id column, part") << 4 << FindSteps{u"7"_s, u"id"_s} << 6;
    QTest::newRow("a text found in another column only") << 0 << FindSteps{u"rower"_s, u"id"_s} << -1;
    // In is_active, "0" as a whole value is found at row 2, id 3.
    QTest::newRow("zero") << 0 << FindSteps{u"0"_s, u"is_active"_s, false, true} << 2;
    // Row 0 has is_active 1, so the first empty cell after it is row 1, whose is_active is NULL.
    QTest::newRow("empty text, whole value: an empty cell")
        << 0 << FindSteps{QString(), u"is_active"_s, false, true} << 1;
}

void TestGrid::find()
{
    QFETCH(int, from);
    QFETCH(FindSteps, steps);
    QFETCH(int, found);
    m_list->setCurrentRow(from);
    const QString nameBefore = shownName();

    QVERIFY(findWith(steps));
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    if (found < 0) {
        // A miss shows one box naming the text, with only an Ok button, and leaves both the row
        // and the details where they were.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, u"Nie znaleziono tekstu „%1”."_s.arg(steps.text));
        QCOMPARE(boxes.first().buttons, QMessageBox::Ok);
        QCOMPARE(m_list->currentRow(), from);
        QCOMPARE(shownName(), nameBefore);
        return;
    }
    QCOMPARE(boxes.size(), 0);
    QCOMPARE(m_list->currentRow(), found);
    // The details follow; the cell found is the current one.
    QCOMPARE(shownName(), m_list->value(found, u"nazwa"_s).toString());
    // The hit makes current the cell in the column searched, not just the row.
    QCOMPARE(m_grid->model()->headerData(m_grid->currentIndex().column(), Qt::Horizontal).toString(), steps.column);
    QCOMPARE(m_grid->currentIndex().row(), found);
}

void TestGrid::findRemembersAndGoesOn()
{
    // From the top, the first hit is row 0.
    QVERIFY(findWith({u"rower"_s, u"nazwa"_s, false, false, u"findFromTop"_s}));
    QCOMPARE(m_list->currentRow(), 0);

    // Ctrl+F, Enter: the same text, on down from the hit, round the end.
    QList<int> rows;
    // Each reopening offers the last text and column, the search direction back on down, and part
    // of a value. Return repeats the search: 0 → 1 → 3 → 6, then round to 0.
    for (int i = 0; i < 4; ++i) {
        ModalSteps modal([&](QWidget* dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(dialog->findChild<QLineEdit*>(u"findText"_s)->text(), u"rower"_s);
            QCOMPARE(dialog->findChild<QComboBox*>(u"findColumn"_s)->currentText(), u"nazwa"_s);
            QVERIFY(dialog->findChild<QRadioButton*>(u"findDown"_s)->isChecked());
            QVERIFY(dialog->findChild<QRadioButton*>(u"findPartOfValue"_s)->isChecked());
            press(Qt::Key_Return);
        });
        press(Qt::ControlModifier | Qt::Key_F);
        QVERIFY(modal.ran());
        rows.append(m_list->currentRow());
    }
    QCOMPARE(rows, (QList<int>{1, 3, 6, 0}));

    // Escape finds nothing and moves nothing.
    ModalSteps cancel([&](QWidget* dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        press(Qt::Key_Escape);
    });
    press(Qt::ControlModifier | Qt::Key_F);
    QVERIFY(cancel.ran());
    QCOMPARE(m_list->currentRow(), 0);
}

// ---- columns ----------------------------------------------------------------------------------------

void TestGrid::columns_data()
{
    // Toggling a check box twice shows the column again. The moved column is clicked up to the
    // front.
    QTest::addColumn<QStringList>("toggled"); // check boxes clicked
    QTest::addColumn<QString>("moved");       // the column moved up, to the front
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("shown"); // the grid's titles afterwards, in order

    QTest::newRow("hide one") << QStringList{u"nazwa"_s} << QString() << true << QStringList{u"id"_s, u"is_active"_s};
    QTest::newRow("hide two") << QStringList{u"id"_s, u"is_active"_s} << QString() << true << QStringList{u"nazwa"_s};
    QTest::newRow("hide, then show again")
        << QStringList{u"id"_s, u"id"_s} << QString() << true << QStringList{u"id"_s, u"nazwa"_s, u"is_active"_s};
    QTest::newRow("move the last to the front")
        << QStringList{} << u"is_active"_s << true << QStringList{u"is_active"_s, u"id"_s, u"nazwa"_s};
    QTest::newRow("move and hide") << QStringList{u"id"_s} << u"nazwa"_s << true
                                   << QStringList{u"nazwa"_s, u"is_active"_s};
    // Escape drops both the hiding and the move.
    QTest::newRow("cancelled") << QStringList{u"nazwa"_s} << u"is_active"_s << false
                               << QStringList{u"id"_s, u"nazwa"_s, u"is_active"_s};
}

void TestGrid::columns()
{
    QFETCH(QStringList, toggled);
    QFETCH(QString, moved);
    QFETCH(bool, accepted);
    QFETCH(QStringList, shown);
    m_list->setCurrentRow(2);

    ModalSteps modal([&](QWidget* dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), u"Kolumny"_s);
        auto* list = dialog->findChild<QListWidget*>(u"columnList"_s);
        QCOMPARE(list->count(), 3);
        for (int row = 0; row < 3; ++row) {
            // Before any change, the list holds the three columns in model order, all checked.
            QCOMPARE(list->item(row)->text(), (QStringList{u"id"_s, u"nazwa"_s, u"is_active"_s}[row]));
            QCOMPARE(list->item(row)->checkState(), Qt::Checked);
        }
        for (const QString& title : toggled) {
            QListWidgetItem* item = list->findItems(title, Qt::MatchExactly).first();
            list->setCurrentItem(item);
            // Space toggles the check of the current item.
            press(Qt::Key_Space);
        }
        if (!moved.isEmpty()) {
            list->setCurrentItem(list->findItems(moved, Qt::MatchExactly).first());
            auto* up = dialog->findChild<QPushButton*>(u"columnUp"_s);
            // Up is clicked until it is disabled, which happens once the item is at the top.
            while (up->isEnabled())
                QTest::mouseClick(up, Qt::LeftButton);
            QCOMPARE(list->item(0)->text(), moved);
        }
        press(accepted ? Qt::Key_Return : Qt::Key_Escape);
    });
    press(Qt::ControlModifier | Qt::Key_W);
    QVERIFY(modal.ran());

    QHeaderView* header = m_grid->horizontalHeader();
    QStringList titles;
    // The titles are read in visual order, through logicalIndex, skipping hidden sections, so both
    // moves and hiding show.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            titles.append(m_grid->model()->headerData(logical, Qt::Horizontal).toString());
    }
    QCOMPARE(titles, shown);
    // The current row stays, on a column that is shown.
    QCOMPARE(m_list->currentRow(), 2);
    QVERIFY(!m_grid->isColumnHidden(m_grid->currentIndex().column()));
    // Column 1 returns to its width of 290 whenever it is shown, including after being hidden and
    // shown again.
    if (!m_grid->isColumnHidden(1))
        QCOMPARE(m_grid->columnWidth(1), 290); // also when shown again
}

void TestGrid::columnsDialogKeepsOneColumn()
{
    ModalSteps modal([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(u"columnList"_s);
        auto* ok = dialog->findChild<QPushButton*>(u"okButton"_s);
        for (int row = 0; row < 3; ++row)
            list->item(row)->setCheckState(Qt::Unchecked);
        QVERIFY(!ok->isEnabled());
        list->item(1)->setCheckState(Qt::Checked);
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    press(Qt::ControlModifier | Qt::Key_W);
    QVERIFY(modal.ran());
    QVERIFY(m_grid->isColumnHidden(0));
    QVERIFY(!m_grid->isColumnHidden(1));
    QVERIFY(m_grid->isColumnHidden(2));
}

// ---- quick filter -----------------------------------------------------------------------------------

void TestGrid::quickFilterShowsAndFollowsTheColumns()
{
    FilterHeader* header = m_grid->filterHeader();
    // There is one box per column, and none of them shows before Ctrl+Q.
    QCOMPARE(header->boxCount(), 3);
    // The title height and the top of the rows are taken before the boxes show. Showing them grows
    // the header and pushes the rows down by the same amount.
    const int titleHeight = header->height();
    const int rowsTop = m_grid->viewport()->y();
    for (int column = 0; column < 3; ++column)
        QVERIFY(!header->box(column)->isVisible()); // hidden at first

    press(Qt::ControlModifier | Qt::Key_Q);
    QVERIFY(m_grid->quickFilterShown());
    // Each visible box must sit exactly over its section: at the section's viewport x, just as
    // wide, directly below the titles, inside the header. A hidden section hides its box.
    const auto checkPlaces = [&] {
        for (int column = 0; column < 3; ++column) {
            const QuickFilterBox* box = header->box(column);
            QCOMPARE(box->isVisible(), !header->isSectionHidden(column));
            if (!box->isVisible())
                continue;
            QCOMPARE(box->x(), header->viewport()->x() + header->sectionViewportPosition(column));
            QCOMPARE(box->width(), header->sectionSize(column));
            QCOMPARE(box->y(), header->viewport()->geometry().bottom() + 1);
            QVERIFY(box->geometry().bottom() < header->height());
        }
    };
    // The header may not have grown yet when the press returns, so the check retries.
    QTRY_VERIFY(header->height() > titleHeight);
    QCOMPARE(header->viewport()->height(), titleHeight);
    QCOMPARE(m_grid->viewport()->y(), rowsTop + header->height() - titleHeight);
    checkPlaces();
    for (int column = 0; column < 3; ++column)
        QCOMPARE(header->box(column)->currentText(), u"(Wszystkie wartości)"_s);

    // After each of these changes, resizing, moving, scrolling to the far right and hiding a
    // column, the boxes must follow their sections.
    header->resizeSection(0, 80);
    checkPlaces();
    header->moveSection(2, 0);
    checkPlaces();
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum());
    QVERIFY(header->offset() > 0);
    checkPlaces();
    m_grid->setColumnHidden(1, true);
    checkPlaces();

    // Ctrl+Q does not toggle. Only Ctrl+H hides the row of boxes and gives the header back its
    // title height.
    press(Qt::ControlModifier | Qt::Key_Q); // already shown
    QVERIFY(m_grid->quickFilterShown());
    press(Qt::ControlModifier | Qt::Key_H);
    QVERIFY(!m_grid->quickFilterShown());
    QTRY_COMPARE(header->height(), titleHeight);
    for (int column = 0; column < 3; ++column)
        QVERIFY(!header->box(column)->isVisible());
}

void TestGrid::quickFilterEntries()
{
    press(Qt::ControlModifier | Qt::Key_Q);
    QuickFilterBox* box = m_grid->filterHeader()->box(1);
    QTest::mouseClick(box, Qt::LeftButton);
    QuickFilterPopup* popup = box->popup();
    QTRY_VERIFY(popup->isVisible());
    QListView* list = popup->list();
    // Uniform item sizes keep the list fast on a column with many values.
    QVERIFY(list->uniformItemSizes());

    QStringList entries;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        entries.append(list->model()->index(row, 0).data().toString());
    // Each name once, without the empty one, in ascending order of its characters.
    QCOMPARE(entries, (QStringList{u"(Wszystkie wartości)"_s, u"(Pusty)"_s, u"(Nie pusty)"_s, u"ROWER miejski"_s,
                                   u"Rower górski Kross"_s, u"Telefon"_s, u"rower"_s, u"Łódź ponton"_s}));
    for (int row = 0; row < entries.size(); ++row) {
        const QVariant font = list->model()->index(row, 0).data(Qt::FontRole);
        // Only the "(Pusty)" entry is drawn in italics.
        QCOMPARE(font.isValid() && font.value<QFont>().italic(), row == 1);
    }
    QCOMPARE(list->currentIndex().row(), 0);
    // The list opens below the box, at least as wide.
    QCOMPARE(popup->mapToGlobal(QPoint(0, 0)).y(), box->mapToGlobal(QPoint(0, box->height())).y());
    QVERIFY(popup->width() >= box->width());

    // Escape closes it and changes nothing.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(box->currentText(), u"(Wszystkie wartości)"_s);
    QCOMPARE(m_list->rowCount(), 7);

    // The numbers of the id column by their value, not their text.
    m_fixture.db().exec(u"UPDATE tvr_data SET id = 10 WHERE id = 7"_s);
    m_list->refresh();
    QTest::mouseClick(m_grid->filterHeader()->box(0), Qt::LeftButton);
    QuickFilterPopup* ids = m_grid->filterHeader()->box(0)->popup();
    QTRY_VERIFY(ids->isVisible());
    QStringList idEntries;
    // The fixed entries at the head of the list are skipped.
    for (int row = QuickFilterModel::fixedEntries; row < ids->list()->model()->rowCount(); ++row)
        idEntries.append(ids->list()->model()->index(row, 0).data().toString());
    QCOMPARE(idEntries, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"10"_s}));
    ids->hide();
}

void TestGrid::quickFilterChoice_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("entry");
    // For each row: the column, the entry clicked, and the ids the grid must list afterwards.
    QTest::addColumn<QList<qint64>>("ids");

    QTest::newRow("name (Pusty)") << 1 << u"(Pusty)"_s << QList<qint64>{5};
    QTest::newRow("name (Nie pusty)") << 1 << u"(Nie pusty)"_s << QList<qint64>{1, 2, 3, 4, 6, 7};
    QTest::newRow("a name two items share") << 1 << u"Rower górski Kross"_s << QList<qint64>{1, 7};
    QTest::newRow("a name, exactly") << 1 << u"rower"_s << QList<qint64>{4};
    // Here "(Pusty)" takes the rows whose is_active is NULL: 2, 4, 5 and 7.
    QTest::newRow("is_active (Pusty): NULL") << 2 << u"(Pusty)"_s << QList<qint64>{2, 4, 5, 7};
    // The stored 0 of id 3 counts as a value, so it passes together with the 1s of ids 1 and 6.
    QTest::newRow("is_active (Nie pusty): zero is a value") << 2 << u"(Nie pusty)"_s << QList<qint64>{1, 3, 6};
    QTest::newRow("is_active 0") << 2 << u"0"_s << QList<qint64>{3};
    QTest::newRow("id 6") << 0 << u"6"_s << QList<qint64>{6};
    QTest::newRow("(Wszystkie wartości)") << 1 << u"(Wszystkie wartości)"_s << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
}

void TestGrid::quickFilterChoice()
{
    QFETCH(int, column);
    QFETCH(QString, entry);
    QFETCH(QList<qint64>, ids);
    QAbstractItemModelTester tester(m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_list->setCurrentRow(3); // id 4, "rower"
    press(Qt::ControlModifier | Qt::Key_Q);
    QSignalSpy resets(m_grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(m_list, &Query::dataChanged);

    chooseQuickFilter(column, entry);
    QCOMPARE(listedIds(), ids);
    // Each choice resets the model once. Choosing the all-values entry, already in force, resets
    // nothing.
    QCOMPARE(resets.size(), entry == u"(Wszystkie wartości)"_s ? 0 : 1);
    QuickFilterBox* box = m_grid->filterHeader()->box(column);
    QCOMPARE(box->currentText(), entry);
    QCOMPARE(box->font().italic(), entry == u"(Pusty)"_s);
    // After a choice, focus goes back to the grid.
    QCOMPARE(QApplication::focusWidget(), m_grid);

    // Item 4 stays current where it passes; elsewhere the first row that passes takes over, and the
    // details follow.
    const qint64 current = ids.contains(4) ? 4 : ids.first();
    QCOMPARE(m_list->fieldAsInteger(u"id"_s), current);
    QCOMPARE(m_grid->currentIndex().row(), int(ids.indexOf(current)));
    QCOMPARE(changes.size(), current == 4 ? 0 : 1);
    QCOMPARE(shownName(), m_list->fieldAsString(u"nazwa"_s));
    QCOMPARE(m_list->recNo(), int(ids.indexOf(current)) + 1);
}

void TestGrid::quickFilterOnTwoColumnsAndHiding()
{
    press(Qt::ControlModifier | Qt::Key_Q);
    // Names not empty {1, 2, 3, 4, 6, 7} ANDed with is_active NULL {2, 4, 5, 7} gives {2, 4, 7}.
    chooseQuickFilter(1, u"(Nie pusty)"_s);
    chooseQuickFilter(2, u"(Pusty)"_s);
    QCOMPARE(listedIds(), (QList<qint64>{2, 4, 7}));
    // A new choice in a column replaces that column's old one. is_active 1 gives {1, 6}.
    chooseQuickFilter(2, u"1"_s);
    QCOMPARE(listedIds(), (QList<qint64>{1, 6}));
    chooseQuickFilter(1, u"Telefon"_s);
    QCOMPARE(listedIds(), (QList<qint64>{6}));
    QCOMPARE(shownName(), u"Telefon"_s);
    // Adding id 3 leaves no row, and the detail panel empties.
    chooseQuickFilter(0, u"3"_s);
    QCOMPARE(listedIds(), QList<qint64>{});
    QVERIFY(m_fixture.form()->ui->Memo1->toPlainText().isEmpty());

    // Hiding drops every choice: all rows again, and all values when shown again.
    press(Qt::ControlModifier | Qt::Key_H);
    QCOMPARE(listedIds(), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(m_list->filters().isEmpty());
    QCOMPARE(shownName(), u"Rower górski Kross"_s);
    press(Qt::ControlModifier | Qt::Key_Q);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(m_grid->filterHeader()->box(column)->currentText(), u"(Wszystkie wartości)"_s);
    QCOMPARE(m_list->rowCount(), 7);
}

void TestGrid::quickFilterStaysThroughTheSearch()
{
    press(Qt::ControlModifier | Qt::Key_Q);
    // is_active "(Pusty)" first lists {2, 4, 5, 7}.
    chooseQuickFilter(2, u"(Pusty)"_s);
    QCOMPARE(listedIds(), (QList<qint64>{2, 4, 5, 7}));

    m_fixture.form()->ui->Edit1->setFocus();
    // The search narrows further. Id 5 has no name, which leaves {2, 4, 7}, and the first of them,
    // "ROWER miejski", becomes current.
    typeText(m_fixture.form()->ui->Edit1, u"rower"_s);
    QCOMPARE(listedIds(), (QList<qint64>{2, 4, 7}));
    QCOMPARE(shownName(), u"ROWER miejski"_s);
    // The drop-down offers the values of the rows the search found.
    QTest::mouseClick(m_grid->filterHeader()->box(1), Qt::LeftButton);
    QuickFilterPopup* popup = m_grid->filterHeader()->box(1)->popup();
    QTRY_VERIFY(popup->isVisible());
    // There are three names after the fixed entries.
    QCOMPARE(popup->list()->model()->rowCount(), QuickFilterModel::fixedEntries + 3);
    popup->hide();

    m_fixture.form()->ui->Edit1->clear();
    // Clearing the search restores the plain statement, while the quick filter and its box keep
    // their choice.
    QCOMPARE(listedIds(), (QList<qint64>{2, 4, 5, 7}));
    QCOMPARE(m_grid->filterHeader()->box(2)->currentText(), u"(Pusty)"_s);
    QCOMPARE(m_list->sql(), u"SELECT * FROM tvr_data"_s);
}

void TestGrid::currentRowStaysInSight()
{
    // The new items take ids 8 to 207, so "Przedmiot 150" is id 158 at row 157.
    for (int i = 0; i < 200; ++i)
        addItem(m_fixture.db(), u"Przedmiot %1"_s.arg(i));
    m_list->refresh();
    press(Qt::ControlModifier | Qt::Key_Q);
    chooseQuickFilter(1, u"Przedmiot 150"_s);
    QCOMPARE(m_list->rowCount(), 1);
    const auto inSight = [&] {
        const QRect cell = m_grid->visualRect(m_grid->currentIndex());
        return m_grid->viewport()->rect().intersects(cell);
    };
    QVERIFY(inSight());

    // Back to every row, the current one far down the list is scrolled to.
    press(Qt::ControlModifier | Qt::Key_H);
    // Dropping the filter makes that row, index 7 + 150 = 157, current in the full list, and the
    // grid scrolls it into view.
    QCOMPARE(m_list->currentRow(), 7 + 150);
    QVERIFY(inSight());
}

void TestGrid::saveThatFailsTheFilter()
{
    Ui::TForm1* ui = m_fixture.form()->ui.get();
    press(Qt::ControlModifier | Qt::Key_Q);
    chooseQuickFilter(1, u"Rower górski Kross"_s);
    // Two items share this name. Down moves from id 1 to id 7, whose Edit6 shows "K-7".
    QCOMPARE(listedIds(), (QList<qint64>{1, 7}));
    m_grid->setFocus();
    press(Qt::Key_Down);
    QCOMPARE(m_list->fieldAsInteger(u"id"_s), 7);
    QCOMPARE(ui->Edit6->text(), u"K-7"_s);

    // ECSwitch1 is clicked, Memo1 is retyped and Button2 is pressed, which writes the new name to
    // the register.
    QTest::mouseClick(ui->ECSwitch1, Qt::LeftButton);
    retype(ui->Memo1, u"Rower szosowy"_s);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    // Saved; the list is read again under the same filter, which item 7 no longer passes.
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 7"_s).toString(), u"Rower szosowy"_s);
    // After the save, the list is reread under the same filter. Item 7 now fails it, so id 1
    // becomes current and its Edit6 value is shown.
    QCOMPARE(listedIds(), QList<qint64>{1});
    QCOMPARE(m_list->fieldAsInteger(u"id"_s), 1);
    QCOMPARE(ui->Edit6->text(), u"ABC-123"_s);
    QCOMPARE(m_grid->filterHeader()->box(1)->currentText(), u"Rower górski Kross"_s);
    // All seven rows were read again; the filter only hides one of them.
    QCOMPARE(m_list->unfilteredRowCount(), 7);

    // Back to every value: item 7 is there with its new name.
    chooseQuickFilter(1, u"(Wszystkie wartości)"_s);
    QCOMPARE(m_grid->model()->index(6, 1).data().toString(), u"Rower szosowy"_s);
}

void TestGrid::failedFillKeepsOneRowHighlighted_data()
{
    // Whether the move to row 4 is made with a mouse click or with Down.
    QTest::addColumn<bool>("click"); // else Down
    QTest::newRow("a click") << true;
    QTest::newRow("Down") << false;
}

void TestGrid::failedFillKeepsOneRowHighlighted()
{
    QFETCH(bool, click);
    m_grid->setCurrentIndex(m_grid->model()->index(3, 1));
    // Ctrl+A marks every row, so that the failed move can be checked for still clearing the marks.
    press(Qt::ControlModifier | Qt::Key_A); // marks that a plain move clears
    // The fixture's connection holds an exclusive lock, so reading the details of the row moved to
    // fails with "database is locked".
    m_fixture.db().exec(u"BEGIN EXCLUSIVE"_s);
    if (click)
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                          m_grid->visualRect(m_grid->model()->index(4, 1)).center());
    else
        press(Qt::Key_Down);
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(u"database is locked"_s), qPrintable(boxes[0].text));
    // The lock is released before the checks, so the next move can read again.
    m_fixture.db().exec(u"ROLLBACK"_s);

    // The grid does not refuse the move: the row reached is the one current, highlighted and nothing else.
    QCOMPARE(m_list->currentRow(), 4);
    QCOMPARE(m_grid->currentIndex().row(), 4);
    // The row-header marker follows the row reached even though its details could not be read.
    QCOMPARE(m_grid->model()->headerData(4, Qt::Vertical).toString(), u"▶"_s);
    QVERIFY(m_grid->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(highlightedRows(m_grid, 1), QList<int>{4});
    QCOMPARE(shownName(), QString());
    // The next move fills the panel again.
    press(Qt::Key_Up);
    // With the lock gone, moving up to row 3 reads its details ("rower") and moves the highlight
    // with it.
    QCOMPARE(shownName(), u"rower"_s);
    QCOMPARE(highlightedRows(m_grid, 1), QList<int>{3});
}

ZELT_TEST_MAIN(TestGrid)
#include "test_grid.moc"
