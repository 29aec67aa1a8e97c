// The detail panel: the fill from the current row, edit mode, save and discard.

#include "support/testsupport.h"

#include "platform/datagrid.h"
#include "platform/query.h"
#include "platform/switch.h"
#include "register/formtools.h"
#include "register/main.h"
#include "ui_main.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

const QStringList textColumns = {u"nazwa"_s,  u"opis"_s,   u"marka"_s,  u"model"_s, u"rozmiar"_s, u"kolor"_s,
                                 u"numer_ident"_s, u"imei_1"_s, u"imei_2"_s, u"mac_1"_s, u"mac_2"_s,  u"mac_3"_s};

} // namespace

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
    void longTextsShownWholeAndSavedBack_data();
    void longTextsShownWholeAndSavedBack();
    void wrapFollowsWhatIsTyped_data();
    void wrapFollowsWhatIsTyped();

private:
    QStringList shownTexts() const;
    QStringList storedTexts(qint64 id);
    void startEditing();
    void showWindow();

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<SideConnection> m_db;
    std::unique_ptr<TForm1> m_form;
    Ui::TForm1* ui = nullptr;
};

void TestDetails::init()
{
    m_home = std::make_unique<TempHome>();
    createRegister(*m_home);
    m_db = std::make_unique<SideConnection>(m_home->databaseFile());
    // 1: every field, kind "Rower"; 2: no kind, opis NULL; 3: a kind that no longer exists; 4: "Rower elektryczny".
    m_db->exec(u"INSERT INTO tvr_data (nazwa, opis, marka, model, rozmiar, kolor, numer_ident, imei_1, imei_2, mac_1, "
               "mac_2, mac_3, rodzaj_id) VALUES (?, ?, 'Kross', 'Level', 'L', 'czarny', 'SN-1', '111', '222', "
               "'aa:bb', 'cc:dd', 'ee:ff', 1)"_s,
               {u"Rower\r\ngórski"_s, u"12\u00A0kg, rama\nalu"_s});
    m_db->exec(u"INSERT INTO tvr_data (nazwa, numer_ident, opis) VALUES ('Telefon', 'IMEI-9', NULL)"_s);
    m_db->exec(u"INSERT INTO tvr_data (nazwa, numer_ident, rodzaj_id) VALUES ('Stary laptop', '-', 999)"_s);
    m_db->exec(u"INSERT INTO tvr_data (nazwa, numer_ident, rodzaj_id) VALUES ('Rower miejski', 'RM-4', 2)"_s);
    startSeams();
    m_form = startMainWindow();
    QVERIFY(!m_form->startupFailed());
    ui = m_form->ui.get();
}

void TestDetails::cleanup()
{
    finishSeams();
    m_form.reset();
    m_db.reset();
    m_home.reset();
}

namespace {

// A text of the given length made of the word, repeated, each copy followed by the separator.
QString repeated(const QString& word, const QString& separator, qsizetype length)
{
    QString text;
    text.reserve(length + word.size() + separator.size());
    while (text.size() < length)
        text += word + separator;
    text.truncate(length);
    return text;
}

constexpr auto wordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
constexpr auto anywhere = QTextOption::WrapAnywhere;

} // namespace

QStringList TestDetails::shownTexts() const
{
    QStringList texts;
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2})
        texts.append(memo->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'));
    for (QLineEdit* edit : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9,
                            ui->Edit10, ui->Edit11})
        texts.append(edit->text());
    return texts;
}

QStringList TestDetails::storedTexts(qint64 id)
{
    QStringList texts;
    for (const QString& column : textColumns) {
        const QVariant value = m_db->scalar(u"SELECT "_s + column + u" FROM tvr_data WHERE id = ?"_s, {id});
        texts.append(value.isNull() ? u"<NULL>"_s : value.toString());
    }
    return texts;
}

void TestDetails::showWindow()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestDetails::startEditing()
{
    showWindow();
    QTest::mouseClick(ui->ECSwitch1, Qt::LeftButton);
    QVERIFY(ui->ECSwitch1->isChecked());
}

