// The kinds dictionary and its add and rename dialogs, opened from the main menu as the user opens them.

#include "support/testsupport.h"

#include "kinds/rodzajdodaj.h"
#include "kinds/rodzaje.h"
#include "kinds/rodzajzmien.h"
#include "platform/database.h"
#include "platform/datagrid.h"
#include "platform/gridfilter.h"
#include "platform/query.h"
#include "register/dodajprzedmiot.h"
#include "register/main.h"
#include "ui_DodajPrzedmiot.h"
#include "ui_Rodzaje.h"
#include "ui_main.h"
#include "ui_rodzajDodaj.h"
#include "ui_rodzajzmien.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Exercises the kinds dictionary end to end, as a user would. Each test opens it from the main
// window's menu through withDictionary, drives its add and rename dialogs through withEntryDialog,
// or types, clicks and presses keys in its grid. It then checks both what the widgets show and
// what tvr_rodzaj holds, read through kinds() and the fixture's scalar queries. init and cleanup
// give every test a fresh fixture with the seed kinds. Message boxes are recorded, with answers
// set beforehand through MessageBox::setNextAnswer and read back through takeShown. Another copy
// of the program is played on the fixture's own connection: BEGIN IMMEDIATE or EXCLUSIVE then
// ROLLBACK for a lock, or plain statements run between the dictionary's read and its write.
class TestKinds : public QObject
{
    Q_OBJECT

private slots:
    // Every test opens the dictionary from the main window's menu, so the window must start
    // cleanly and be shown before any test slot runs.
    void init();
    void cleanup();

    void opensWithTheSeedKinds();
    void openingFailureStillOpens();
    void add_data();
    void add();
    void addRefusesAnEmptyName_data();
    void addRefusesAnEmptyName();
    void addEndedWithoutSaving_data();
    void addEndedWithoutSaving();
    void smallDialogsIgnoreEnterAndEscape();
    void rename_data();
    void rename();
    void deleteKind_data();
    void deleteKind();
    void emptyListAsksNothing_data();
    void emptyListAsksNothing();
    void failedWriteKeepsTheDialogOpen_data();
    void failedWriteKeepsTheDialogOpen();
    void addedKindOfferedByTheAddItemDialog();

    // From here on the tests drive the dictionary's grid directly by key and mouse, with no add or
    // rename dialog in between.
    void typingEditsACell();
    void escapeUndoesCellThenRow();
    void insertKeyInsertsARow_data();
    void insertKeyInsertsARow();
    void downOnTheLastRowAppends();
    void keysThatEndTheCellEdit_data();
    void keysThatEndTheCellEdit();
    void rowMarkShowsTheRowState();
    void plainMovesClearTheMarks_data();
    void plainMovesClearTheMarks();
    void untouchedNewRowGoesOnAMoveToAnyCell_data();
    void untouchedNewRowGoesOnAMoveToAnyCell();
    void leavingTheGridDropsAnUntouchedRow();
    void ctrlDeleteAsksTheGridsQuestion_data();
    void ctrlDeleteAsksTheGridsQuestion();
    void failedGridWriteKeepsTheRow_data();
    void failedGridWriteKeepsTheRow();
    void pendingRowWrittenBeforeClosingOrReloading_data();
    void pendingRowWrittenBeforeClosingOrReloading();
    void ctrlDeleteOnAnUntouchedNewRowAsks_data();
    void ctrlDeleteOnAnUntouchedNewRowAsks();
    void pendingRowWrittenBeforeFindOrFilter_data();
    void pendingRowWrittenBeforeFindOrFilter();
    void emptyCellOpenedAndClosedStaysNull();
    void renameOfAKindGoneMeanwhile();
    void writeOfAKindChangedMeanwhile_data();
    void writeOfAKindChangedMeanwhile();
    void deleteUnderALockKeepsTheRow_data();
    void deleteUnderALockKeepsTheRow();

private:
    // Opens the dictionary from the main menu and runs steps on it; false when it never opened.
    bool withDictionary(const std::function<void(TEditRodzaje*)>& steps);
    // Runs steps on the entry dialog that the action opens from inside the dictionary.
    template <typename Dialog>
    bool withEntryDialog(const std::function<void()>& action, const std::function<void(Dialog*)>& steps);
    QStringList kinds();

    // Started in init and finished in cleanup, so no test sees rows, locks or recorded boxes left
    // by another.
    RegisterFixture m_fixture;
};

void TestKinds::init()
{
    // Gives a fresh database holding the seed kinds and the main form that the menu entry is taken
    // from.
    m_fixture.start();
    QVERIFY(!m_fixture.startWindow()->startupFailed());
    QVERIFY(m_fixture.showWindow());
}

void TestKinds::cleanup()
{
    m_fixture.finish();
}

// The ModalSteps object is built before the menu action fires, so its steps are in place when the
// modal dictionary comes up; the trigger call returns only after the dictionary has closed. If the
// steps leave the dictionary open, a click on "Zakończ" ends it. A false result means the entry
// was unusable or no dialog appeared, and callers wrap it in QVERIFY.
bool TestKinds::withDictionary(const std::function<void(TEditRodzaje*)>& steps)
{
    ModalSteps modal([&](QWidget* widget) {
        auto* dictionary = qobject_cast<TEditRodzaje*>(widget);
        // A QVERIFY that fails inside the lambda returns from the lambda only. QtTest records the
        // failure, and the rest of the steps are skipped.
        QVERIFY(dictionary);
        QVERIFY(QTest::qWaitForWindowActive(dictionary));
        steps(dictionary);
        // Steps that ended the dialog themselves, for example through its frame, must not get a
        // second close click.
        if (dictionary->isVisible())
            QTest::mouseClick(dictionary->ui->Button1, Qt::LeftButton); // "Zakończ"
    });
    QAction* entry = m_fixture.form()->ui->MenuItem10;
    // Checks both the state and the text of the action before triggering it, so a menu rearranged
    // in the form fails here rather than opening some other window.
    if (!entry->isEnabled() || entry->text() != u"Rodzaje sprzętu"_s)
        return false;
    entry->trigger();
    // False when no modal widget ever reached the steps, for example when the action opened
    // nothing.
    return modal.ran();
}

// Same pattern as withDictionary, for a dialog opened from inside the dictionary. The action is
// the user's gesture, and Dialog is the class that gesture must open; any other class fails the
// qobject_cast check. The dialog is not closed here, so the steps must end it themselves by
// saving, cancelling or closing, or the action would never return.
template <typename Dialog>
bool TestKinds::withEntryDialog(const std::function<void()>& action, const std::function<void(Dialog*)>& steps)
{
    ModalSteps modal([&](QWidget* widget) {
        auto* dialog = qobject_cast<Dialog*>(widget);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        steps(dialog);
    });
    action();
    return modal.ran();
}

// Takes a snapshot of the whole table as "id=name" strings in id order, with a NULL name written
// as <NULL>. Tests can then compare before and after exactly, telling a NULL name from an empty
// one and noticing an id that changed.
QStringList TestKinds::kinds()
{
    QStringList names;
    // Reads through the fixture's connection and not the dictionary's query, so the result is what
    // the table holds and not what the grid shows.
    QSqlQuery query(m_fixture.db().db());
    query.exec(u"SELECT id, nazwa FROM tvr_rodzaj ORDER BY id"_s);
    while (query.next())
        names.append(query.value(0).toString() + u'='
                     + (query.value(1).isNull() ? u"<NULL>"_s : query.value(1).toString()));
    return names;
}

// Checks how the dictionary first looks: the 19 seed rows in id order, the first row current, two
// columns of fixed width, and the popup menu with a separator before "Zakończ".
void TestKinds::opensWithTheSeedKinds()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        QCOMPARE(dictionary->windowTitle(), u"Rodzaje sprzętu"_s);
        QCOMPARE(dictionary->size(), QSize(275, 368));
        Query* list = dictionary->ZQuery1;
        // The SQL has no ORDER BY, so the sorted check below covers the order in which the rows
        // arrive as well.
        QCOMPARE(list->sql(), u"SELECT * FROM tvr_rodzaj"_s);
        QCOMPARE(list->rowCount(), 19);
        QList<qint64> ids;
        for (int row = 0; row < list->rowCount(); ++row)
            ids.append(list->value(row, u"id"_s).toLongLong());
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
        // The first row is current on open, and "Rower" is the seed kind with the lowest id.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->fieldAsString(u"nazwa"_s), u"Rower"_s);
        QAbstractItemModel* model = dictionary->ui->RxDBGrid1->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"id"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"nazwa"_s);
        QCOMPARE(dictionary->ui->RxDBGrid1->columnWidth(0), 50);
        QCOMPARE(dictionary->ui->RxDBGrid1->columnWidth(1), 150);
        const QList<QAction*> entries = dictionary->PopupMenu1->actions();
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries[0]->text(), u"Dodaj"_s);
        QVERIFY(entries[3]->isSeparator());
        QCOMPARE(entries[4]->text(), u"Zakończ"_s);
    }));
}

