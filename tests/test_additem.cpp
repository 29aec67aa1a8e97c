// The add-item dialog, opened from the main window as the user opens it.

#include "support/testsupport.h"

#include "platform/query.h"
#include "register/dodajprzedmiot.h"
#include "register/main.h"
#include "ui_DodajPrzedmiot.h"
#include "ui_main.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the add-item dialog the way a user reaches it from the main window, with a
// RegisterFixture that holds the database and the window. init stores two items, Rower and
// Telefon, and shows the window, so tvr_data starts with two rows in every test. Each test hands
// its steps to ModalSteps before the opening click, either through withDialog or directly, so the
// steps run on the dialog while it is up. Afterwards the test checks the rows in tvr_data, the
// message boxes MessageBox recorded, and the state of the main window's list. cleanup finishes the
// fixture, so no test sees another's rows.
class TestAddItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFreshFromButtonAndMenu_data();
    void opensFreshFromButtonAndMenu();
    void layoutAndKeys();
    void saveStoresTheItem_data();
    void saveStoresTheItem();
    void sameInputTwiceGivesTwoItems();
    void checksKeepTheDialogOpen_data();
    void checksKeepTheDialogOpen();
    void closeWithoutSaving();
    void failedInsertKeepsEverythingTyped();
    void failedReloadStillCloses();

private:
    // Opens the dialog through "➕ Dodaj" and runs steps on it.
    bool withDialog(const std::function<void(TDodajPrzedmiotForm*)>& steps);
    // Counts every row of tvr_data. Because init leaves two rows, an expected 2 means nothing was
    // stored and an expected 3 means exactly one item was stored.
    qint64 itemCount() { return m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data"_s).toLongLong(); }

    // Started in init and finished in cleanup, so each test gets a fresh database and a fresh
    // window.
    RegisterFixture m_fixture;
};

void TestAddItem::init()
{
    m_fixture.start();
    // Both names contain "o", which saveStoresTheItem relies on when it sets its search text.
    addItem(m_fixture.db(), u"Rower"_s, u"R-1"_s);
    addItem(m_fixture.db(), u"Telefon"_s, u"T-2"_s);
    // A failed QVERIFY in init stops the test before its body runs, so no test body works on a
    // window whose start-up failed.
    QVERIFY(!m_fixture.startWindow()->startupFailed());
    QVERIFY(m_fixture.showWindow());
}

void TestAddItem::cleanup()
{
    m_fixture.finish();
}

// Returns what ModalSteps reports through ran(), so the test fails when the click did not bring up
// a modal widget for the steps to run on. Callers wrap the call in QVERIFY.
bool TestAddItem::withDialog(const std::function<void(TDodajPrzedmiotForm*)>& steps)
{
    ModalSteps modal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TDodajPrzedmiotForm*>(widget);
        // A failed QVERIFY inside the lambda returns from the lambda only, which skips the steps.
        // QTest still marks the test as failed.
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        steps(dialog);
    });
    QTest::mouseClick(m_fixture.form()->ui->Button1, Qt::LeftButton);
    return modal.ran();
}

void TestAddItem::opensFreshFromButtonAndMenu_data()
{
    // The same checks run once with the "➕ Dodaj" button and once with the entry in the grid's
    // pop-up menu.
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button") << false;
    QTest::newRow("grid pop-up") << true;
}

