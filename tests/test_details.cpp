// The detail panel: the fill from the current row, edit mode, save and discard.

#include "support/testsupport.h"

#include "platform/datagrid.h"
#include "platform/imagebox.h"
#include "platform/memo.h"
#include "platform/query.h"
#include "platform/switch.h"
#include "register/main.h"
#include "ui_main.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The twelve text columns, in the same order in which shownTexts reads the panel (Memo1, Memo2,
// then Edit2 to Edit11), so the two lists compare index by index; index 0 is the name and index 6
// the serial number shown in Edit6.
const QStringList textColumns = {u"nazwa"_s,       u"opis"_s,   u"marka"_s,  u"model"_s, u"rozmiar"_s, u"kolor"_s,
                                 u"numer_ident"_s, u"imei_1"_s, u"imei_2"_s, u"mac_1"_s, u"mac_2"_s,   u"mac_3"_s};

// What is done in the kind box before saving: nothing, an entry of the drop-down picked by its text, or a
// text typed over the box's own.
enum class KindEdit { None, Pick, Type };

} // namespace

// These declarations let the data functions carry KindEdit and std::optional<int> through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(KindEdit)
Q_DECLARE_METATYPE(std::optional<int>)

class TestDetails : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fill_data();
    void fill();
    void kindPromptStaysWhileNothingIsChosen();
    void switchSetsReadOnlyState();
    void saveChecks_data();
    void saveChecks();
    void saveStoresExactTexts();
    void saveKind_data();
    void saveKind();
    void savedRowFoundAgainOrNot_data();
    void savedRowFoundAgainOrNot();
    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();
    void fillErrorEndsTheFillAlone();
    void fillErrorAtStartUp();
    void discard();
    void discardOnEmptyList();
    void lockedFillShowsNoMixOfTwoItems();
    void kindIdsBeyond32Bits();
    void oneLineFieldsShowTheStart();
    void saveNeverUndoesAnotherCopysChange_data();
    void saveNeverUndoesAnotherCopysChange();
    void longTextsShownWholeAndSavedBack_data();
    void longTextsShownWholeAndSavedBack();
    void pastedLongTextSavedExactly();

private:
    // Returns the panel's twelve texts in textColumns order.
    QStringList shownTexts() const;
    // Returns the row's twelve stored texts in textColumns order, with NULL spelled out so that it
    // differs from an empty text.
    QStringList storedTexts(qint64 id);
    // Turns edit mode on by a real click on the switch; it has to be called again after any
    // restart of the window.
    void startEditing();

    // Owns the database and the window for one test: init starts it and cleanup finishes it, so
    // every test begins from the same four items.
    RegisterFixture m_fixture;
    // Points into the form held by the fixture; every test that restarts the window must fetch it
    // again, or it points at the old form.
    Ui::TForm1* ui = nullptr;
};

void TestDetails::init()
{
    // The rows are inserted after the fixture starts and before the window opens, so the opening
    // fill already sees them.
    m_fixture.start();
    // 1: every field, kind "Rower"; 2: no kind, opis NULL; 3: a kind that no longer exists; 4: "Rower elektryczny".
    m_fixture.db().exec(u"INSERT INTO tvr_data (nazwa, opis, marka, model, rozmiar, kolor, numer_ident, imei_1, "
                        "imei_2, mac_1, mac_2, mac_3, rodzaj_id) VALUES (?, ?, 'Kross', 'Level', 'L', 'czarny', "
                        "'SN-1', '111', '222', 'aa:bb', 'cc:dd', 'ee:ff', 1)"_s,
                        {u"Rower\r\ngórski"_s, u"12\u00A0kg, rama\nalu"_s});
    // The tests rely on the list showing these items in the order they are inserted: row 0 is item
    // 1, row 1 item 2, row 3 item 4.
    m_fixture.db().exec(u"INSERT INTO tvr_data (nazwa, numer_ident, opis) VALUES ('Telefon', 'IMEI-9', NULL)"_s);
    m_fixture.db().exec(u"INSERT INTO tvr_data (nazwa, numer_ident, rodzaj_id) VALUES ('Stary laptop', '-', 999)"_s);
    m_fixture.db().exec(u"INSERT INTO tvr_data (nazwa, numer_ident, rodzaj_id) VALUES ('Rower miejski', 'RM-4', 2)"_s);
    // The start-up result is checked before ui is taken from the form, so a failed start stops
    // here rather than on a null form.
    QVERIFY(!m_fixture.startWindow()->startupFailed());
    ui = m_fixture.form()->ui.get();
}

void TestDetails::cleanup()
{
    // Finishing the fixture after each test keeps one test's edits, locks and renamed tables out
    // of the next.
    m_fixture.finish();
}