// A failed open still shows the dictionary, with an empty grid; the database error reaches the
// user in exactly one box.
void TestKinds::openingFailureStillOpens()
{
    // Renaming the table makes the dictionary's SELECT fail without making the database unusable,
    // and it keeps the test's own data out of the way.
    m_fixture.db().exec(u"ALTER TABLE tvr_rodzaj RENAME TO tvr_rodzaj_old"_s);
    QVERIFY(
        withDictionary([&](TEditRodzaje* dictionary) { QCOMPARE(dictionary->ui->RxDBGrid1->model()->rowCount(), 0); }));
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(u"no such table: tvr_rodzaj"_s), qPrintable(boxes[0].text));
}

// Pairs what is typed in the add dialog with what ends up in the table. Only the ends are trimmed,
// a name already present is added again, and the no-break space is not among the characters
// trimmed.
void TestKinds::add_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("plain") << u"Kajak"_s << u"Kajak"_s;
    // Worked example: " \tŁódź  wiosłowa \n" loses the leading blank and tab and the trailing
    // blank and line break. The double blank inside stays, so "Łódź  wiosłowa" is stored.
    QTest::newRow("blanks, a tab and a line break trimmed") << u" \tŁódź  wiosłowa \n"_s << u"Łódź  wiosłowa"_s;
    QTest::newRow("no-break space kept") << u"\u00A0Kajak\u00A0"_s << u"\u00A0Kajak\u00A0"_s;
    QTest::newRow("a name already there") << u"Rower"_s << u"Rower"_s;
}

// Adds through the dictionary's button, as a click. It checks the dialog's first state, the table
// afterwards and the reload of the dictionary.
void TestKinds::add()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    const QStringList before = kinds();
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        // A current row other than the first, so the check after the reload shows that the reload
        // moves the cursor back to row 0.
        dictionary->ZQuery1->setCurrentRow(5);
        QVERIFY(withEntryDialog<TDodajRodzaj>([&] { QTest::mouseClick(dictionary->ui->Button2, Qt::LeftButton); },
                                              [&](TDodajRodzaj* dialog) {
                                                  // The global DodajRodzaj points at the dialog while
                                                  // it is up and is null again once the dialog has
                                                  // closed.
                                                  QCOMPARE(DodajRodzaj, dialog);
                                                  QCOMPARE(dialog->windowTitle(), u"Dodaj rodzaj sprzętu"_s);
                                                  QCOMPARE(dialog->ui->Edit1->text(), QString());
                                                  // QTRY, because the focus reaches the line edit only
                                                  // as events are processed after the dialog is shown.
                                                  QTRY_COMPARE(QApplication::focusWidget(), dialog->ui->Edit1);
                                                  dialog->ui->Edit1->setText(typed);
                                                  QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                                  QVERIFY(!dialog->isVisible());
                                              }));
        QCOMPARE(DodajRodzaj, nullptr);
        // Reloaded: the new kind listed last, the first row current.
        Query* list = dictionary->ZQuery1;
        // 19 seed rows plus the new one. Listed in id order, the new kind has the highest id and
        // stands last, at index 19.
        QCOMPARE(list->rowCount(), 20);
        QCOMPARE(list->value(19, u"nazwa"_s).toString(), stored);
        QCOMPARE(list->currentRow(), 0);
    }));
    const QStringList after = kinds();
    QCOMPARE(after.size(), before.size() + 1);
    // kinds() is ordered by id, so its last entry is the new kind, whatever id the database gave
    // it.
    QVERIFY(after.last().endsWith(u'=' + stored));
    // One scalar checks two columns: the AND gives 1 only when both foto and opis of the newest
    // kind are NULL.
    QCOMPARE(m_fixture.db()
                 .scalar(u"SELECT foto IS NULL AND opis IS NULL FROM tvr_rodzaj ORDER BY id DESC LIMIT 1"_s)
                 .toInt(),
             1);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

// Both rows must be refused, so the name is trimmed before it is checked for being empty.
void TestKinds::addRefusesAnEmptyName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks and control characters only") << u" \t\n "_s;
}

void TestKinds::addRefusesAnEmptyName()
{
    QFETCH(QString, typed);

    const QStringList before = kinds();
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        QVERIFY(withEntryDialog<TDodajRodzaj>([&] { dictionary->ui->MenuItem1->trigger(); },
                                              [&](TDodajRodzaj* dialog) {
                                                  dialog->ui->Edit1->setText(typed);
                                                  // The focus is moved away from the line edit first,
                                                  // so the check after the refusal proves that the
                                                  // refusal puts the focus back in the line edit.
                                                  dialog->ui->Button1->setFocus();
                                                  QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                                  const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
                                                  QCOMPARE(boxes.size(), 1);
                                                  QCOMPARE(boxes[0].title, u"Błąd"_s);
                                                  QCOMPARE(boxes[0].text, u"Wpisz nazwę rodzaju."_s);
                                                  QCOMPARE(boxes[0].icon, MessageBox::Warning);
                                                  QVERIFY(dialog->isVisible());
                                                  QTRY_COMPARE(QApplication::focusWidget(), dialog->ui->Edit1);
                                                  // Cancels, since withEntryDialog leaves the dialog
                                                  // open and the refused save did not close it.
                                                  QTest::mouseClick(dialog->ui->Button1, Qt::LeftButton);
                                              }));
    }));
    QCOMPARE(kinds(), before);
}

// Two ways to end the add dialog without saving; neither may write, reload the list or move the
// cursor.
void TestKinds::addEndedWithoutSaving_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::newRow("Anuluj") << false;
    QTest::newRow("the frame's close button") << true;
}

void TestKinds::addEndedWithoutSaving()
{
    QFETCH(bool, byFrame);

    const QStringList before = kinds();
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        dictionary->ZQuery1->setCurrentRow(7);
        // Counts rowsReset on the dictionary's query; zero afterwards means the list was not read
        // again.
        QSignalSpy reloads(dictionary->ZQuery1, &Query::rowsReset);
        QVERIFY(withEntryDialog<TDodajRodzaj>([&] { dictionary->ui->MenuItem1->trigger(); },
                                              [&](TDodajRodzaj* dialog) {
                                                  dialog->ui->Edit1->setText(u"Kajak"_s);
                                                  // close() plays the frame's close button, the second
                                                  // way out.
                                                  if (byFrame)
                                                      dialog->close();
                                                  else
                                                      QTest::mouseClick(dialog->ui->Button1, Qt::LeftButton);
                                              }));
        // A reload would have moved the cursor to row 0, as in add; row 7 staying current confirms
        // that no reload happened.
        QCOMPARE(reloads.size(), 0);
        QCOMPARE(dictionary->ZQuery1->currentRow(), 7);
    }));
    QCOMPARE(kinds(), before);
}

// In the add and the rename dialog alike, Return, the keypad's Enter and Escape in the line edit
// neither save nor close. Only the cancel click ends each dialog.
void TestKinds::smallDialogsIgnoreEnterAndEscape()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        for (const bool renaming : {false, true}) {
            // Takes FormDialog* so that one lambda serves both dialog classes; each is passed to
            // it as its own class.
            const auto steps = [&](FormDialog* dialog, QLineEdit* edit, QPushButton* cancel) {
                edit->setText(u"Kajak"_s);
                QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClick(edit, Qt::Key_Enter);
                QTest::keyClick(edit, Qt::Key_Escape);
                QVERIFY(dialog->isVisible());
                QTest::mouseClick(cancel, Qt::LeftButton);
            };
            if (renaming) {
                QVERIFY(withEntryDialog<TZmienRodzaj>(
                    [&] { dictionary->ui->MenuItem2->trigger(); },
                    [&](TZmienRodzaj* dialog) { steps(dialog, dialog->ui->Edit1, dialog->ui->Button1); }));
            } else {
                QVERIFY(withEntryDialog<TDodajRodzaj>(
                    [&] { dictionary->ui->MenuItem1->trigger(); },
                    [&](TDodajRodzaj* dialog) { steps(dialog, dialog->ui->Edit1, dialog->ui->Button1); }));
            }
        }
    }));
    // No "Kajak" was added, and the rename, opened on the first row, left its name as it was.
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj WHERE nazwa = 'Kajak'"_s).toInt(), 0);
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 1"_s).toString(), u"Rower"_s);
}

// Unlike add, rename stores the text exactly as typed. Blanks at either end are kept, and an empty
// text is stored as an empty string rather than refused.
void TestKinds::rename_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");

    QTest::newRow("a new name") << u"Telefon"_s << u"Smartfon"_s;
    QTest::newRow("blanks typed are kept") << u"Telefon"_s << u"  Smartfon "_s;
    QTest::newRow("the empty text") << u"Telefon"_s << QString();
    QTest::newRow("a stored name with blanks shows them") << u" Tele fon "_s << u" Tele fon "_s;
}