void TestAddItem::opensFreshFromButtonAndMenu()
{
    QFETCH(bool, fromMenu);

    // A kind added after start-up: the main window's list lacks it, the dialog offers it.
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (nazwa) VALUES ('Żaglówka')"_s);
    // The main window's kind list was filled before the insert, so it cannot hold the new kind.
    // The dialog offering it below shows that the dialog reads tvr_rodzaj again each time it
    // opens.
    QCOMPARE(m_fixture.form()->ui->ComboBox1->findText(u"Żaglówka"_s), -1);

    // Collects the dialog from each of the two uses. The second use shows that text typed in the
    // first use does not carry over.
    QList<TDodajPrzedmiotForm*> seen;
    for (int use = 0; use < 2; ++use) {
        ModalSteps modal([&](QWidget* widget) {
            auto* dialog = qobject_cast<TDodajPrzedmiotForm*>(widget);
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            seen.append(dialog);
            QCOMPARE(dialog->windowTitle(), u"Dodaj przedmiot"_s);
            // Every field starts empty, the design texts gone; the name field has the focus.
            QVERIFY(dialog->ui->Memo1->toPlainText().isEmpty());
            QVERIFY(dialog->ui->Memo2->toPlainText().isEmpty());
            // The combo box is editable. Its own line edit holds the placeholder checked below, so
            // it is the one QLineEdit skipped.
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                if (edit != dialog->ui->ComboBox1->lineEdit())
                    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
            }
            QTRY_COMPARE(QApplication::focusWidget(), dialog->ui->Memo1);
            QCOMPARE(dialog->ui->ComboBox1->currentText(), u"Wybierz rodzaj"_s);
            // Index -1 together with the placeholder text means the text sits in the editor and no
            // kind is selected.
            QCOMPARE(dialog->ui->ComboBox1->currentIndex(), -1);
            // The count and the entry at index 11 pin the kind list as read from the fixture's
            // tvr_rodzaj, including the kind inserted above.
            QCOMPARE(dialog->ui->ComboBox1->count(), 20);
            QCOMPARE(dialog->ui->ComboBox1->itemText(11), u"Telefon"_s);
            QVERIFY(dialog->ui->ComboBox1->findText(u"Żaglówka"_s) >= 0);
            // Typed now, gone at the next use.
            typeText(dialog->ui->Memo1, u"Porzucony"_s);
            // Button3 closes without storing. After both uses the item count is therefore still 2.
            QTest::mouseClick(dialog->ui->Button3, Qt::LeftButton);
        });
        if (fromMenu) {
            QAction* entry = m_fixture.form()->ui->MenuItemDodaj;
            // The entry must be enabled and must belong to PopupMenu2, so triggering it follows a
            // path a user can take.
            QVERIFY(entry->isEnabled());
            QVERIFY(m_fixture.form()->PopupMenu2->actions().contains(entry));
            entry->trigger();
        } else {
            QTest::mouseClick(m_fixture.form()->ui->Button1, Qt::LeftButton);
        }
        QVERIFY(modal.ran());
    }
    // Both uses reached the steps, and neither one stored anything.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(itemCount(), 2);
}

void TestAddItem::layoutAndKeys()
{
    QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
        // The size is fixed: the minimum equals the maximum, so the dialog cannot be resized.
        QCOMPARE(dialog->size(), QSize(566, 597));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        auto* ui = dialog->ui.get();
        // Neither button is a default button. That is what lets Return in a field save nothing, as
        // checked below.
        for (QPushButton* button : {ui->Button2, ui->Button3})
            QVERIFY(!button->isDefault() && !button->autoDefault());

        // Tab walks the fields in order and leaves the memos as it leaves every field.
        const QList<QWidget*> order = {ui->Memo1, ui->Memo2,     ui->Edit2,  ui->Edit3,   ui->Edit4,
                                       ui->Edit5, ui->ComboBox1, ui->Edit6,  ui->Edit7,   ui->Edit8,
                                       ui->Edit9, ui->Edit10,    ui->Edit11, ui->Button2, ui->Button3};
        // The list has 15 widgets, so the loop sends 14 Tabs, and focus must end on Button3. The
        // focused widget may be a child of the expected one, such as the combo box's line edit
        // inside ComboBox1.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused == order[i] || focused->parentWidget() == order[i], qPrintable(order[i]->objectName()));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), ui->Button3);
        // An empty Memo1 shows that Tab moved the focus and did not insert a tab character.
        QVERIFY(ui->Memo1->toPlainText().isEmpty()); // no tab typed

        // Enter in a field saves nothing, Escape closes nothing.
        ui->Edit6->setFocus();
        retype(ui->Memo1, u"Nazwa"_s);
        retype(ui->Edit6, u"SN"_s);
        // Return and keypad Enter are different keys, so both are sent. Escape goes first to the
        // field and then to the dialog.
        QTest::keyClick(ui->Edit6, Qt::Key_Return);
        QTest::keyClick(ui->Edit6, Qt::Key_Enter);
        QTest::keyClick(ui->Edit6, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QCOMPARE(itemCount(), 2);
        // takeShown returns the recorded message boxes and clears the record. An empty list means
        // no check message appeared either.
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(ui->Memo1->toPlainText(), u"Nazwa"_s);

        // The frame's close button closes it, storing nothing.
        dialog->close();
    }));
    // Checked again after the close, because closing the dialog must not store anything either.
    QCOMPARE(itemCount(), 2);
}