void TestDetails::fill_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("kindText");

    const QStringList empty(12, QString());
    QTest::newRow("on opening") << u"none"_s
                                << QStringList{u"Rower\ngórski"_s, u"12\u00A0kg, rama\nalu"_s, u"Kross"_s,
                                               u"Level"_s, u"L"_s, u"czarny"_s, u"SN-1"_s, u"111"_s, u"222"_s,
                                               u"aa:bb"_s, u"cc:dd"_s, u"ee:ff"_s}
                                << u"Rower"_s;
    QStringList telefon = empty;
    telefon[0] = u"Telefon"_s;
    telefon[6] = u"IMEI-9"_s;
    QTest::newRow("moving to an item without kind") << u"row 1"_s << telefon << QString();
    QStringList laptop = empty;
    laptop[0] = u"Stary laptop"_s;
    laptop[6] = u"-"_s;
    QTest::newRow("moving to an unknown kind") << u"row 2"_s << laptop << QString();
    QStringList miejski = empty;
    miejski[0] = u"Rower miejski"_s;
    miejski[6] = u"RM-4"_s;
    QTest::newRow("moving to another kind") << u"row 3"_s << miejski << u"Rower elektryczny"_s;
    QTest::newRow("search without hits") << u"search"_s << empty << QString();
}

void TestDetails::fill()
{
    QFETCH(QString, action);
    QFETCH(QStringList, texts);
    QFETCH(QString, kindText);

    if (action.startsWith(u"row "_s))
        m_form->ZQuery1->setCurrentRow(action.mid(4).toInt());
    else if (action == u"search"_s)
        ui->Edit1->setText(u"zzz"_s);

    QCOMPARE(shownTexts(), texts);
    QCOMPARE(ui->ComboBox1->currentText(), kindText);
    QCOMPARE(ui->ComboBox1->currentIndex() >= 0, !kindText.isEmpty());
}

void TestDetails::kindPromptStaysWhileNothingIsChosen()
{
    // A first item without a kind keeps the box's prompt.
    m_form.reset();
    m_db->exec(u"UPDATE tvr_data SET rodzaj_id = 0 WHERE id = 1"_s);
    m_form = startMainWindow();
    ui = m_form->ui.get();
    QCOMPARE(ui->ComboBox1->currentText(), u"Wybierz rodzaj"_s);
    QCOMPARE(ui->ComboBox1->currentIndex(), -1);

    // Text typed into the box stays while the items moved to have no kind either.
    startEditing();
    retype(ui->ComboBox1, u"Własny"_s);
    m_form->ZQuery1->setCurrentRow(1);
    QCOMPARE(ui->ComboBox1->currentText(), u"Własny"_s);
    m_form->ZQuery1->setCurrentRow(2);
    QCOMPARE(ui->ComboBox1->currentText(), u"Własny"_s);

    // Typed over a chosen entry, the box counts as without one: moving to a kindless item keeps the text.
    m_form->ZQuery1->setCurrentRow(3);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
    retype(ui->ComboBox1, u"Rower elektryczny X"_s);
    m_form->ZQuery1->setCurrentRow(1);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny X"_s);
    // Choosing the same entry again shows its text.
    m_form->ZQuery1->setCurrentRow(3);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
}