namespace {

// A text of the given length made of the word, repeated, each copy followed by the separator.
QString repeated(const QString& word, const QString& separator, qsizetype length)
{
    // Example: repeated("ab", "-", 5) appends "ab-" twice, giving "ab-ab-", and the truncation
    // leaves "ab-ab". The reserve covers the one word and separator by which the loop can
    // overshoot.
    QString text;
    text.reserve(length + word.size() + separator.size());
    while (text.size() < length)
        text += word + separator;
    text.truncate(length);
    return text;
}

} // namespace

QStringList TestDetails::shownTexts() const
{
    QStringList texts;
    // The memos come first and then the line edits, which gives the textColumns order.
    for (const Memo* memo : {ui->Memo1, ui->Memo2})
        texts.append(memo->text());
    for (QLineEdit* edit : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9,
                            ui->Edit10, ui->Edit11})
        texts.append(edit->text());
    return texts;
}

QStringList TestDetails::storedTexts(qint64 id)
{
    QStringList texts;
    for (const QString& column : textColumns) {
        // Only the column name is joined into the query, and it always comes from textColumns; the
        // id is bound.
        const QVariant value = m_fixture.db().scalar(u"SELECT "_s + column + u" FROM tvr_data WHERE id = ?"_s, {id});
        // "<NULL>" marks a database NULL, so a column emptied to '' and a NULL column compare as
        // different.
        texts.append(value.isNull() ? u"<NULL>"_s : value.toString());
    }
    return texts;
}

void TestDetails::startEditing()
{
    // The window is shown before the click, and the test stops unless the switch ends up checked.
    QVERIFY(m_fixture.showWindow());
    QTest::mouseClick(ui->ECSwitch1, Qt::LeftButton);
    QVERIFY(ui->ECSwitch1->isChecked());
}

void TestDetails::fill_data()
{
    // Holds the list row to make current, or nothing to keep the row chosen at opening.
    QTest::addColumn<std::optional<int>>("moveTo"); // the row made current; none: the one the opening chose
    QTest::addColumn<bool>("searchWithoutHits");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("kindText");

    // Twelve null texts: the panel of an item without text fields, or with no item at all.
    const QStringList empty(12, QString());
    const std::optional<int> stay;
    // Item 1 as the opening fill shows it: the stored "\r\n" becomes "\n", and the no-break space
    // is kept.
    QTest::newRow("on opening") << stay << false
                                << QStringList{u"Rower\ngórski"_s,
                                               u"12\u00A0kg, rama\nalu"_s,
                                               u"Kross"_s,
                                               u"Level"_s,
                                               u"L"_s,
                                               u"czarny"_s,
                                               u"SN-1"_s,
                                               u"111"_s,
                                               u"222"_s,
                                               u"aa:bb"_s,
                                               u"cc:dd"_s,
                                               u"ee:ff"_s}
                                << u"Rower"_s;
    QStringList telefon = empty;
    telefon[0] = u"Telefon"_s;
    telefon[6] = u"IMEI-9"_s;
    QTest::newRow("moving to an item without kind") << std::optional(1) << false << telefon << QString();
    QStringList laptop = empty;
    laptop[0] = u"Stary laptop"_s;
    laptop[6] = u"-"_s;
    // Row 2 is item 3, whose kind id matches no entry. The box shows nothing rather than keeping
    // the previous kind.
    QTest::newRow("moving to an unknown kind") << std::optional(2) << false << laptop << QString();
    QStringList miejski = empty;
    miejski[0] = u"Rower miejski"_s;
    miejski[6] = u"RM-4"_s;
    // Row 3 is item 4, with kind 2. Moving there replaces the opening kind in the box.
    QTest::newRow("moving to another kind") << std::optional(3) << false << miejski << u"Rower elektryczny"_s;
    // A search that matches nothing leaves no current row, and the panel is blanked.
    QTest::newRow("search without hits") << stay << true << empty << QString();
}

void TestDetails::fill()
{
    QFETCH(std::optional<int>, moveTo);
    QFETCH(bool, searchWithoutHits);
    QFETCH(QStringList, texts);
    QFETCH(QString, kindText);

    // Making a row current is what starts the fill of the panel.
    if (moveTo)
        m_fixture.form()->ZQuery1->setCurrentRow(*moveTo);
    // Typing into the search field filters the list. In this case the list becomes empty.
    if (searchWithoutHits)
        ui->Edit1->setText(u"zzz"_s);

    QCOMPARE(shownTexts(), texts);
    QCOMPARE(ui->ComboBox1->currentText(), kindText);
    // An entry is chosen (index >= 0) exactly when a kind text is expected. An empty text with
    // index -1 means no entry.
    QCOMPARE(ui->ComboBox1->currentIndex() >= 0, !kindText.isEmpty());
}