void TestKinds::rename()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);

    // Set before the dictionary opens, so the dictionary and the rename dialog read the name given
    // in this row of the data.
    m_fixture.db().exec(u"UPDATE tvr_rodzaj SET nazwa = ? WHERE id = 4"_s, {stored});
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        dictionary->ZQuery1->setCurrentRow(3); // id 4
        QVERIFY(withEntryDialog<TZmienRodzaj>([&] { dictionary->ui->MenuItem2->trigger(); },
                                              [&](TZmienRodzaj* dialog) {
                                                  QCOMPARE(ZmienRodzaj, dialog);
                                                  QCOMPARE(dialog->windowTitle(), u"Zmień rodzaj sprzętu"_s);
                                                  QCOMPARE(dialog->ui->Edit1->text(), stored);
                                                  // FId carries the id of the kind being renamed,
                                                  // taken from the current row when the dialog opened.
                                                  QCOMPARE(dialog->FId, 4);
                                                  QTRY_COMPARE(QApplication::focusWidget(), dialog->ui->Edit1);
                                                  retype(dialog->ui->Edit1, typed);
                                                  QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                              }));
        QCOMPARE(ZmienRodzaj, nullptr);
        // The same position is current again, showing the new name.
        QCOMPARE(dictionary->ZQuery1->currentRow(), 3);
        QCOMPARE(dictionary->ZQuery1->fieldAsString(u"nazwa"_s), typed);
    }));
    const QVariant value = m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 4"_s);
    QVERIFY(!value.isNull());
    // An empty text is written as an empty string: the value is not NULL and equals "".
    QCOMPARE(value.toString(), typed.isNull() ? u""_s : typed);
}

// Only Yes deletes. NoButton stands for a box left by Escape or its frame, which must count as No.
void TestKinds::deleteKind_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No") << QMessageBox::No << false;
    QTest::newRow("Escape or the frame") << QMessageBox::NoButton << false;
}

void TestKinds::deleteKind()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deleted);

    // A name with double quotes inside shows that the question quotes the name as it stands, with
    // no escaping.
    m_fixture.db().exec(u"UPDATE tvr_rodzaj SET nazwa = 'Rower \"szosowy\"' WHERE id = 2"_s);
    // An item of kind 2, so the test shows whether deleting the kind touches its items.
    const qint64 item = addItem(m_fixture.db(), u"Kross"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET rodzaj_id = 2 WHERE id = ?"_s, {item});
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        dictionary->ZQuery1->setCurrentRow(1); // id 2
        // The next recorded box returns this answer without being shown.
        MessageBox::setNextAnswer(answer);
        dictionary->ui->MenuItem3->trigger();
        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, u"Usuwanie rekordu"_s);
        QCOMPARE(boxes[0].text, u"Czy na pewno usunąć: \"Rower \"szosowy\"\" ?"_s);
        QCOMPARE(boxes[0].icon, MessageBox::Question);
        QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxes[0].defaultButton, QMessageBox::No);
        // After a delete the list is read again, so it has 18 rows and the cursor is back on row
        // 0. After a refusal the cursor stays on row 1.
        QCOMPARE(dictionary->ZQuery1->rowCount(), deleted ? 18 : 19);
        QCOMPARE(dictionary->ZQuery1->currentRow(), deleted ? 0 : 1);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj WHERE id = 2"_s).toInt(), deleted ? 0 : 1);
    // Items of the kind keep its number.
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = ?"_s, {item}).toInt(), 2);
}

// Object names of the two popup entries, which findChild looks up in the dictionary.
void TestKinds::emptyListAsksNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Zmień") << u"MenuItem2"_s;
    QTest::newRow("Usuń") << u"MenuItem3"_s;
}

void TestKinds::emptyListAsksNothing()
{
    QFETCH(QString, entry);

    // An empty table leaves the dictionary with no current row to act on.
    m_fixture.db().exec(u"DELETE FROM tvr_rodzaj"_s);
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        dictionary->findChild<QAction*>(entry)->trigger();
        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        // The box carries no icon, and neither a question nor a rename dialog follows.
        QCOMPARE(boxes[0].text, u"Brak zaznaczonego rekordu."_s);
        QCOMPARE(boxes[0].icon, MessageBox::NoIcon);
        // The rename dialog was never created, as the global is still null.
        QCOMPARE(ZmienRodzaj, nullptr);
    }));
}

// The same locked write is staged for both dialogs.
void TestKinds::failedWriteKeepsTheDialogOpen_data()
{
    QTest::addColumn<bool>("renaming");
    QTest::newRow("add") << false;
    QTest::newRow("rename") << true;
}

void TestKinds::failedWriteKeepsTheDialogOpen()
{
    QFETCH(bool, renaming);

    const QStringList before = kinds();
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        QSignalSpy reloads(dictionary->ZQuery1, &Query::rowsReset);
        // The fixture's connection takes a write lock just before the save and releases it just
        // after. The dialog's write meets the lock and fails with SQLite's "database is locked".
        // The dialog must then stay open, with the typed text kept so the user can try again.
        const auto steps = [&](QDialog* dialog, QLineEdit* edit, QPushButton* save, QPushButton* cancel) {
            edit->setText(u"Kajak"_s);
            m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);
            QTest::mouseClick(save, Qt::LeftButton);
            m_fixture.db().exec(u"ROLLBACK"_s);
            const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(u"database is locked"_s), qPrintable(boxes[0].text));
            QVERIFY(dialog->isVisible());
            QCOMPARE(edit->text(), u"Kajak"_s);
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
        if (renaming) {
            QVERIFY(withEntryDialog<TZmienRodzaj>([&] { dictionary->ui->MenuItem2->trigger(); },
                                                  [&](TZmienRodzaj* dialog) {
                                                      steps(dialog, dialog->ui->Edit1, dialog->ui->Button2,
                                                            dialog->ui->Button1);
                                                  }));
        } else {
            // click() instead of a mouse click: the button's signal runs the same either way.
            QVERIFY(withEntryDialog<TDodajRodzaj>([&] { dictionary->ui->Button2->click(); },
                                                  [&](TDodajRodzaj* dialog) {
                                                      steps(dialog, dialog->ui->Edit1, dialog->ui->Button2,
                                                            dialog->ui->Button1);
                                                  }));
        }
        // A failed write must not reload the list, which would lose the user's place.
        QCOMPARE(reloads.size(), 0);
    }));
    QCOMPARE(kinds(), before);
}

// A kind added in the dictionary is offered by the add-item dialog opened afterwards, although the
// main window's own list does not show it.
void TestKinds::addedKindOfferedByTheAddItemDialog()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        QVERIFY(withEntryDialog<TDodajRodzaj>([&] { dictionary->ui->Button2->click(); },
                                              [&](TDodajRodzaj* dialog) {
                                                  dialog->ui->Edit1->setText(u"Żaglówka"_s);
                                                  QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                              }));
    }));
    // The main window's list is filled at start-up only; the add-item dialog fills its own.
    QCOMPARE(m_fixture.form()->ui->ComboBox1->findText(u"Żaglówka"_s), -1);
    ModalSteps modal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TDodajPrzedmiotForm*>(widget);
        QVERIFY(dialog);
        // Found there, so the add-item dialog reads the kinds each time it opens rather than
        // copying the main window's list.
        QVERIFY(dialog->ui->ComboBox1->findText(u"Żaglówka"_s) >= 0);
        dialog->close();
    });
    // The main window's Button1 opens the add-item dialog; the cast above checks that it is that
    // class.
    QTest::mouseClick(m_fixture.form()->ui->Button1, Qt::LeftButton);
    QVERIFY(modal.ran());
}

namespace {

// The grid's cell editor is found through the focus: a focused QLineEdit inside the grid's
// viewport. The result is null when no editor is open or when the focus is elsewhere, such as in
// one of the dialogs' line edits.
QLineEdit* cellEditor(DataGrid* grid)
{
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor && grid->viewport()->isAncestorOf(editor) ? editor : nullptr;
}

// A key in the open cell editor; the editor closes on the next turn of the event loop, as with a person.
void inEditor(DataGrid* grid, Qt::Key key)
{
    QLineEdit* editor = cellEditor(grid);
    QVERIFY(editor);
    QTest::keyClick(editor, key);
    // QTRY waits for the editor to close, which happens on a later turn of the event loop and not
    // inside keyClick.
    QTRY_VERIFY(!cellEditor(grid));
}

// Opens the editor on the current cell with Enter and types text in place of the cell's own.
void retypeCell(DataGrid* grid, const QString& text)
{
    // Return opens the editor on the current cell. selectAll makes the typed text replace the
    // cell's own text instead of adding to it.
    QTest::keyClick(grid, Qt::Key_Return);
    QLineEdit* editor = cellEditor(grid);
    QVERIFY(editor);
    editor->selectAll();
    typeText(editor, text);
}

// Puts the grid's cursor on a cell, as a click would.
void goTo(TEditRodzaje* dictionary, int row, int column)
{
    DataGrid* grid = dictionary->ui->RxDBGrid1;
    // The focus goes to the grid first, so later key clicks sent to the grid are taken as the
    // user's keys.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
}

} // namespace