void TestAddItem::saveStoresTheItem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("kindId");

    // The expected rodzaj_id is 0 whenever no entry of the combo box was actually picked.
    QTest::newRow("no kind chosen") << QString() << qint64(0);
    QTest::newRow("kind chosen") << u"Laptop"_s << qint64(6);
    // The id 4294967297 is 2^32 + 1. It checks that the dialog stores the full 64-bit id.
    QTest::newRow("kind id beyond 32 bits") << u"Kosiarka"_s << qint64(4294967297);
    // The "typed " prefix makes the test type the name into the combo box's editor instead of
    // picking it. The expected id 0 shows that typing a matching name selects no kind.
    QTest::newRow("kind name only typed") << u"typed Laptop"_s << qint64(0);
}

void TestAddItem::saveStoresTheItem()
{
    QFETCH(QString, kind);
    QFETCH(qint64, kindId);

    // Ids typed into the kinds grid can be any integer; cut to 32 bits this one reads as 1, "Rower".
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (id, nazwa) VALUES (4294967297, 'Kosiarka')"_s);

    // The list is moved to row 1 before the dialog opens, so the reload can be seen to reset it to
    // row 0.
    m_fixture.form()->ui->Edit1->setText(u"o"_s); // a search in force: both items match
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
        auto* ui = dialog->ui.get();
        // Leading and trailing blanks and the newline are stored exactly as typed. The name check
        // refuses only names made entirely of blanks.
        typeText(ui->Memo1, u"  Laptop\nsłużbowy "_s);
        typeText(ui->Memo2, u"14\u00A0cali"_s);
        typeText(ui->Edit3, u"T14"_s);
        // A serial of a single "-" passes the serial check.
        typeText(ui->Edit6, u"-"_s);
        typeText(ui->Edit11, u"ff:ee"_s);
        if (kind.startsWith(u"typed "_s)) {
            // mid(6) drops the six characters of "typed ", so "typed Laptop" becomes "Laptop".
            retype(ui->ComboBox1, kind.mid(6));
        } else if (!kind.isEmpty()) {
            pickComboEntry(ui->ComboBox1, kind);
        }
        QTest::mouseClick(ui->Button2, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }));

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(itemCount(), 3);
    // The rows from init have lower ids and nothing was deleted, so max(id) picks the row just
    // stored.
    const qint64 id = m_fixture.db().scalar(u"SELECT max(id) FROM tvr_data"_s).toLongLong();
    // Maps SQL NULL to "<NULL>", so a NULL column and an empty text are told apart in the
    // comparisons.
    const auto stored = [&](const QString& column) {
        const QVariant value = m_fixture.db().scalar(u"SELECT "_s + column + u" FROM tvr_data WHERE id = ?"_s, {id});
        return value.isNull() ? u"<NULL>"_s : value.toString();
    };
    QCOMPARE(stored(u"nazwa"_s), u"  Laptop\nsłużbowy "_s);
    QCOMPARE(stored(u"opis"_s), u"14\u00A0cali"_s);
    QCOMPARE(stored(u"model"_s), u"T14"_s);
    QCOMPARE(stored(u"numer_ident"_s), u"-"_s);
    QCOMPARE(stored(u"mac_3"_s), u"ff:ee"_s);
    // Fields left empty are empty texts; columns the dialog does not fill keep the schema's defaults.
    for (const QString& column : {u"marka"_s, u"rozmiar"_s, u"kolor"_s, u"imei_1"_s, u"imei_2"_s, u"mac_1"_s})
        QCOMPARE(stored(column), QString(u""_s));
    // The comparison is done as text. For the 64-bit row, QString::number gives "4294967297", so
    // any truncated id would not match.
    QCOMPARE(stored(u"rodzaj_id"_s), QString::number(kindId));
    // These columns are not filled by the dialog: osoba_id and is_deleted read 0, while is_active
    // and opis_zdarzenia stay NULL.
    QCOMPARE(stored(u"osoba_id"_s), u"0"_s);
    QCOMPARE(stored(u"is_active"_s), u"<NULL>"_s);
    QCOMPARE(stored(u"opis_zdarzenia"_s), u"<NULL>"_s);
    QCOMPARE(stored(u"is_deleted"_s), u"0"_s);

    // The list is reloaded with the search in force and shows its first row, not the new item.
    QCOMPARE(m_fixture.form()->ui->Edit1->text(), u"o"_s);
    // Rower, Telefon and the new "Laptop…" all contain "o", so all three rows match. The count of
    // 3 shows the new item is in the reloaded list.
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 3);
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), 0);
    QCOMPARE(m_fixture.form()->ui->Memo1->toPlainText(), u"Rower"_s);
}