void TestDetails::kindPromptStaysWhileNothingIsChosen()
{
    // A first item without a kind keeps the box's prompt.
    m_fixture.closeWindow();
    // The window is closed before the change so that the opening fill reads it. A kind id of 0
    // counts as no kind, the same 0 that saveKind expects for an item saved without a kind.
    m_fixture.db().exec(u"UPDATE tvr_data SET rodzaj_id = 0 WHERE id = 1"_s);
    m_fixture.startWindow();
    ui = m_fixture.form()->ui.get();
    // The prompt is the box's text while no entry is chosen, so currentText returns it with index
    // -1.
    QCOMPARE(ui->ComboBox1->currentText(), u"Wybierz rodzaj"_s);
    QCOMPARE(ui->ComboBox1->currentIndex(), -1);

    // Text typed into the box stays while the items moved to have no kind either.
    startEditing();
    // Moves to rows 1 and 2, items without a kind, do not clear the typed text.
    retype(ui->ComboBox1, u"Własny"_s);
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    QCOMPARE(ui->ComboBox1->currentText(), u"Własny"_s);
    m_fixture.form()->ZQuery1->setCurrentRow(2);
    QCOMPARE(ui->ComboBox1->currentText(), u"Własny"_s);

    // Typed over a chosen entry, the box counts as without one: moving to a kindless item keeps the text.
    m_fixture.form()->ZQuery1->setCurrentRow(3);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
    // The text is typed over the chosen entry.
    retype(ui->ComboBox1, u"Rower elektryczny X"_s);
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny X"_s);
    // Choosing the same entry again shows its text.
    m_fixture.form()->ZQuery1->setCurrentRow(3);
    // Moving back to an item whose kind is an entry replaces the typed text.
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
}

void TestDetails::switchSetsReadOnlyState()
{
    const QList<QWidget*> fields = {ui->Memo1, ui->Memo2, ui->Edit2, ui->Edit3, ui->Edit4,  ui->Edit5,
                                    ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11};
    // The panel's fields are all plain-text memos or line edits, and the lambda reads the
    // read-only flag of whichever kind the field is.
    const auto readOnly = [](QWidget* field) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
            return memo->isReadOnly();
        return qobject_cast<QLineEdit*>(field)->isReadOnly();
    };
    const QStringList texts = shownTexts();

    // Off, on, off: the starting state is checked first, and the switch is clicked only when it
    // differs from the wanted state, so both directions are covered.
    for (const bool editing : {false, true, false}) {
        if (editing != ui->ECSwitch1->isChecked()) {
            QVERIFY(m_fixture.showWindow());
            QTest::mouseClick(ui->ECSwitch1, Qt::LeftButton);
        }
        QCOMPARE(ui->ECSwitch1->isChecked(), editing);
        for (QWidget* field : fields)
            QVERIFY2(readOnly(field) == !editing, qPrintable(field->objectName()));
        // The kind box follows the same switch through its line edit.
        QCOMPARE(ui->ComboBox1->lineEdit()->isReadOnly(), !editing);
        // Save (Button2) and discard (Button3) are enabled only in edit mode.
        QCOMPARE(ui->Button2->isEnabled(), editing);
        QCOMPARE(ui->Button3->isEnabled(), editing);
        // The rest of the window stays usable, and no text is touched.
        QVERIFY(ui->RxDBGrid1->isEnabled() && ui->Edit1->isEnabled() && ui->Button1->isEnabled());
        QCOMPARE(shownTexts(), texts);
    }
}

void TestDetails::saveChecks_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // The two validation texts. In each case the focus moves to the field that must be filled.
    const QString noName = u"Wpisz nazwę przedmiotu."_s;
    const QString noSerial = u"Wpisz numer seryjny przedmiotu\nlub \"-\" jeśli brak."_s;
    QTest::newRow("empty name") << false << QString() << u"X"_s << noName << u"Memo1"_s;
    QTest::newRow("name of blanks and line breaks") << false << u" \n \t"_s << u"X"_s << noName << u"Memo1"_s;
    QTest::newRow("both empty: the name first") << false << QString() << QString() << noName << u"Memo1"_s;
    QTest::newRow("empty serial") << false << u"Rower"_s << QString() << noSerial << u"Edit6"_s;
    QTest::newRow("serial of blanks") << false << u"Rower"_s << u"  \t "_s << noSerial << u"Edit6"_s;
    // The field checks run before the check for a current row: with an empty list and no name, the
    // name message comes up.
    QTest::newRow("empty list: the checks first") << true << QString() << u"X"_s << noName << u"Memo1"_s;
    // The focus stays on the button clicked.
    QTest::newRow("empty list, valid input")
        << true << u"Rower"_s << u"X"_s << u"Brak zaznaczonego rekordu."_s << u"Button2"_s;
}

void TestDetails::saveChecks()
{
    QFETCH(bool, emptyList);
    QFETCH(QString, name);
    QFETCH(QString, serial);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    // The search for "zzz" empties the list before editing starts.
    if (emptyList)
        ui->Edit1->setText(u"zzz"_s);
    startEditing();
    retype(ui->Memo1, name);
    retype(ui->Edit6, serial);
    // This snapshot proves that the refused save writes nothing.
    const QStringList before = storedTexts(1);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, message);
    // Only the no-record message is shown without an icon, and only the warnings are checked for
    // their title.
    const bool warning = message != u"Brak zaznaczonego rekordu."_s;
    QCOMPARE(shown[0].icon, warning ? MessageBox::Warning : MessageBox::NoIcon);
    if (warning)
        QCOMPARE(shown[0].title, u"Błąd"_s);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The focus lands on the field to correct, or stays on Button2 for the no-record case.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(ui->ECSwitch1->isChecked());
    QVERIFY(!ui->Memo1->isReadOnly());
    QCOMPARE(storedTexts(1), before);
}