// A letter key on a cell opens the editor with that letter. Return keeps the text in the row, and
// moving the cursor off the row writes it.
void TestKinds::typingEditsACell()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        goTo(dictionary, 3, 1); // Telefon, whose description the grid does not show
        // Key_S without Shift gives "s". With "martfon" typed after it, the cell holds "smartfon",
        // lower case, as checked below.
        QTest::keyClick(grid, Qt::Key_S);
        QLineEdit* editor = cellEditor(grid);
        QVERIFY(editor);
        typeText(editor, u"martfon"_s);
        inEditor(grid, Qt::Key_Return);
        // Typed, not yet written: the row is written when the cursor leaves it.
        QCOMPARE(dictionary->ZQuery1->rowState(), Query::RowState::Edit);
        QCOMPARE(grid->model()->index(3, 1).data().toString(), u"smartfon"_s);
        QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 4"_s).toString(), u"Telefon"_s);
        // Moving off the row writes it: the cursor is on row 4 and the query is back in Browse.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(dictionary->ZQuery1->currentRow(), 4);
        QCOMPARE(dictionary->ZQuery1->rowState(), Query::RowState::Browse);
        // Enter opens the editor on the current cell's own text.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(cellEditor(grid));
        QCOMPARE(cellEditor(grid)->text(), u"Tablet"_s);
        inEditor(grid, Qt::Key_Escape);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 4"_s).toString(), u"smartfon"_s);
    // The write leaves opis, which the grid does not show, as it was.
    QCOMPARE(m_fixture.db().scalar(u"SELECT opis FROM tvr_rodzaj WHERE id = 4"_s).toString(), u"Telefon komórkowy"_s);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

// Escape undoes in two steps. In the editor it drops the editor's text and keeps the row's pending
// value; in the grid it drops the row's pending value and goes back to what was read.
void TestKinds::escapeUndoesCellThenRow()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        goTo(dictionary, 0, 1);
        QTest::keyClick(grid, Qt::Key_A);
        // Key_A gives "a", which Return keeps in the row, so the row is in Edit.
        inEditor(grid, Qt::Key_Return); // "a", kept in the row
        // The second edit opens on the pending "a", and "bc" is typed after it.
        QTest::keyClick(grid, Qt::Key_Return);
        typeText(cellEditor(grid), u"bc"_s);
        inEditor(grid, Qt::Key_Escape); // the cell's second change undone
        QCOMPARE(grid->model()->index(0, 1).data().toString(), u"a"_s);
        QTest::keyClick(grid, Qt::Key_Escape); // the row's change undone
        QCOMPARE(grid->model()->index(0, 1).data().toString(), u"Rower"_s);
        QCOMPARE(dictionary->ZQuery1->rowState(), Query::RowState::Browse);
        // Escape in the grid closes no dialog, nor does a plain Delete delete a row.
        QTest::keyClick(grid, Qt::Key_Escape);
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(dictionary->isVisible());
        QCOMPARE(dictionary->ZQuery1->rowCount(), 19);
        // Tab leaves the grid.
        QTest::keyClick(grid, Qt::Key_Tab);
        // Tab moves the focus from the grid to the next widget, the dictionary's "Zakończ" button.
        QCOMPARE(QApplication::focusWidget(), dictionary->ui->Button1);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 1"_s).toString(), u"Rower"_s);
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// Insert inserts a row with any modifier: Shift+Insert is no paste here and Ctrl+Insert no copy.
void TestKinds::insertKeyInsertsARow_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Insert") << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Insert") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Shift+Insert") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Alt+Insert") << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TestKinds::insertKeyInsertsARow()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        // The new row takes position 2, and the row that stood there, "Motorower", moves down to
        // position 3.
        goTo(dictionary, 2, 1);
        QTest::keyClick(grid, Qt::Key_Insert, modifiers);
        QCOMPARE(list->rowCount(), 20);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(list->rowState(), Query::RowState::Insert);
        // A new row has no id until it is written, so its id cell is NULL.
        QVERIFY(grid->model()->index(2, 0).data().isNull());
        QCOMPARE(grid->model()->index(3, 1).data().toString(), u"Motorower"_s);
        // A character key on the new row opens the editor with "K", as a letter does on any row.
        QTest::keyClick(grid, 'K');
        typeText(cellEditor(grid), u"ajak"_s);
        inEditor(grid, Qt::Key_Return);
        // Up leaves the new row, which writes it, and moves the cursor to row 1.
        QTest::keyClick(grid, Qt::Key_Up);
        // Written, with the id the database gave, which the grid then shows.
        QCOMPARE(list->rowState(), Query::RowState::Browse);
        QCOMPARE(list->currentRow(), 1);
        const qint64 id = m_fixture.db().scalar(u"SELECT id FROM tvr_rodzaj WHERE nazwa = 'Kajak'"_s).toLongLong();
        QCOMPARE(id, 25);
        // The grid shows the id the database gave once the row is written, not the NULL it had
        // before.
        QCOMPARE(grid->model()->index(2, 0).data().toLongLong(), id);
        QCOMPARE(grid->model()->index(2, 1).data().toString(), u"Kajak"_s);
    }));
    // A row inserted in the grid leaves foto and opis NULL, like one added through the dialog.
    QCOMPARE(m_fixture.db().scalar(u"SELECT foto IS NULL AND opis IS NULL FROM tvr_rodzaj WHERE id = 25"_s).toInt(), 1);
}

// Down on the last row appends a new row. A new row left untouched goes again as soon as the
// cursor leaves it, wherever it stood.
void TestKinds::downOnTheLastRowAppends()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        // Rows come and go one at a time, as the model tells its views.
        QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
        goTo(dictionary, 18, 1);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(list->rowCount(), 20);
        QCOMPARE(list->currentRow(), 19);
        // A second Down on an untouched new last row neither appends another nor moves.
        QTest::keyClick(grid, Qt::Key_Down); // nothing on a new last row
        QCOMPARE(list->rowCount(), 20);
        QCOMPARE(list->currentRow(), 19);
        QTest::keyClick(grid, Qt::Key_Up); // drops the untouched row
        QCOMPARE(list->rowCount(), 19);
        QCOMPARE(list->currentRow(), 18);
        QCOMPARE(list->rowState(), Query::RowState::Browse);
        // A new row in the middle goes on Down as well.
        goTo(dictionary, 4, 1);
        QTest::keyClick(grid, Qt::Key_Insert);
        // Down off an untouched new row in the middle drops it as well, leaving 19 rows and
        // nothing written.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(list->rowCount(), 19);
        QCOMPARE(list->rowState(), Query::RowState::Browse);
        QCOMPARE(resets.size(), 0);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// Keys that end an open cell edit: the row must be written first, then the key does its own work.
// Worked example: Insert on row 2 puts the new row at 2; Down on the last row, 18, appends it at
// 19. When the write fails, no new row appears.
void TestKinds::keysThatEndTheCellEdit_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("newRow"); // where the new row stands, -1: none

    QTest::newRow("Insert") << QKeyCombination(Qt::Key_Insert) << 2 << false << 2;
    QTest::newRow("Shift+Insert, not a paste") << (Qt::ShiftModifier | Qt::Key_Insert) << 2 << false << 2;
    QTest::newRow("Ctrl+Insert") << (Qt::ControlModifier | Qt::Key_Insert) << 2 << false << 2;
    QTest::newRow("Down on the last row") << QKeyCombination(Qt::Key_Down) << 18 << false << 19;
    QTest::newRow("Insert, the write failing") << QKeyCombination(Qt::Key_Insert) << 2 << true << -1;
    QTest::newRow("Down on the last row, the write failing") << QKeyCombination(Qt::Key_Down) << 18 << true << -1;
}