void TestDetails::switchSetsReadOnlyState()
{
    const QList<QWidget*> fields = {ui->Memo1, ui->Memo2, ui->Edit2, ui->Edit3, ui->Edit4,  ui->Edit5,
                                    ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11};
    const auto readOnly = [](QWidget* field) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
            return memo->isReadOnly();
        return qobject_cast<QLineEdit*>(field)->isReadOnly();
    };
    const QStringList texts = shownTexts();

    for (const bool editing : {false, true, false}) {
        if (editing != ui->ECSwitch1->isChecked()) {
            showWindow();
            QTest::mouseClick(ui->ECSwitch1, Qt::LeftButton);
        }
        QCOMPARE(ui->ECSwitch1->isChecked(), editing);
        for (QWidget* field : fields)
            QVERIFY2(readOnly(field) == !editing, qPrintable(field->objectName()));
        QCOMPARE(ui->ComboBox1->lineEdit()->isReadOnly(), !editing);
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

    const QString noName = u"Wpisz nazwę przedmiotu."_s;
    const QString noSerial = u"Wpisz numer seryjny przedmiotu\nlub \"-\" jeśli brak."_s;
    QTest::newRow("empty name") << false << QString() << u"X"_s << noName << u"Memo1"_s;
    QTest::newRow("name of blanks and line breaks") << false << u" \n \t"_s << u"X"_s << noName << u"Memo1"_s;
    QTest::newRow("both empty: the name first") << false << QString() << QString() << noName << u"Memo1"_s;
    QTest::newRow("empty serial") << false << u"Rower"_s << QString() << noSerial << u"Edit6"_s;
    QTest::newRow("serial of blanks") << false << u"Rower"_s << u"  \t "_s << noSerial << u"Edit6"_s;
    QTest::newRow("empty list: the checks first") << true << QString() << u"X"_s << noName << u"Memo1"_s;
    // The focus stays on the button clicked.
    QTest::newRow("empty list, valid input") << true << u"Rower"_s << u"X"_s << u"Brak zaznaczonego rekordu."_s
                                             << u"Button2"_s;
}

void TestDetails::saveChecks()
{
    QFETCH(bool, emptyList);
    QFETCH(QString, name);
    QFETCH(QString, serial);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    if (emptyList)
        ui->Edit1->setText(u"zzz"_s);
    startEditing();
    retype(ui->Memo1, name);
    retype(ui->Edit6, serial);
    const QStringList before = storedTexts(1);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, message);
    const bool warning = message != u"Brak zaznaczonego rekordu."_s;
    QCOMPARE(shown[0].icon, warning ? MessageBox::Warning : MessageBox::NoIcon);
    if (warning)
        QCOMPARE(shown[0].title, u"Błąd"_s);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(ui->ECSwitch1->isChecked());
    QVERIFY(!ui->Memo1->isReadOnly());
    QCOMPARE(storedTexts(1), before);
}

void TestDetails::saveStoresExactTexts()
{
    startEditing();
    const QStringList typed = {u"  Rower\ngórski  "_s, QString(), u" Kross"_s, u"Level 2"_s, QString(), u"\u00A0czarny"_s,
                               u"-"_s, u"imei jeden"_s, QString(), u"aa"_s, QString(), u"'); DROP TABLE tvr_data; --"_s};
    const QList<QWidget*> fields = {ui->Memo1, ui->Memo2, ui->Edit2, ui->Edit3, ui->Edit4,  ui->Edit5,
                                    ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11};
    for (int i = 0; i < fields.size(); ++i)
        retype(fields[i], typed[i]);
    QCOMPARE(shownTexts(), typed);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    QVERIFY(MessageBox::takeShown().isEmpty());
    // Every text as typed: blanks kept, line breaks as line feeds, empty fields as '' rather than NULL.
    QStringList stored = typed;
    for (QString& text : stored)
        text = text.isNull() ? u""_s : text;
    QCOMPARE(storedTexts(1), stored);
    QCOMPARE(m_db->scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = 1"_s).toInt(), 1);
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), 4);
    // Edit mode is off and the panel shows the saved row.
    QVERIFY(!ui->ECSwitch1->isChecked());
    QVERIFY(ui->Memo1->isReadOnly());
    QVERIFY(!ui->Button2->isEnabled());
    QCOMPARE(m_form->ZQuery1->fieldAsInteger(u"id"_s), 1);
    QCOMPARE(shownTexts(), stored);
}