void TestDetails::saveStoresExactTexts()
{
    startEditing();
    const QStringList typed = {u"  Rower\ngórski  "_s,
                               QString(),
                               u" Kross"_s,
                               u"Level 2"_s,
                               QString(),
                               u"\u00A0czarny"_s,
                               u"-"_s,
                               u"imei jeden"_s,
                               QString(),
                               u"aa"_s,
                               QString(),
                               u"'); DROP TABLE tvr_data; --"_s};
    const QList<QWidget*> fields = {ui->Memo1, ui->Memo2, ui->Edit2, ui->Edit3, ui->Edit4,  ui->Edit5,
                                    ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11};
    // Each field is retyped in textColumns order, so typed[i] belongs to column i.
    for (int i = 0; i < fields.size(); ++i)
        retype(fields[i], typed[i]);
    QCOMPARE(shownTexts(), typed);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    QVERIFY(MessageBox::takeShown().isEmpty());
    // Every text as typed: blanks kept, line breaks as line feeds, empty fields as '' rather than NULL.
    QStringList stored = typed;
    // Empty fields are expected as '' rather than NULL; otherwise storedTexts would report
    // "<NULL>".
    for (QString& text : stored)
        text = text.isNull() ? u""_s : text;
    QCOMPARE(storedTexts(1), stored);
    // The kind box was left alone, so item 1 keeps kind 1.
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = 1"_s).toInt(), 1);
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), 4);
    // Edit mode is off and the panel shows the saved row.
    QVERIFY(!ui->ECSwitch1->isChecked());
    QVERIFY(ui->Memo1->isReadOnly());
    QVERIFY(!ui->Button2->isEnabled());
    // After the save the list is read again and item 1 is current again.
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), 1);
    QCOMPARE(shownTexts(), stored);
}

void TestDetails::saveKind_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<KindEdit>("edit");
    QTest::addColumn<QString>("text"); // picked or typed
    QTest::addColumn<int>("kind");

    // Columns: the list row (not the id), what is done to the box, the text, and the expected
    // rodzaj_id. A text typed into the box never stores a kind, even when it matches an entry's
    // name, and the stored value is then 0.
    QTest::newRow("kind left alone") << 0 << KindEdit::None << QString() << 1;
    // Item 3's unknown kind 999 is shown as nothing, but a save that leaves the box alone keeps
    // 999.
    QTest::newRow("unknown kind left alone keeps it") << 2 << KindEdit::None << QString() << 999;
    QTest::newRow("entry picked") << 0 << KindEdit::Pick << u"Telefon"_s << 4;
    QTest::newRow("entry picked on an item without kind") << 1 << KindEdit::Pick << u"Rower"_s << 1;
    QTest::newRow("a kind's name only typed") << 1 << KindEdit::Type << u"Telefon"_s << 0;
    QTest::newRow("the chosen entry's own name typed again") << 0 << KindEdit::Type << u"Rower"_s << 0;
    QTest::newRow("box cleared") << 0 << KindEdit::Type << QString() << 0;
    QTest::newRow("no kind left alone") << 1 << KindEdit::None << QString() << 0;
}

void TestDetails::saveKind()
{
    QFETCH(int, row);
    QFETCH(KindEdit, edit);
    QFETCH(QString, text);
    QFETCH(int, kind);

    // The expected 4 in the "entry picked" row depends on the fixture giving 'Telefon' this id.
    QCOMPARE(m_fixture.db().scalar(u"SELECT id FROM tvr_rodzaj WHERE nazwa = 'Telefon'"_s).toInt(), 4);
    m_fixture.form()->ZQuery1->setCurrentRow(row);
    // The id is read from the current row before editing, because the save reloads the list.
    const qint64 id = m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s);
    startEditing();
    if (edit == KindEdit::Pick) {
        // The box gets the focus before the entry is picked.
        ui->ComboBox1->setFocus();
        pickComboEntry(ui->ComboBox1, text);
    } else if (edit == KindEdit::Type) {
        retype(ui->ComboBox1, text);
    }
    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = ?"_s, {id}).toInt(), kind);
}

void TestDetails::savedRowFoundAgainOrNot_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("found");

    QTest::newRow("still matching the search") << u"Rower miejski 2"_s << true;
    QTest::newRow("no longer matching") << u"Miejski"_s << false;
}