void TestKinds::keysThatEndTheCellEdit()
{
    QFETCH(QKeyCombination, key);
    QFETCH(int, row);
    QFETCH(bool, locked);
    QFETCH(int, newRow);
    // The id of the row at that position in id order, which is the grid's order, so the table can
    // be checked by id afterwards.
    const qint64 id =
        m_fixture.db().scalar(u"SELECT id FROM tvr_rodzaj ORDER BY id LIMIT 1 OFFSET ?"_s, {row}).toLongLong();
    const QString before = m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = ?"_s, {id}).toString();
    // If Shift+Insert pasted, the cell would end up with this text instead of "Skuter", and no new
    // row would appear.
    QGuiApplication::clipboard()->setText(u"wklejone"_s);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        goTo(dictionary, row, 1);
        retypeCell(grid, u"Skuter"_s);
        if (locked)
            m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);
        // The key goes to the open cell editor and not to the grid, so ending the edit is part of
        // what the key does.
        QTest::keyClick(cellEditor(grid), key.key(), key.keyboardModifiers());

        // The edit ended either way, its text kept in the row.
        QVERIFY(!cellEditor(grid));
        // Refused: one box with the lock error, no new row, and the cursor still on the edited
        // row, which stays in Edit with the typed text. Escape after the ROLLBACK gives the edit
        // up.
        if (locked) {
            const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(u"database is locked"_s), qPrintable(boxes[0].text));
            QCOMPARE(list->rowCount(), 19);
            QCOMPARE(list->currentRow(), row);
            QCOMPARE(list->rowState(), Query::RowState::Edit);
            QCOMPARE(grid->model()->index(row, 1).data().toString(), u"Skuter"_s);
            m_fixture.db().exec(u"ROLLBACK"_s);
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        QCOMPARE(list->rowCount(), 20);
        QCOMPARE(list->currentRow(), newRow);
        QCOMPARE(grid->currentIndex().row(), newRow);
        QCOMPARE(list->rowState(), Query::RowState::Insert);
        // Worked example: for Insert on row 2, newRow 2 is not past row 2, so the edited row was
        // pushed to 3. For Down on row 18, newRow 19 comes after it, so the edited row stays at
        // 18.
        const int edited = newRow <= row ? row + 1 : row;
        QCOMPARE(grid->model()->index(edited, 1).data().toString(), u"Skuter"_s);
        // Written before the new row appeared, while the new row itself is still unwritten.
        QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = ?"_s, {id}).toString(), u"Skuter"_s);
        QTest::keyClick(grid, Qt::Key_Escape); // the new row goes
        QCOMPARE(list->rowCount(), 19);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = ?"_s, {id}).toString(),
             locked ? before : u"Skuter"_s);
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// The grid's vertical header marks the cursor's row: ▶ in browse, ✎ while the row holds changes, ✱
// on a new row. Only non-empty marks are collected, so a single entry proves that every other row
// shows none.
void TestKinds::rowMarkShowsTheRowState()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        const auto marks = [&] {
            QStringList shown;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString mark = grid->model()->headerData(row, Qt::Vertical).toString();
                if (!mark.isEmpty())
                    shown.append(QString::number(row) + u' ' + mark);
            }
            return shown;
        };
        QSignalSpy headerChanges(grid->model(), &QAbstractItemModel::headerDataChanged);
        goTo(dictionary, 2, 1);
        QCOMPARE(marks(), QStringList{u"2 ▶"_s});

        // Typed but not yet in the row, then in the row; Escape undoes the cell, then the row.
        QTest::keyClick(grid, Qt::Key_Return);
        // Opening the editor alone is no change. The mark turns to ✎ only once something is typed.
        QCOMPARE(marks(), QStringList{u"2 ▶"_s});
        typeText(cellEditor(grid), u"x"_s);
        QCOMPARE(marks(), QStringList{u"2 ✎"_s});
        inEditor(grid, Qt::Key_Escape);
        QCOMPARE(marks(), QStringList{u"2 ▶"_s});
        QTest::keyClick(grid, Qt::Key_Return);
        typeText(cellEditor(grid), u"x"_s);
        inEditor(grid, Qt::Key_Return);
        QCOMPARE(marks(), QStringList{u"2 ✎"_s});
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(marks(), QStringList{u"2 ▶"_s});

        // A new row, untouched or typed into.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(marks(), QStringList{u"2 ✱"_s});
        QTest::keyClick(grid, 'K');
        typeText(cellEditor(grid), u"ajak"_s);
        inEditor(grid, Qt::Key_Return);
        // A new row keeps ✱ even once typed into; ✎ is for existing rows only.
        QCOMPARE(marks(), QStringList{u"2 ✱"_s});

        // A write that fails leaves the mark on the row that holds the typed text.
        m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);
        // Down under the lock is refused: one box, and the mark stays on the new row that holds
        // "Kajak".
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(marks(), QStringList{u"2 ✱"_s});
        m_fixture.db().exec(u"ROLLBACK"_s);
        // After ROLLBACK the same Down writes the row and the mark moves with the cursor to row 3.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(marks(), QStringList{u"3 ▶"_s});
        QCOMPARE(grid->model()->index(2, 1).data().toString(), u"Kajak"_s);

        goTo(dictionary, 0, 1);
        QTest::keyClick(grid, 'R');
        inEditor(grid, Qt::Key_Return);
        m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);
        // A click on another row under the lock is refused the same way, and ✎ stays on row 0,
        // where the typed "R" waits.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(5, 1)).center());
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(marks(), QStringList{u"0 ✎"_s});
        m_fixture.db().exec(u"ROLLBACK"_s);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(marks(), QStringList{u"0 ▶"_s});
        // The header was told of each change, so that it repaints.
        QVERIFY(headerChanges.size() >= 10);
    }));
}

// Ctrl+A marks every row. "cleared" tells whether the key afterwards empties those marks. Moves
// and row drops clear them, while Escape that only undoes an edit and Ctrl+Home keep them.
void TestKinds::plainMovesClearTheMarks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("newRow"); // Insert first
    QTest::addColumn<bool>("edited"); // a cell typed into first
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("Down") << 2 << false << false << QKeyCombination(Qt::Key_Down) << true;
    QTest::newRow("Down on the last row appends") << 18 << false << false << QKeyCombination(Qt::Key_Down) << true;
    QTest::newRow("Insert") << 2 << false << false << QKeyCombination(Qt::Key_Insert) << true;
    QTest::newRow("Up drops a new row") << 2 << true << false << QKeyCombination(Qt::Key_Up) << true;
    QTest::newRow("Escape drops a new row") << 2 << true << false << QKeyCombination(Qt::Key_Escape) << true;
    QTest::newRow("Escape undoes an edit, no move") << 2 << false << true << QKeyCombination(Qt::Key_Escape) << false;
    QTest::newRow("Ctrl+Home") << 2 << false << false << (Qt::ControlModifier | Qt::Key_Home) << false;
}

void TestKinds::plainMovesClearTheMarks()
{
    QFETCH(int, row);
    QFETCH(bool, newRow);
    QFETCH(bool, edited);
    QFETCH(QKeyCombination, key);
    QFETCH(bool, cleared);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        goTo(dictionary, row, 1);
        if (newRow)
            QTest::keyClick(grid, Qt::Key_Insert);
        if (edited) {
            QTest::keyClick(grid, 'X');
            inEditor(grid, Qt::Key_Return);
        }
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        const qsizetype marked = grid->selectionModel()->selectedRows().size();
        // Every row is marked, the new row included when there is one.
        QCOMPARE(marked, grid->model()->rowCount());
        QTest::keyClick(grid, key.key(), key.keyboardModifiers());
        QCOMPARE(grid->selectionModel()->selectedRows().size(), cleared ? 0 : marked);
        // Whatever happens to the marks, only the cursor's row is painted highlighted in the
        // cursor's column.
        QCOMPARE(highlightedRows(grid, grid->currentIndex().column()), QList<int>{grid->currentIndex().row()});
        // Drops a new row or undoes a pending edit, so nothing gets written and the table keeps
        // its 19 rows.
        QTest::keyClick(grid, Qt::Key_Escape);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// An untouched new row at 2 is dropped when the cursor goes anywhere else, and the move still
// lands on the cell aimed at. Worked example: a click on row 6 of the 20-row list hits the kind
// that stands at row 5 once the new row is gone.
void TestKinds::untouchedNewRowGoesOnAMoveToAnyCell_data()
{
    QTest::addColumn<int>("row");    // clicked; -1: Ctrl+Home
    QTest::addColumn<int>("dragTo"); // the button held down to this row; -1: a click
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("reached"); // the name in the row reached

    QTest::newRow("a click below, another column") << 6 << -1 << 0 << u"Laptop"_s;
    QTest::newRow("a click above, another column") << 1 << -1 << 0 << u"Rower elektryczny"_s;
    QTest::newRow("Ctrl+Home") << -1 << -1 << 0 << u"Rower"_s;
    // Dropping the new row refuses nothing: the drag goes on from the row pressed.
    QTest::newRow("a drag on from the row pressed") << 6 << 8 << 0 << u"Hulajnoga elektryczna"_s;
}

void TestKinds::untouchedNewRowGoesOnAMoveToAnyCell()
{
    QFETCH(int, row);
    QFETCH(int, dragTo);
    QFETCH(int, column);
    QFETCH(QString, reached);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        // Worked out when each event is sent. During a drag the new row is already gone, so the
        // drag ends on row 8 of the 19-row list.
        const auto cellAt = [&](int row) { return grid->visualRect(grid->model()->index(row, column)).center(); };
        goTo(dictionary, 2, 1);
        QTest::keyClick(grid, Qt::Key_Insert);
        if (dragTo >= 0) {
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cellAt(row));
            for (int over = row + 1; over <= dragTo; ++over)
                QTest::mouseMove(grid->viewport(), cellAt(over));
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cellAt(dragTo));
        } else if (row >= 0)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellAt(row));
        else
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        // The row aimed at, which may have moved up into the new row's place, in the column aimed at.
        QCOMPARE(list->rowCount(), 19);
        QCOMPARE(list->rowState(), Query::RowState::Browse);
        QCOMPARE(list->fieldAsString(u"nazwa"_s), reached);
        QCOMPARE(grid->currentIndex().row(), list->currentRow());
        QCOMPARE(grid->currentIndex().column(), column);
        // Only the row the cursor reached is painted highlighted, not the row position it was
        // aimed at.
        QCOMPARE(highlightedRows(grid, column), QList<int>{list->currentRow()});
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// Tab moves the focus out of the grid, and an untouched new row goes with it, so nothing is
// written.
void TestKinds::leavingTheGridDropsAnUntouchedRow()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        goTo(dictionary, 5, 1);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(dictionary->ZQuery1->rowCount(), 20);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(dictionary->ZQuery1->rowCount(), 19);
        QCOMPARE(dictionary->ZQuery1->rowState(), Query::RowState::Browse);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// Ctrl+Delete asks the grid's own question, with OK and Cancel, not the dictionary's Yes/No