void TestDetails::saveKind_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");

    QTest::newRow("kind left alone") << 0 << u"none"_s << 1;
    QTest::newRow("unknown kind left alone keeps it") << 2 << u"none"_s << 999;
    QTest::newRow("entry picked") << 0 << u"pick Telefon"_s << 4;
    QTest::newRow("entry picked on an item without kind") << 1 << u"pick Rower"_s << 1;
    QTest::newRow("a kind's name only typed") << 1 << u"type Telefon"_s << 0;
    QTest::newRow("the chosen entry's own name typed again") << 0 << u"type Rower"_s << 0;
    QTest::newRow("box cleared") << 0 << u"type "_s << 0;
    QTest::newRow("no kind left alone") << 1 << u"none"_s << 0;
}

void TestDetails::saveKind()
{
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(int, kind);

    QCOMPARE(m_db->scalar(u"SELECT id FROM tvr_rodzaj WHERE nazwa = 'Telefon'"_s).toInt(), 4);
    m_form->ZQuery1->setCurrentRow(row);
    const qint64 id = m_form->ZQuery1->fieldAsInteger(u"id"_s);
    startEditing();
    if (action.startsWith(u"pick "_s)) {
        const int index = ui->ComboBox1->findText(action.mid(5));
        QVERIFY(index >= 0);
        ui->ComboBox1->setFocus();
        // As a pick from the drop-down does: a new index, then the activation.
        ui->ComboBox1->setCurrentIndex(index);
        emit ui->ComboBox1->activated(index);
    } else if (action.startsWith(u"type "_s)) {
        retype(ui->ComboBox1, action.mid(5));
    }
    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT rodzaj_id FROM tvr_data WHERE id = ?"_s, {id}).toInt(), kind);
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

    ui->Edit1->setText(u"rower"_s);
    QCOMPARE(m_form->ZQuery1->rowCount(), 2);
    m_form->ZQuery1->setCurrentRow(1); // item 4
    startEditing();
    retype(ui->Memo1, newName);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), newName);
    // The search stays in force.
    QCOMPARE(ui->Edit1->text(), u"rower"_s);
    QCOMPARE(m_form->ZQuery1->rowCount(), found ? 2 : 1);
    QCOMPARE(m_form->ZQuery1->fieldAsInteger(u"id"_s), found ? 4 : 1);
    QCOMPARE(ui->RxDBGrid1->currentIndex().row(), found ? 1 : 0);
    QCOMPARE(ui->RxDBGrid1->hasFocus(), found);
    QCOMPARE(shownTexts().first(), found ? newName : u"Rower\ngórski"_s);
}

void TestDetails::failedSaveLosesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");

    QTest::newRow("database locked by another writer") << u"BEGIN IMMEDIATE"_s << u"database is locked"_s;
    QTest::newRow("item deleted meanwhile") << u"DELETE FROM tvr_data WHERE id = 4"_s << u"nie ma już"_s;
}

void TestDetails::failedSaveLosesNothing()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);

    m_form->ZQuery1->setCurrentRow(3); // item 4
    startEditing();
    retype(ui->Memo1, u"Nowa nazwa"_s);
    retype(ui->Edit2, u"Nowa marka"_s);
    const QStringList typed = shownTexts();
    m_db->exec(cause);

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
    QVERIFY(m_form->ZQuery1->isOpen());
    QCOMPARE(m_form->ZQuery1->rowCount(), 4);
    QCOMPARE(m_form->ZQuery1->currentRow(), 3);

    if (cause.startsWith(u"BEGIN"_s)) {
        m_db->exec(u"ROLLBACK"_s);
        QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), u"Rower miejski"_s);
        // Once the lock is gone, the same click saves.
        QTest::mouseClick(ui->Button2, Qt::LeftButton);
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), u"Nowa nazwa"_s);
        QVERIFY(!ui->ECSwitch1->isChecked());
    }
}