void TestDetails::savedRowFoundAgainOrNot()
{
    QFETCH(QString, newName);
    QFETCH(bool, found);

    // The search "rower" leaves two items, 1 and 4.
    ui->Edit1->setText(u"rower"_s);
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 2);
    // Row 1 of the filtered list is item 4.
    m_fixture.form()->ZQuery1->setCurrentRow(1); // item 4
    startEditing();
    retype(ui->Memo1, newName);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), newName);
    // The search stays in force.
    QCOMPARE(ui->Edit1->text(), u"rower"_s);
    // If the new name still matches, item 4 stays current at row 1 and the grid gets the focus. If
    // it does not, the list shrinks to item 1, which becomes current at row 0 and fills the panel.
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), found ? 2 : 1);
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), found ? 4 : 1);
    QCOMPARE(ui->RxDBGrid1->currentIndex().row(), found ? 1 : 0);
    QCOMPARE(ui->RxDBGrid1->hasFocus(), found);
    QCOMPARE(shownTexts().first(), found ? newName : u"Rower\ngórski"_s);
}

void TestDetails::failedSaveLosesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");

    // The test's own connection opens a write transaction, so the window's save fails with
    // SQLite's lock error.
    QTest::newRow("database locked by another writer") << u"BEGIN IMMEDIATE"_s << u"database is locked"_s;
    // With the row deleted, the save reports that the item no longer exists. The message is
    // matched by a fragment.
    QTest::newRow("item deleted meanwhile") << u"DELETE FROM tvr_data WHERE id = 4"_s << u"nie ma już"_s;
}

void TestDetails::failedSaveLosesNothing()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);

    m_fixture.form()->ZQuery1->setCurrentRow(3); // item 4
    startEditing();
    retype(ui->Memo1, u"Nowa nazwa"_s);
    retype(ui->Edit2, u"Nowa marka"_s);
    const QStringList typed = shownTexts();
    // The cause runs after the typing, so the typed snapshot reflects only the user's edits.
    m_fixture.db().exec(cause);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MessageBox::Critical);
    QVERIFY2(shown[0].text.contains(message), qPrintable(shown[0].text));
    // Still editing, with the typed texts, on the same list and row.
    QVERIFY(ui->ECSwitch1->isChecked());
    QVERIFY(!ui->Memo1->isReadOnly());
    QVERIFY(ui->Button2->isEnabled());
    QCOMPARE(shownTexts(), typed);
    QVERIFY(m_fixture.form()->ZQuery1->isOpen());
    // The list was not reloaded: it still holds 4 rows, with row 3 current.
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 4);
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), 3);

    // Only the lock case can be retried. The rollback frees the database, the row is still
    // unchanged, and the texts kept in the panel are saved by a second click.
    if (cause.startsWith(u"BEGIN"_s)) {
        m_fixture.db().exec(u"ROLLBACK"_s);
        QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), u"Rower miejski"_s);
        // Once the lock is gone, the same click saves.
        QTest::mouseClick(ui->Button2, Qt::LeftButton);
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), u"Nowa nazwa"_s);
        QVERIFY(!ui->ECSwitch1->isChecked());
    }
}

void TestDetails::fillErrorEndsTheFillAlone()
{
    m_fixture.form()->ZQuery1->setCurrentRow(3); // item 4
    startEditing();
    retype(ui->Edit3, u"Nowy model"_s);
    // Every fill of an item with a kind now fails at its kind lookup.
    m_fixture.db().exec(u"ALTER TABLE tvr_rodzaj RENAME TO tvr_rodzaj_old"_s);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    // The fill on reopening and the fill on finding the row each report their error ...
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    // The save writes first, then reopens the list and fills for the found row. Each of those two
    // fills reports the missing table once.
    QCOMPARE(shown.size(), 2);
    for (const MessageBox::Shown& box : shown)
        QVERIFY2(box.text.contains(u"no such table: tvr_rodzaj"_s), qPrintable(box.text));
    // ... and the save still ends as a save does.
    QCOMPARE(m_fixture.db().scalar(u"SELECT model FROM tvr_data WHERE id = 4"_s).toString(), u"Nowy model"_s);
    // Despite both errors, item 4 is current, the grid has the focus and edit mode is off.
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), 4);
    QVERIFY(ui->RxDBGrid1->hasFocus());
    QVERIFY(!ui->ECSwitch1->isChecked());
}