void TestAddItem::sameInputTwiceGivesTwoItems()
{
    // Nothing refuses a duplicate name and serial, so two identical saves give two rows.
    for (int use = 0; use < 2; ++use) {
        QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
            typeText(dialog->ui->Memo1, u"Kask"_s);
            typeText(dialog->ui->Edit6, u"K-1"_s);
            QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
        }));
    }
    QCOMPARE(
        m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data WHERE nazwa = 'Kask' AND numer_ident = 'K-1'"_s).toInt(),
        2);
}

void TestAddItem::checksKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString noName = u"Wpisz nazwę przedmiotu."_s;
    const QString noSerial = u"Wpisz numer seryjny przedmiotu\nlub \"-\" jeśli brak."_s;
    // With both fields empty, only one message appears, for the name. The name is checked first
    // and the focus goes to Memo1.
    QTest::newRow("both empty: the name first") << QString() << QString() << noName << u"Memo1"_s;
    // A name of spaces and a newline counts as empty, and so does a serial of a space and a tab in
    // the next row.
    QTest::newRow("name of blanks") << u"  \n "_s << u"X"_s << noName << u"Memo1"_s;
    QTest::newRow("serial of blanks") << u"Kask"_s << u" \t"_s << noSerial << u"Edit6"_s;
}

void TestAddItem::checksKeepTheDialogOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, serial);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
        typeText(dialog->ui->Memo1, name);
        typeText(dialog->ui->Edit6, serial);
        // Edit2 is filled so the test can check that a failed check keeps the other fields as
        // typed.
        typeText(dialog->ui->Edit2, u"Marka"_s);
        QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"Błąd"_s);
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].icon, MessageBox::Warning);
        QVERIFY(dialog->isVisible());
        // The focus moves to the field that failed the check, which the row names as Memo1 or
        // Edit6.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(dialog->ui->Edit2->text(), u"Marka"_s);
        // The dialog is closed from the steps so that withDialog can return. Nothing has been
        // stored.
        dialog->close();
    }));
    QCOMPARE(itemCount(), 2);
}

void TestAddItem::closeWithoutSaving()
{
    // Row 1 is made current, and it must still be current afterwards. Closing with Button3 does
    // not reload the list.
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
        typeText(dialog->ui->Memo1, u"Kask"_s);
        typeText(dialog->ui->Edit6, u"K-1"_s);
        QTest::mouseClick(dialog->ui->Button3, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }));
    QCOMPARE(itemCount(), 2);
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), 1);
}

void TestAddItem::failedInsertKeepsEverythingTyped()
{
    QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
        typeText(dialog->ui->Memo1, u"Kask"_s);
        typeText(dialog->ui->Edit6, u"K-1"_s);
        // BEGIN IMMEDIATE on the fixture's connection takes SQLite's write lock, so the dialog's
        // insert fails with "database is locked". The ROLLBACK right after the click releases the
        // lock before the retry.
        m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);
        QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
        m_fixture.db().exec(u"ROLLBACK"_s);

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, MessageBox::Critical);
        // The message carries SQLite's own error text.
        QVERIFY2(shown[0].text.contains(u"database is locked"_s), qPrintable(shown[0].text));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->ui->Memo1->toPlainText(), u"Kask"_s);
        QCOMPARE(dialog->ui->Edit6->text(), u"K-1"_s);
        QCOMPARE(itemCount(), 2);

        // Once the lock is gone, the same click stores it.
        QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }));
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(itemCount(), 3);
}

void TestAddItem::failedReloadStillCloses()
{
    // The list's statement in force cannot be run again, so the reload after the insert fails.
    m_fixture.form()->ZQuery1->setSql(u"SELECT * FROM tvr_gone"_s);
    QVERIFY(withDialog([&](TDodajPrzedmiotForm* dialog) {
        typeText(dialog->ui->Memo1, u"Kask"_s);
        typeText(dialog->ui->Edit6, u"K-1"_s);
        // The insert succeeds and only the reload of the list fails. The dialog still closes, and
        // the item count below is 3.
        QTest::mouseClick(dialog->ui->Button2, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }));
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // Exactly one message appears, and it carries SQLite's error for the missing table.
    QVERIFY2(shown[0].text.contains(u"no such table: tvr_gone"_s), qPrintable(shown[0].text));
    QCOMPARE(itemCount(), 3);
}

ZELT_TEST_MAIN(TestAddItem)
#include "test_additem.moc"