void TestDetails::fillErrorEndsTheFillAlone()
{
    m_form->ZQuery1->setCurrentRow(3); // item 4
    startEditing();
    retype(ui->Edit3, u"Nowy model"_s);
    // Every fill of an item with a kind now fails at its kind lookup.
    m_db->exec(u"ALTER TABLE tvr_rodzaj RENAME TO tvr_rodzaj_old"_s);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);

    // The fill on reopening and the fill on finding the row each report their error ...
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 2);
    for (const MessageBox::Shown& box : shown)
        QVERIFY2(box.text.contains(u"no such table: tvr_rodzaj"_s), qPrintable(box.text));
    // ... and the save still ends as a save does.
    QCOMPARE(m_db->scalar(u"SELECT model FROM tvr_data WHERE id = 4"_s).toString(), u"Nowy model"_s);
    QCOMPARE(m_form->ZQuery1->fieldAsInteger(u"id"_s), 4);
    QVERIFY(ui->RxDBGrid1->hasFocus());
    QVERIFY(!ui->ECSwitch1->isChecked());
}

void TestDetails::fillErrorAtStartUp()
{
    // The first item's description cannot be read, while the list itself can.
    m_form.reset();
    m_db->exec(u"ALTER TABLE tvr_data RENAME TO tvr_data_rows"_s);
    m_db->exec(u"CREATE VIEW tvr_data AS SELECT id, nazwa, CASE WHEN id = 1 THEN abs(-9223372036854775808) ELSE opis "
               "END AS opis, marka, model, rozmiar, kolor, numer_ident, imei_1, imei_2, mac_1, mac_2, mac_3, "
               "rodzaj_id, is_active FROM tvr_data_rows"_s);
    m_form = startMainWindow();
    ui = m_form->ui.get();

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"integer overflow"_s), qPrintable(shown[0].text));
    // The rest of the start-up ran: the list is open and the panel read-only.
    QCOMPARE(m_form->ZQuery1->rowCount(), 4);
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2})
        QVERIFY(memo->isReadOnly());
    for (QLineEdit* edit : {ui->Edit2, ui->Edit6, ui->Edit11, ui->ComboBox1->lineEdit()})
        QVERIFY(edit->isReadOnly());
    QVERIFY(!ui->Button2->isEnabled());
    // Another row fills as usual.
    m_form->ZQuery1->setCurrentRow(1);
    QCOMPARE(shownTexts().first(), u"Telefon"_s);
}