void TestDetails::fillErrorAtStartUp()
{
    // The first item's description cannot be read, while the list itself can.
    m_fixture.closeWindow();
    // The table is renamed and a view takes its name, so the window reads every column through the
    // view.
    m_fixture.db().exec(u"ALTER TABLE tvr_data RENAME TO tvr_data_rows"_s);
    // abs of the smallest 64-bit integer makes SQLite raise an integer overflow error, but only
    // when the opis of row 1 is read. Every other row and column reads as stored, so listing the
    // items works while the opening fill fails.
    m_fixture.db().exec(u"CREATE VIEW tvr_data AS SELECT id, nazwa, CASE WHEN id = 1 THEN abs(-9223372036854775808) "
                        "ELSE opis END AS opis, marka, model, rozmiar, kolor, numer_ident, imei_1, imei_2, mac_1, "
                        "mac_2, mac_3, rodzaj_id, is_active FROM tvr_data_rows"_s);
    m_fixture.startWindow();
    ui = m_fixture.form()->ui.get();

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    // The single error comes from the opening fill. Start-up does not stop on it.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"integer overflow"_s), qPrintable(shown[0].text));
    // The rest of the start-up ran: the list is open and the panel read-only.
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 4);
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2})
        QVERIFY(memo->isReadOnly());
    // A sample of the line edits, including the kind box's, is read-only as after any start-up.
    for (QLineEdit* edit : {ui->Edit2, ui->Edit6, ui->Edit11, ui->ComboBox1->lineEdit()})
        QVERIFY(edit->isReadOnly());
    QVERIFY(!ui->Button2->isEnabled());
    // Another row fills as usual.
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    QCOMPARE(shownTexts().first(), u"Telefon"_s);
}

void TestDetails::discard()
{
    // Row 3 is item 4. Its texts are taken before editing, to compare after the discard.
    m_fixture.form()->ZQuery1->setCurrentRow(3); // item 4, "Rower elektryczny"
    const QStringList stored = shownTexts();
    startEditing();
    retype(ui->Memo1, u"Zmieniona"_s);
    // Edit9 holds mac_1.
    retype(ui->Edit9, u"zz"_s);
    retype(ui->ComboBox1, u"Inny"_s);

    // The discard reads the item again, leaves edit mode, moves the focus to the grid and writes
    // nothing.
    QTest::mouseClick(ui->Button3, Qt::LeftButton);

    QCOMPARE(shownTexts(), stored);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
    QVERIFY(!ui->ECSwitch1->isChecked());
    QVERIFY(ui->Memo1->isReadOnly());
    QVERIFY(!ui->Button3->isEnabled());
    QVERIFY(ui->RxDBGrid1->hasFocus());
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), u"Rower miejski"_s);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

void TestDetails::discardOnEmptyList()
{
    // With the list empty, the discard blanks the panel and inserts no new item.
    ui->Edit1->setText(u"zzz"_s);
    startEditing();
    retype(ui->Memo1, u"Coś"_s);
    retype(ui->Edit6, u"123"_s);

    QTest::mouseClick(ui->Button3, Qt::LeftButton);

    QCOMPARE(shownTexts(), QStringList(12, QString()));
    QVERIFY(!ui->ECSwitch1->isChecked());
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), 4);
}

void TestDetails::lockedFillShowsNoMixOfTwoItems()
{
    startEditing();
    const QStringList first = storedTexts(1);
    // Another program holds the database while the user moves to item 4.
    m_fixture.db().exec(u"BEGIN EXCLUSIVE"_s);
    m_fixture.form()->ZQuery1->setCurrentRow(3);
    m_fixture.db().exec(u"ROLLBACK"_s);
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"database is locked"_s), qPrintable(shown[0].text));
    // Nothing of item 4, held in memory, beside nothing of item 1, shown before.
    QCOMPARE(shownTexts(), QStringList(12, QString()));
    QCOMPARE(ui->ComboBox1->currentIndex(), -1);
    // Every image box except Image1 falls back to the same hint.
    for (const ImageBox* box : m_fixture.form()->findChildren<ImageBox*>()) {
        if (box->objectName() != u"Image1"_s)
            QCOMPARE(box->hint(), u"nofo.png"_s);
    }

    // Whatever is typed now is saved onto no row.
    retype(ui->Memo1, u"Wpisana nazwa"_s);
    retype(ui->Edit6, u"SN-X"_s);
    // The save is refused with the no-record message, so after a failed fill the panel is tied to
    // no row. Neither item 1 nor item 4 receives the typed texts.
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    const QList<MessageBox::Shown> refused = MessageBox::takeShown();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0].text, u"Brak zaznaczonego rekordu."_s);
    QVERIFY(ui->ECSwitch1->isChecked());
    QCOMPARE(storedTexts(1), first);
    QCOMPARE(storedTexts(4)[0], u"Rower miejski"_s);
    QCOMPARE(storedTexts(4)[6], u"RM-4"_s);

    // The lock gone, the discard reads the item again, and a save then writes onto it.
    QTest::mouseClick(ui->Button3, Qt::LeftButton);
    QCOMPARE(shownTexts()[0], u"Rower miejski"_s);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
    startEditing();
    retype(ui->Edit2, u"Kands"_s);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_fixture.db().scalar(u"SELECT marka FROM tvr_data WHERE id = 4"_s).toString(), u"Kands"_s);
    // The save after the refill keeps item 4's kind 2.
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = 4"_s).toLongLong(), 2);
    QCOMPARE(storedTexts(1), first);
}