// question. Only OK deletes the current row, row 2, which is kind id 3.
void TestKinds::ctrlDeleteAsksTheGridsQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("OK") << QMessageBox::Ok << true;
    QTest::newRow("Cancel") << QMessageBox::Cancel << false;
}

void TestKinds::ctrlDeleteAsksTheGridsQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deleted);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        goTo(dictionary, 2, 1);
        MessageBox::setNextAnswer(answer);
        QTest::keyClick(dictionary->ui->RxDBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, u"Delete record?"_s);
        QCOMPARE(boxes[0].icon, MessageBox::Question);
        QCOMPARE(boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(dictionary->ZQuery1->rowCount(), deleted ? 18 : 19);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj WHERE id = 3"_s).toInt(), deleted ? 0 : 1);
}

// Two ways a grid write fails. A lock is taken on the fixture's connection, IMMEDIATE or
// EXCLUSIVE, or id 5 is typed into the id column of row 2. With no cause, the clash with the id
// already held breaks the table's UNIQUE constraint.
void TestKinds::failedGridWriteKeepsTheRow_data()
{
    QTest::addColumn<QString>("move"); // Down, a click on "Hulajnoga", or the quick filter on it
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");

    const QString locked = u"database is locked"_s;
    const QString duplicate = u"UNIQUE constraint failed"_s;
    QTest::newRow("Down, database locked") << u"Down"_s << 1 << u"Kajak"_s << u"BEGIN IMMEDIATE"_s << locked;
    QTest::newRow("a click, database locked") << u"click"_s << 1 << u"Kajak"_s << u"BEGIN EXCLUSIVE"_s << locked;
    QTest::newRow("a filter, database locked") << u"filter"_s << 1 << u"Kajak"_s << u"BEGIN IMMEDIATE"_s << locked;
    QTest::newRow("a drag, database locked") << u"drag"_s << 1 << u"Kajak"_s << u"BEGIN IMMEDIATE"_s << locked;
    QTest::newRow("Down, a duplicate id") << u"Down"_s << 0 << u"5"_s << QString() << duplicate;
    QTest::newRow("a click, a duplicate id") << u"click"_s << 0 << u"5"_s << QString() << duplicate;
}

void TestKinds::failedGridWriteKeepsTheRow()
{
    QFETCH(QString, move);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, cause);
    QFETCH(QString, message);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        goTo(dictionary, 2, column);
        retypeCell(grid, typed);
        inEditor(grid, Qt::Key_Return);
        if (!cause.isEmpty())
            m_fixture.db().exec(cause);
        // Ctrl+A marks all 19 rows before the move. A refused move must leave those marks alone,
        // except for the drag, as the note below on the drag explains.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier); // marks, which a move refused leaves alone
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 19);
        // Both spies must stay empty: the cursor must never reach the row aimed at, not even for a
        // moment while the box is up.
        QSignalSpy cursorMoves(grid->selectionModel(), &QItemSelectionModel::currentChanged);
        QSignalSpy rowMoves(list, &Query::currentRowChanged);
        const auto cellAt = [&](int row) { return grid->visualRect(grid->model()->index(row, column)).center(); };
        if (move == u"drag"_s) {
            // One attempt for the whole drag, not one box per row crossed.
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cellAt(2));
            for (int row = 3; row <= 7; ++row)
                QTest::mouseMove(grid->viewport(), cellAt(row));
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cellAt(7));
        } else if (move == u"click"_s) {
            const QModelIndex hulajnoga = grid->model()->index(7, column);
            QCOMPARE(hulajnoga.siblingAtColumn(1).data().toString(), u"Hulajnoga"_s);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellAt(7));
        } else if (move == u"filter"_s) {
            grid->setQuickFilterShown(true);
            chooseQuickFilter(grid, 1, u"Hulajnoga"_s);
            // Not taken: no filter in force, and none shown as if it were.
            QVERIFY(list->filters().isEmpty());
            QCOMPARE(list->rowCount(), 19);
            QCOMPARE(grid->filterHeader()->box(1)->currentText(), u"(Wszystkie wartości)"_s);
        } else {
            QTest::keyClick(grid, Qt::Key_Down);
        }

        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains(message), qPrintable(boxes[0].text));
        // Never shown as saved: the row stays in edit with what was typed. The cursor, the query, the
        // selection and the paint all name it; the cursor never went to the row aimed at, not even while the
        // box was up.
        QCOMPARE(cursorMoves.size(), 0);
        QCOMPARE(rowMoves.size(), 0);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(grid->currentIndex().row(), 2);
        // The drag's press on the current cell started the marks afresh, as a plain click does.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), move == u"drag"_s ? 0 : 19);
        QCOMPARE(highlightedRows(grid, column), QList<int>{2});
        QCOMPARE(list->rowState(), Query::RowState::Edit);
        QCOMPARE(grid->model()->index(2, column).data().toString(), typed);

        if (!cause.isEmpty()) {
            m_fixture.db().exec(u"ROLLBACK"_s);
            // After ROLLBACK the same Down writes "Kajak" to kind 3 with no box and moves on to
            // row 3.
            QTest::keyClick(grid, Qt::Key_Down); // now it is written
            QVERIFY(MessageBox::takeShown().isEmpty());
            QCOMPARE(list->currentRow(), 3);
        } else {
            // What the user acts on next is the highlighted row.
            QTest::keyClick(grid, Qt::Key_Escape);
            MessageBox::setNextAnswer(QMessageBox::Ok);
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(MessageBox::takeShown().size(), 1);
            QCOMPARE(list->fieldAsString(u"nazwa"_s), u"Telefon"_s);
            QCOMPARE(highlightedRows(grid, column), QList<int>{2});
        }
    }));
    // After the lock, kind 3 holds the typed name. After the duplicate it was deleted, so the
    // scalar gives a null value, equal to QString().
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 3"_s).toString(),
             cause.isEmpty() ? QString() : typed);
    // "Hulajnoga", the target of the click and the filter, was neither changed nor duplicated.
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj WHERE nazwa = 'Hulajnoga'"_s).toInt(), 1);
}

// A row still in Edit is written before the dictionary closes or reads its list again. If the
// write fails, the dictionary stays open with the row kept.
void TestKinds::pendingRowWrittenBeforeClosingOrReloading_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fails");

    QTest::newRow("Zakończ") << u"button"_s << false;
    QTest::newRow("the frame, the editor still open") << u"frame"_s << false;
    QTest::newRow("a reload after an add") << u"add"_s << false;
    QTest::newRow("Zakończ, the write failing") << u"button"_s << true;
}