void TestDetails::discard()
{
    m_form->ZQuery1->setCurrentRow(3); // item 4, "Rower elektryczny"
    const QStringList stored = shownTexts();
    startEditing();
    retype(ui->Memo1, u"Zmieniona"_s);
    retype(ui->Edit9, u"zz"_s);
    retype(ui->ComboBox1, u"Inny"_s);

    QTest::mouseClick(ui->Button3, Qt::LeftButton);

    QCOMPARE(shownTexts(), stored);
    QCOMPARE(ui->ComboBox1->currentText(), u"Rower elektryczny"_s);
    QVERIFY(!ui->ECSwitch1->isChecked());
    QVERIFY(ui->Memo1->isReadOnly());
    QVERIFY(!ui->Button3->isEnabled());
    QVERIFY(ui->RxDBGrid1->hasFocus());
    QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 4"_s).toString(), u"Rower miejski"_s);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

void TestDetails::discardOnEmptyList()
{
    ui->Edit1->setText(u"zzz"_s);
    startEditing();
    retype(ui->Memo1, u"Coś"_s);
    retype(ui->Edit6, u"123"_s);

    QTest::mouseClick(ui->Button3, Qt::LeftButton);

    QCOMPARE(shownTexts(), QStringList(12, QString()));
    QVERIFY(!ui->ECSwitch1->isChecked());
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM tvr_data"_s).toInt(), 4);
}


void TestDetails::longTextsShownWholeAndSavedBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("nameWrap");
    QTest::addColumn<int>("descriptionWrap");

    const QString run = repeated(u"Rowerg\u00F3rskiKross"_s, QString(), 200'000);
    const QString words = repeated(u"Rower g\u00F3rski Kross"_s, u" "_s, 200'000);
    QTest::newRow("one run of 200,000 letters") << run << u"zwyk\u0142y opis"_s << int(anywhere) << int(wordWrap);
    QTest::newRow("200,000 characters of words") << words << run << int(wordWrap) << int(anywhere);
    QTest::newRow("runs of 1,000 between line breaks")
        << repeated(QString(1000, u'x'), u"\n"_s, 200'000) << QString() << int(wordWrap) << int(wordWrap);
    QTest::newRow("no-break spaces join a run")
        << repeated(u"kg"_s, u"\u00A0"_s, 1002) << repeated(u"kg"_s, u"\u00A0"_s, 1000) << int(anywhere)
        << int(wordWrap);
}

void TestDetails::longTextsShownWholeAndSavedBack()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, nameWrap);
    QFETCH(int, descriptionWrap);

    m_db->exec(u"UPDATE tvr_data SET nazwa = ?, opis = ? WHERE id = 2"_s, {name, description});
    m_form->ZQuery1->refresh();
    m_form->ZQuery1->setCurrentRow(1);
    QCOMPARE(m_form->ZQuery1->fieldAsInteger(u"id"_s), 2);

    // The whole text is held, laid out in the mode that suits it.
    QCOMPARE(memoText(ui->Memo1), name);
    QCOMPARE(memoText(ui->Memo2), description);
    QCOMPARE(int(ui->Memo1->wordWrapMode()), nameWrap);
    QCOMPARE(int(ui->Memo2->wordWrapMode()), descriptionWrap);

    // A save that touched nothing writes the texts back exactly.
    startEditing();
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QVERIFY(!ui->ECSwitch1->isChecked());
    QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 2"_s).toString(), name);
    QCOMPARE(m_db->scalar(u"SELECT opis FROM tvr_data WHERE id = 2"_s).toString(), description);
    QCOMPARE(m_db->scalar(u"SELECT length(nazwa) FROM tvr_data WHERE id = 2"_s).toLongLong(), name.size());

    // Moving to a plain item brings word wrapping back.
    m_form->ZQuery1->setCurrentRow(0);
    QCOMPARE(ui->Memo1->wordWrapMode(), wordWrap);
    QCOMPARE(ui->Memo2->wordWrapMode(), wordWrap);
}

void TestDetails::wrapFollowsWhatIsTyped_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("wrapWithBlankAt500");

    QTest::newRow("a run of 1,000 letters") << QString(1000, u'a') << int(wordWrap) << int(wordWrap);
    QTest::newRow("a run of 1,001 letters") << QString(1001, u'a') << int(anywhere) << int(wordWrap);
    QTest::newRow("runs of 1,000 split by a blank")
        << QString(1000, u'a') + u" "_s + QString(1000, u'a') << int(wordWrap) << int(wordWrap);
    QTest::newRow("a run of 100,000 letters") << QString(100'000, u'b') << int(anywhere) << int(anywhere);
}

void TestDetails::wrapFollowsWhatIsTyped()
{
    QFETCH(QString, pasted);
    QFETCH(int, wrap);
    QFETCH(int, wrapWithBlankAt500);

    startEditing();
    QApplication::clipboard()->setText(pasted);
    ui->Memo1->setFocus();
    ui->Memo1->selectAll();
    ui->Memo1->paste();
    QCOMPARE(memoText(ui->Memo1), pasted);
    QCOMPARE(int(ui->Memo1->wordWrapMode()), wrap);

    QTextCursor cursor = ui->Memo1->textCursor();
    cursor.setPosition(500);
    ui->Memo1->setTextCursor(cursor);
    QTest::keyClick(ui->Memo1, Qt::Key_Space);
    const QString typed = pasted.left(500) + u" "_s + pasted.mid(500);
    QCOMPARE(memoText(ui->Memo1), typed);
    QCOMPARE(int(ui->Memo1->wordWrapMode()), wrapWithBlankAt500);

    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT nazwa FROM tvr_data WHERE id = 1"_s).toString(), typed);
}

ZELT_TEST_MAIN(TestDetails)
#include "test_details.moc"