void TestDetails::kindIdsBeyond32Bits()
{
    // Cut to 32 bits, 4294967297 reads as 1, "Rower".
    m_fixture.closeWindow();
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1, the id of another kind. Showing 'Kosiarka'
    // proves the id is read whole.
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (id, nazwa) VALUES (4294967297, 'Kosiarka')"_s);
    m_fixture.db().exec(u"UPDATE tvr_data SET rodzaj_id = 4294967297 WHERE id = 1"_s);
    m_fixture.startWindow();
    ui = m_fixture.form()->ui.get();
    QCOMPARE(ui->ComboBox1->currentText(), u"Kosiarka"_s);

    // Saved untouched, the item keeps its kind; picked for another item, the kind is stored whole.
    startEditing();
    retype(ui->Edit2, u"Husqvarna"_s);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    // The save that leaves the box alone writes the full 64-bit id back.
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = 1"_s).toLongLong(), 4294967297);

    m_fixture.form()->ZQuery1->setCurrentRow(1); // item 2
    // The earlier save turned edit mode off, and the window is still shown, so one click turns it
    // back on.
    QTest::mouseClick(ui->ECSwitch1, Qt::LeftButton);
    pickComboEntry(ui->ComboBox1, u"Kosiarka"_s);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = 2"_s).toLongLong(), 4294967297);
    // After the reload the box shows the picked kind for item 2.
    QCOMPARE(ui->ComboBox1->currentText(), u"Kosiarka"_s);
}

void TestDetails::oneLineFieldsShowTheStart()
{
    // Twelve hex groups, wider than the field.
    m_fixture.db().exec(u"UPDATE tvr_data SET mac_1 = 'AB:37:5B:EB:2B:73:AB:37:5B:EB:2B:73' WHERE id = 4"_s);
    QVERIFY(m_fixture.showWindow());
    m_fixture.form()->ZQuery1->setCurrentRow(3);
    QCOMPARE(ui->Edit9->text(), u"AB:37:5B:EB:2B:73:AB:37:5B:EB:2B:73"_s);
    // The field is narrower than its value: the cursor at the start keeps the start in sight.
    QVERIFY(ui->Edit9->fontMetrics().horizontalAdvance(ui->Edit9->text()) > ui->Edit9->width());
    QCOMPARE(ui->Edit9->cursorPosition(), 0);
    // The cursor rectangle lies inside the field and in its first quarter, so the view is scrolled
    // to the start of the text.
    const QRect cursor = ui->Edit9->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY(ui->Edit9->rect().contains(cursor.center()));
    QVERIFY(cursor.left() < ui->Edit9->width() / 4);
}

void TestDetails::saveNeverUndoesAnotherCopysChange_data()
{
    QTest::addColumn<QString>("otherCopy");
    QTest::addColumn<bool>("saved");

    // Columns: the statement another copy runs, and whether this copy's save goes through.
    // Changing a shown column or the kind of the same item refuses the save. Rewriting the same
    // values, changing a column the panel does not show, or changing another item lets it through.
    QTest::newRow("the brand changed") << u"UPDATE tvr_data SET marka = 'Giant' WHERE id = 4"_s << false;
    QTest::newRow("the description emptied to NULL") << u"UPDATE tvr_data SET opis = NULL WHERE id = 1"_s << false;
    QTest::newRow("the kind changed") << u"UPDATE tvr_data SET rodzaj_id = 5 WHERE id = 4"_s << false;
    QTest::newRow("the same values written again") << u"UPDATE tvr_data SET marka = marka WHERE id = 4"_s << true;
    QTest::newRow("a column the panel does not show") << u"UPDATE tvr_data SET wartosc = 10 WHERE id = 4"_s << true;
    QTest::newRow("another item changed") << u"UPDATE tvr_data SET marka = 'Giant' WHERE id = 2"_s << true;
}

void TestDetails::saveNeverUndoesAnotherCopysChange()
{
    QFETCH(QString, otherCopy);
    QFETCH(bool, saved);

    // Both copies show the item; the other one saves first.
    const qint64 id = otherCopy.endsWith(u"id = 1"_s) ? 1 : 4;
    m_fixture.form()->ZQuery1->locate(u"id"_s, id);
    startEditing();
    retype(ui->Memo1, u"Nazwa z tej kopii"_s);
    const QStringList typed = shownTexts();
    // The other copy writes between this panel's fill and its save.
    m_fixture.db().exec(otherCopy);
    // The other copy's values are kept to prove the refused save leaves them alone.
    const QStringList theirs = storedTexts(id);
    const qint64 theirKind = m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = ?"_s, {id}).toLongLong();

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    if (saved) {
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(storedTexts(id)[0], u"Nazwa z tej kopii"_s);
        QVERIFY(!ui->ECSwitch1->isChecked());
        return;
    }
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, u"Nie zapisano zmian: ten przedmiot został w międzyczasie zmieniony."_s);
    // Nothing written; still editing, with the typed texts.
    QCOMPARE(storedTexts(id), theirs);
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = ?"_s, {id}).toLongLong(), theirKind);
    QVERIFY(ui->ECSwitch1->isChecked());
    QCOMPARE(shownTexts(), typed);

    // Discarding shows the other copy's values; the change made again is then saved beside them.
    QTest::mouseClick(ui->Button3, Qt::LeftButton);
    // The form in which the panel shows the other copy's values: NULL as an empty field, "\r\n" as
    // "\n".
    QStringList asShown = theirs;
    for (QString& text : asShown)
        text = text == u"<NULL>"_s ? QString() : QString(text).replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(shownTexts(), asShown);
    startEditing();
    retype(ui->Memo1, u"Nazwa z tej kopii"_s);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    // Written as the panel showed them: an empty field as the empty text.
    QStringList expected = asShown;
    expected[0] = u"Nazwa z tej kopii"_s;
    QCOMPARE(storedTexts(id), expected);
    QCOMPARE(m_fixture.db().scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = ?"_s, {id}).toLongLong(), theirKind);
}

void TestDetails::longTextsShownWholeAndSavedBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The run has 200,000 letters with no blank; the words are the same letters with spaces.
    const QString run = repeated(u"Rowerg\u00F3rskiKross"_s, QString(), 200'000);
    const QString words = repeated(u"Rower g\u00F3rski Kross"_s, u" "_s, 200'000);
    QTest::newRow("one run of 200,000 letters") << run << u"zwyk\u0142y opis"_s;
    QTest::newRow("200,000 characters of words") << words << run;
    // Runs of 1,000 x's, each followed by a line feed, cut at 200,000 characters.
    QTest::newRow("runs of 1,000 between line breaks") << repeated(QString(1000, u'x'), u"\n"_s, 200'000) << QString();
    // No-break spaces, tabs and empty lines, with a trailing line break in the description.
    QTest::newRow("no-break spaces, tabs and line breaks of every kind")
        << repeated(u"kg"_s, u"\u00A0"_s, 3000) + u"\t\n\n"_s + repeated(u"a b"_s, u"\t"_s, 2500)
        << repeated(u"x"_s, u"\t"_s, 2001) + u"\n\n"_s;
}

void TestDetails::longTextsShownWholeAndSavedBack()
{
    QFETCH(QString, name);
    QFETCH(QString, description);

    // The texts are written straight to the database, and the list is refreshed so the fill reads
    // them.
    m_fixture.db().exec(u"UPDATE tvr_data SET nazwa = ?, opis = ? WHERE id = 2"_s, {name, description});
    m_fixture.form()->ZQuery1->refresh();
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    // This confirms that row 1 is still item 2 after the refresh.
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), 2);

    // The whole text is held, in paragraphs short enough to be laid out at once.
    QCOMPARE(ui->Memo1->text(), name);
    QCOMPARE(ui->Memo2->text(), description);
    for (const Memo* memo : {ui->Memo1, ui->Memo2}) {
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.length() <= Memo::pieceLength + 1, qPrintable(QString::number(block.length())));
    }

    // A save that touched nothing writes the texts back exactly.
    startEditing();
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QVERIFY(!ui->ECSwitch1->isChecked());
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 2"_s).toString(), name);
    QCOMPARE(m_fixture.db().scalar(u"SELECT opis FROM tvr_data WHERE id = 2"_s).toString(), description);
    // SQLite's length() counts characters and QString::size counts UTF-16 units. They agree here
    // because every character used fits in one unit.
    QCOMPARE(m_fixture.db().scalar(u"SELECT length(nazwa) FROM tvr_data WHERE id = 2"_s).toLongLong(), name.size());
}

void TestDetails::pastedLongTextSavedExactly()
{
    // A million letters without a blank, pasted over the name in edit mode, then one typed in the middle.
    const QString pasted = QString(1'000'000, u'b');
    startEditing();
    QApplication::clipboard()->setText(pasted);
    ui->Memo1->setFocus();
    ui->Memo1->selectAll();
    ui->Memo1->paste();
    QCOMPARE(ui->Memo1->text(), pasted);
    // The pasted run is split into blocks of at most runLength letters, so there are at least size
    // / runLength blocks.
    QVERIFY(ui->Memo1->document()->blockCount() >= pasted.size() / Memo::runLength);

    // Pieces of runLength letters: the one in the middle starts at the letter piece * runLength.
    const int piece = int(pasted.size() / Memo::runLength / 2);
    const qsizetype at = piece * Memo::runLength + 10;
    QTextCursor cursor = ui->Memo1->textCursor();
    cursor.setPosition(ui->Memo1->document()->findBlockByNumber(piece).position() + 10);
    ui->Memo1->setTextCursor(cursor);
    // A typed space lands in the middle of the run.
    QTest::keyClick(ui->Memo1, Qt::Key_Space);
    const QString typed = pasted.left(at) + u" "_s + pasted.mid(at);
    QCOMPARE(ui->Memo1->text(), typed);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    // The saved name is the whole run with the one space, and no breaks from the blocks.
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 1"_s).toString(), typed);
}

// The test class is declared in this source file, so the meta-object code generated for it is
// included right after.
ZELT_TEST_MAIN(TestDetails)
#include "test_details.moc"