void TestKinds::pendingRowWrittenBeforeClosingOrReloading()
{
    QFETCH(QString, how);
    QFETCH(bool, fails);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        goTo(dictionary, 3, 1);
        retypeCell(grid, u"Komórka"_s);
        // For the frame case the editor stays open, so the close must first end the edit and then
        // write the row.
        if (how != u"frame"_s)
            inEditor(grid, Qt::Key_Return);
        if (fails)
            m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);

        if (how == u"add"_s) {
            QVERIFY(withEntryDialog<TDodajRodzaj>([&] { QTest::mouseClick(dictionary->ui->Button2, Qt::LeftButton); },
                                                  [&](TDodajRodzaj* dialog) {
                                                      dialog->ui->Edit1->setText(u"Kajak"_s);
                                                      QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                                  }));
            // The add's reload shows 20 rows, the pending "Komórka" having been written before it.
            QCOMPARE(dictionary->ZQuery1->rowCount(), 20);
        } else if (how == u"frame"_s) {
            dictionary->close();
        } else {
            QTest::mouseClick(dictionary->ui->Button1, Qt::LeftButton);
        }

        if (fails) {
            const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(u"database is locked"_s), qPrintable(boxes[0].text));
            // A failed write stops the close. Escape then gives the row up, and withDictionary's
            // "Zakończ" closes the dictionary.
            QVERIFY(dictionary->isVisible());
            QCOMPARE(grid->model()->index(3, 1).data().toString(), u"Komórka"_s);
            m_fixture.db().exec(u"ROLLBACK"_s);
            QTest::keyClick(grid, Qt::Key_Escape); // given up
        }
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 4"_s).toString(),
             fails ? u"Telefon"_s : u"Komórka"_s);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

// Ctrl+Delete on an untouched new row still asks. The real-box rows show a QMessageBox that takes
// the focus away from the grid.
void TestKinds::ctrlDeleteOnAnUntouchedNewRowAsks_data()
{
    QTest::addColumn<bool>("realBox"); // shown and answered with a click, taking the focus as it does
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("OK") << false << QMessageBox::Ok;
    QTest::newRow("Cancel") << false << QMessageBox::Cancel;
    QTest::newRow("the real box, OK") << true << QMessageBox::Ok;
    QTest::newRow("the real box, Cancel") << true << QMessageBox::Cancel;
}

void TestKinds::ctrlDeleteOnAnUntouchedNewRowAsks()
{
    QFETCH(bool, realBox);
    QFETCH(QMessageBox::StandardButton, answer);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        goTo(dictionary, 2, 1);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(list->rowCount(), 20);

        std::unique_ptr<ModalSteps> modal;
        if (realBox) {
            // With recording stopped, a real QMessageBox appears and a ModalSteps answers it with
            // a click on the button wanted.
            MessageBox::stopRecording();
            modal = std::make_unique<ModalSteps>([&](QWidget* widget) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                QVERIFY(box);
                QCOMPARE(box->text(), u"Delete record?"_s);
                // The box has the focus, and the new row is still the one asked about.
                QTRY_VERIFY(box->isAncestorOf(QApplication::focusWidget()));
                QCOMPARE(list->rowState(), Query::RowState::Insert);
                QCOMPARE(list->rowCount(), 20);
                QTest::mouseClick(box->button(answer), Qt::LeftButton);
            });
        } else {
            MessageBox::setNextAnswer(answer);
        }
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        if (realBox) {
            QVERIFY(modal->ran());
            // Recording resumes so that the steps that follow, and the other tests, see recorded
            // boxes again.
            MessageBox::startRecording();
        } else {
            const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, u"Delete record?"_s);
        }

        if (answer == QMessageBox::Ok) {
            // The new row went, and only it: the row that moved into its place is still listed.
            QCOMPARE(list->rowCount(), 19);
            QCOMPARE(list->rowState(), Query::RowState::Browse);
            // Only the new row went: "Motorower", which it had pushed down, is current again at
            // its old place.
            QCOMPARE(list->fieldAsString(u"nazwa"_s), u"Motorower"_s);
        } else {
            QCOMPARE(list->rowCount(), 20);
            QCOMPARE(list->rowState(), Query::RowState::Insert);
            QCOMPARE(list->currentRow(), 2);
            QCOMPARE(grid->currentIndex().row(), 2);
            QCOMPARE(highlightedRows(grid, 1), QList<int>{2});
            QTest::keyClick(grid, Qt::Key_Escape);
        }
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 3"_s).toString(), u"Motorower"_s);
}

// A find or a quick filter moves the cursor without a key, and must write the pending row first,
// as a key would.
void TestKinds::pendingRowWrittenBeforeFindOrFilter_data()
{
    QTest::addColumn<bool>("filter");
    QTest::newRow("find") << false;
    QTest::newRow("quick filter") << true;
}

void TestKinds::pendingRowWrittenBeforeFindOrFilter()
{
    QFETCH(bool, filter);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        goTo(dictionary, 0, 1);
        retypeCell(grid, u"Rowerek"_s);
        inEditor(grid, Qt::Key_Return);
        QCOMPARE(list->rowState(), Query::RowState::Edit);

        // Moving the cursor another way than by a key writes the row first, as a key would.
        if (filter) {
            grid->setQuickFilterShown(true);
            chooseQuickFilter(grid, 1, u"(Nie pusty)"_s);
            QCOMPARE(list->filters().size(), 1);
        } else {
            // A find that succeeds moves the cursor to "Telefon", after the pending row has been
            // written.
            QVERIFY(grid->find({u"Telefon"_s, 1, false, true, FindOptions::FromTop}));
        }
        QCOMPARE(list->rowState(), Query::RowState::Browse);
        QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 1"_s).toString(), u"Rowerek"_s);
        if (!filter) {
            QCOMPARE(list->fieldAsString(u"nazwa"_s), u"Telefon"_s);
            // What is typed now goes to the row the cursor is on.
            QTest::keyClick(grid, 'S');
            typeText(cellEditor(grid), u"martfon"_s);
            inEditor(grid, Qt::Key_Return);
            QTest::keyClick(grid, Qt::Key_Down);
        }
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 1"_s).toString(), u"Rowerek"_s);
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 4"_s).toString(),
             filter ? u"Telefon"_s : u"Smartfon"_s);
    // A filter is never put over a row still being edited.
    Query query(m_fixture.form()->ZConnection1.get());
    query.setSql(u"SELECT * FROM tvr_rodzaj"_s);
    query.setKeptFields({u"id"_s, u"nazwa"_s}, u"id"_s);
    query.setUpdateTable(u"tvr_rodzaj"_s);
    query.open();
    query.setValue(query.keptColumn(u"nazwa"_s), u"x"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.setFilters({{u"nazwa"_s, RowFilter::Match::NotEmpty, {}}}));
    QCOMPARE(query.rowState(), Query::RowState::Edit);
}

// An edit opened and closed with nothing typed is no change. A NULL name is not written back as an
// empty string, and a new row opened and closed empty stays untouched and goes on Up.
void TestKinds::emptyCellOpenedAndClosedStaysNull()
{
    m_fixture.db().exec(u"UPDATE tvr_rodzaj SET nazwa = NULL WHERE id = 5"_s);
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        goTo(dictionary, 4, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        inEditor(grid, Qt::Key_Return);
        QCOMPARE(dictionary->ZQuery1->rowState(), Query::RowState::Browse);
        // Nor does a new row opened and closed empty count as typed.
        goTo(dictionary, 18, 1);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        inEditor(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(dictionary->ZQuery1->rowCount(), 19);
    }));
    QVERIFY(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_rodzaj WHERE id = 5"_s).isNull());
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
}

// The kind is deleted on the fixture's connection while the rename dialog is open. The save then
// reports the row as gone, adds nothing in its place, and keeps the dialog open.
void TestKinds::renameOfAKindGoneMeanwhile()
{
    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        dictionary->ZQuery1->setCurrentRow(3); // id 4
        QVERIFY(withEntryDialog<TZmienRodzaj>([&] { dictionary->ui->MenuItem2->trigger(); },
                                              [&](TZmienRodzaj* dialog) {
                                                  m_fixture.db().exec(u"DELETE FROM tvr_rodzaj WHERE id = 4"_s);
                                                  retype(dialog->ui->Edit1, u"Smartfon"_s);
                                                  QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                                  const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
                                                  QCOMPARE(boxes.size(), 1);
                                                  QVERIFY2(boxes[0].text.contains(u"nie ma już"_s),
                                                           qPrintable(boxes[0].text));
                                                  // Not reported as done: the dialog stays with its text.
                                                  QVERIFY(dialog->isVisible());
                                                  QTest::mouseClick(dialog->ui->Button1, Qt::LeftButton);
                                              }));
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj WHERE nazwa = 'Smartfon'"_s).toInt(), 0);
}

// Twenty rows: four ways to write kind 3, each in five situations. A refused write's message is
// the write's refusal prefix followed by the reason. Grid writes use the row wording and the
// dictionary's own commands use the kind wording. A deleted id given again counts as changed, not
// gone, since a row with that id is there but differs from what was read.
void TestKinds::writeOfAKindChangedMeanwhile_data()
{
    QTest::addColumn<QString>("write");         // grid edit, Ctrl+Delete, Usuń, Zmień
    QTest::addColumn<QVariant>("stored");       // kind 3's name when the dictionary reads it
    QTest::addColumn<QStringList>("meanwhile"); // what another copy runs between the read and the write
    QTest::addColumn<QString>("message");       // empty: the write goes through
    QTest::addColumn<QString>("after");         // kind 3 in the table afterwards; empty: none

    const QVariant motorower = u"Motorower"_s;
    const QStringList renamed{u"UPDATE tvr_rodzaj SET nazwa = 'Motorower 50' WHERE id = 3"_s};
    const QStringList deleted{u"DELETE FROM tvr_rodzaj WHERE id = 3"_s};
    const QStringList givenAgain{deleted[0], u"INSERT INTO tvr_rodzaj (id, nazwa) VALUES (3, 'Skuter')"_s};
    const QString changedRow = u"ten wiersz został w międzyczasie zmieniony."_s;
    const QString goneRow = u"tego wiersza nie ma już w bazie danych."_s;
    const QString changedKind = u"ten rodzaj został w międzyczasie zmieniony."_s;
    const QString goneKind = u"tego rodzaju nie ma już w bazie danych."_s;
    const QString notSaved = u"Nie zapisano zmian: "_s;
    const QString notDeleted = u"Nie usunięto: "_s;

    struct Write
    {
        QString name;
        QString refused;
        QString changed;
        QString gone;
        // Empty for the deletes, since kind 3 is gone from the table after they succeed.
        QString written; // kind 3 after a write that went through
    };
    const Write writes[] = {
        {u"grid edit"_s, notSaved, changedRow, goneRow, u"3=Motocykl"_s},
        {u"Ctrl+Delete"_s, notDeleted, changedRow, goneRow, QString()},
        {u"Usuń"_s, notDeleted, changedKind, goneKind, QString()},
        {u"Zmień"_s, notSaved, changedKind, goneKind, u"3=Motocykl"_s},
    };
    for (const Write& write : writes) {
        // Builds the row name as "write, situation", for example "Usuń, renamed meanwhile".
        const auto row = [&](const char* meanwhile) {
            return (write.name + u", "_s + QLatin1StringView(meanwhile)).toUtf8();
        };
        QTest::addRow("%s", row("unchanged").constData())
            << write.name << motorower << QStringList() << QString() << write.written;
        // A NULL name read and found NULL again must count as unchanged, so the write goes
        // through.
        QTest::addRow("%s", row("a NULL name, unchanged").constData())
            << write.name << QVariant() << QStringList() << QString() << write.written;
        QTest::addRow("%s", row("renamed meanwhile").constData())
            << write.name << motorower << renamed << write.refused + write.changed << u"3=Motorower 50"_s;
        QTest::addRow("%s", row("deleted meanwhile").constData())
            << write.name << motorower << deleted << write.refused + write.gone << QString();
        QTest::addRow("%s", row("deleted and its id given again meanwhile").constData())
            << write.name << motorower << givenAgain << write.refused + write.changed << u"3=Skuter"_s;
    }
}

void TestKinds::writeOfAKindChangedMeanwhile()
{
    QFETCH(QString, write);
    QFETCH(QVariant, stored);
    QFETCH(QStringList, meanwhile);
    QFETCH(QString, message);
    QFETCH(QString, after);

    // A null QVariant sets the name to NULL for the "a NULL name" rows.
    m_fixture.db().exec(u"UPDATE tvr_rodzaj SET nazwa = ? WHERE id = 3"_s, {stored});
    // kinds() lists by id, so entry 2 is kind 3; the prefix check makes sure of this. The entry is
    // replaced by the expected result, or simply removed when kind 3 should be gone.
    QStringList expected = kinds();
    QCOMPARE(expected[2].left(2), u"3="_s);
    expected.removeAt(2);
    if (!after.isEmpty())
        expected.insert(2, after);
    const QString typed = u"Motocykl"_s;
    const bool refused = !message.isEmpty();
    const bool deleting = write == u"Ctrl+Delete"_s || write == u"Usuń"_s;
    // Plays the other copy: its statements run on the fixture's connection after the dictionary
    // has read kind 3 and before it writes.
    const auto otherCopy = [&] {
        for (const QString& sql : meanwhile)
            m_fixture.db().exec(sql);
    };

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        DataGrid* grid = dictionary->ui->RxDBGrid1;
        Query* list = dictionary->ZQuery1;
        goTo(dictionary, 2, 1); // kind 3
        QSignalSpy reloads(list, &Query::rowsReset);
        QList<MessageBox::Shown> boxes;
        if (write == u"grid edit"_s) {
            retypeCell(grid, typed);
            inEditor(grid, Qt::Key_Return);
            otherCopy();
            // Down leaves the edited row, which starts the write that meets the other copy's
            // change.
            QTest::keyClick(grid, Qt::Key_Down);
            boxes = MessageBox::takeShown();
        } else if (write == u"Zmień"_s) {
            QVERIFY(withEntryDialog<TZmienRodzaj>([&] { dictionary->ui->MenuItem2->trigger(); },
                                                  [&](TZmienRodzaj* dialog) {
                                                      retype(dialog->ui->Edit1, typed);
                                                      otherCopy();
                                                      QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
                                                      boxes = MessageBox::takeShown();
                                                      // Refused, it stays open with what was typed.
                                                      QCOMPARE(dialog->isVisible(), refused);
                                                      QCOMPARE(dialog->ui->Edit1->text(), typed);
                                                      if (dialog->isVisible())
                                                          QTest::mouseClick(dialog->ui->Button1, Qt::LeftButton);
                                                  }));
        } else {
            // For the deletes the other copy acts before the question, as the dictionary read the
            // row when it opened.
            otherCopy();
            const bool inGrid = write == u"Ctrl+Delete"_s;
            MessageBox::setNextAnswer(inGrid ? QMessageBox::Ok : QMessageBox::Yes);
            if (inGrid)
                QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            else
                dictionary->ui->MenuItem3->trigger();
            boxes = MessageBox::takeShown();
            QVERIFY(!boxes.isEmpty());
            // The first box is always the delete question; only an error can follow it.
            QCOMPARE(boxes.takeFirst().icon, MessageBox::Question);
        }

        if (!refused) {
            QCOMPARE(boxes.size(), 0);
            QCOMPARE(list->rowCount(), deleting ? 18 : 19);
            return;
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].icon, MessageBox::Critical);
        // Nothing reloaded: the row stays where it was, as typed, or as read.
        QCOMPARE(reloads.size(), 0);
        QCOMPARE(list->rowCount(), 19);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(grid->currentIndex().row(), 2);
        if (write == u"grid edit"_s) {
            QCOMPARE(list->rowState(), Query::RowState::Edit);
            QCOMPARE(grid->model()->index(2, 1).data().toString(), typed);
            QTest::keyClick(grid, Qt::Key_Escape); // given up
        }
        QCOMPARE(list->rowState(), Query::RowState::Browse);
        QCOMPARE(list->field(u"nazwa"_s).isNull(), stored.isNull());
        QCOMPARE(list->fieldAsString(u"nazwa"_s), stored.toString());
    }));
    // The table matches the expected snapshot: written, deleted, or holding the other copy's
    // change.
    QCOMPARE(kinds(), expected);
}

// A delete refused by a lock leaves the row in place, and the same delete goes through once the
// lock is gone.
void TestKinds::deleteUnderALockKeepsTheRow_data()
{
    QTest::addColumn<bool>("inGrid"); // Ctrl+Delete, or the dictionary's Usuń
    QTest::newRow("Ctrl+Delete") << true;
    QTest::newRow("Usuń") << false;
}

void TestKinds::deleteUnderALockKeepsTheRow()
{
    QFETCH(bool, inGrid);

    QVERIFY(withDictionary([&](TEditRodzaje* dictionary) {
        Query* list = dictionary->ZQuery1;
        goTo(dictionary, 2, 1); // kind 3
        QSignalSpy reloads(list, &Query::rowsReset);
        const auto deleteKind = [&] {
            MessageBox::setNextAnswer(inGrid ? QMessageBox::Ok : QMessageBox::Yes);
            if (inGrid)
                QTest::keyClick(dictionary->ui->RxDBGrid1, Qt::Key_Delete, Qt::ControlModifier);
            else
                dictionary->ui->MenuItem3->trigger();
        };
        // EXCLUSIVE also keeps other connections from reading, and the ROLLBACK releases it before
        // the boxes are checked.
        m_fixture.db().exec(u"BEGIN EXCLUSIVE"_s);
        deleteKind();
        m_fixture.db().exec(u"ROLLBACK"_s);
        QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        // Two boxes: the question, answered in advance, then the error from the locked delete.
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].text.contains(u"database is locked"_s), qPrintable(boxes[1].text));
        QCOMPARE(reloads.size(), 0);
        QCOMPARE(list->rowCount(), 19);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(list->fieldAsString(u"nazwa"_s), u"Motorower"_s);

        // Once the other copy lets go, the same delete goes through.
        deleteKind();
        // Only the question this time, since the delete succeeded.
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(list->rowCount(), 18);
    }));
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 18);
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_rodzaj WHERE id = 3"_s).toInt(), 0);
}

ZELT_TEST_MAIN(TestKinds)
#include "test_kinds.moc"
