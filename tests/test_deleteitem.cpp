// Deleting an item with its photo rows and its photo folder.

#include "support/testsupport.h"

#include "platform/query.h"
#include "platform/switch.h"
#include "register/main.h"
#include "ui_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks deletion through the "Usuń" entry of the main window's pop-up menu: the question asked
// first, the removal of the item's tvr_data row, its tvr_images rows and its photo folder, and the
// reload of the list afterwards. init stores items 1 to 3 with two photo rows each, plus two rows
// for id 0, which has no item. It also builds folders for items 1 and 2, including a link to a
// folder outside the register. Answers are set with MessageBox::setNextAnswer before each
// deletion, and the boxes shown are read back with takeShown.
class TestDeleteItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void question();
    void answerOtherThanYesChangesNothing_data();
    void answerOtherThanYesChangesNothing();
    void deletesRowsAndFolder();
    void folderThatIsALinkLosesTheLinkOnly();
    void withoutPhotoFolders();
    void emptyListAsksNothing();
    void failedDeletionChangesNothing_data();
    void failedDeletionChangesNothing();
    void otherCopyChangedTheItem_data();
    void otherCopyChangedTheItem();

private:
    // Builds the photo folder path of an item, fotoDir followed by "/" and the id, so id 1 gives
    // "<fotoDir>/1".
    QString itemFolder(qint64 id) const { return m_fixture.home().fotoDir() + u'/' + QString::number(id); }
    qint64 count(const QString& sql) { return m_fixture.db().scalar(sql).toLongLong(); }
    void chooseUsun() const;

    RegisterFixture m_fixture;
    // A temporary folder outside the register that links point to. Its file must survive every
    // deletion.
    QTemporaryDir m_outside;
};

void TestDeleteItem::init()
{
    m_fixture.start();
    addItem(m_fixture.db(), u"Rower\nszosowy"_s, u"R-1"_s); // 1
    addItem(m_fixture.db(), u"Telefon"_s, u"T-2"_s);        // 2
    addItem(m_fixture.db(), u"Rower miejski"_s, u"R-3"_s);  // 3
    // There are 4 ids with 2 rows each, so 8 photo rows. The rows for id 0 show that an empty list
    // deletes nothing.
    for (const qint64 id : {1, 2, 3, 0}) {
        for (int slot = 1; slot <= 2; ++slot)
            m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (?, ?, ?)"_s,
                                {id, u"zdj%1.jpg"_s.arg(slot), slot});
    }
    QVERIFY(!m_fixture.startWindow()->startupFailed());

    // Item 1's folder: photos, a nested folder and a link to a folder outside the register.
    QVERIFY(QDir().mkpath(itemFolder(1) + u"/stare/starsze"_s));
    writePicture(itemFolder(1) + u"/zdj1.jpg"_s, {40, 30}, Qt::red);
    writeFile(itemFolder(1) + u"/stare/starsze/zdj0.jpg"_s, "jpeg");
    writeFile(m_outside.path() + u"/cudze.jpg"_s, "jpeg");
    // This link inside item 1's folder must be removed as an entry without following it into
    // m_outside.
    QVERIFY(QFile::link(m_outside.path(), itemFolder(1) + u"/link"_s));
    QVERIFY(QDir().mkpath(itemFolder(2)));
    writePicture(itemFolder(2) + u"/zdj1.jpg"_s, {40, 30}, Qt::blue);
}

void TestDeleteItem::cleanup()
{
    m_fixture.finish();
}

// Checks that the entry is enabled and belongs to PopupMenu2, then triggers it as a user's menu
// choice would.
void TestDeleteItem::chooseUsun() const
{
    QAction* entry = m_fixture.form()->ui->MenuItemUsun;
    QVERIFY(entry->isEnabled());
    QVERIFY(m_fixture.form()->PopupMenu2->actions().contains(entry));
    entry->trigger();
}

void TestDeleteItem::question()
{
    // The answer is No, so nothing is deleted and only the wording and buttons of the question are
    // checked.
    MessageBox::setNextAnswer(QMessageBox::No);
    chooseUsun();
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, u"Skasować Rower\nszosowy wraz ze zdjęciami?"_s);
    QCOMPARE(shown[0].icon, MessageBox::Question);
    QCOMPARE(shown[0].title, u"Confirmation"_s);
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[0].defaultButton, QMessageBox::No);
}

void TestDeleteItem::answerOtherThanYesChangesNothing_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("No") << QMessageBox::No;
    // NoButton stands for the box being closed with Escape or its frame.
    QTest::newRow("Escape or the frame") << QMessageBox::NoButton;
}

void TestDeleteItem::answerOtherThanYesChangesNothing()
{
    QFETCH(QMessageBox::StandardButton, answer);

    // A row other than the first is made current, so the test can see that a refused deletion
    // keeps the current row.
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    MessageBox::setNextAnswer(answer);
    chooseUsun();
    QCOMPARE(MessageBox::takeShown().size(), 1);

    QCOMPARE(count(u"SELECT count(*) FROM tvr_data"_s), 3);
    // All 8 photo rows from init are still there.
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images"_s), 8);
    QVERIFY(QFileInfo::exists(itemFolder(2) + u"/zdj1.jpg"_s));
    QCOMPARE(m_fixture.form()->ZQuery1->currentRow(), 1);
}

void TestDeleteItem::deletesRowsAndFolder()
{
    m_fixture.form()->ui->Edit1->setText(u"rower"_s); // items 1 and 3
    m_fixture.form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture.form()));
    // Edit mode is switched on so the test can check that the deletion and reload leave it on.
    QTest::mouseClick(m_fixture.form()->ui->ECSwitch1, Qt::LeftButton);
    QVERIFY(m_fixture.form()->ui->ECSwitch1->isChecked());
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();
    QCOMPARE(MessageBox::takeShown().size(), 1);

    QCOMPARE(count(u"SELECT count(*) FROM tvr_data WHERE id = 1"_s), 0);
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images WHERE data_id = 1"_s), 0);
    QCOMPARE(count(u"SELECT count(*) FROM tvr_data"_s), 2);
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images"_s), 6);
    // The whole folder is gone, including the nested folders and the link.
    QVERIFY(!QFileInfo::exists(itemFolder(1)));
    // The link went as an entry; what it pointed to is untouched, as is another item's folder.
    QVERIFY(QFileInfo::exists(m_outside.path() + u"/cudze.jpg"_s));
    QVERIFY(QFileInfo::exists(itemFolder(2) + u"/zdj1.jpg"_s));

    // The list reopens with the search in force, its first row current and shown; edit mode stays.
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 1);
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), 3);
    QCOMPARE(m_fixture.form()->ui->Memo1->toPlainText(), u"Rower miejski"_s);
    QVERIFY(m_fixture.form()->ui->ECSwitch1->isChecked());
}

void TestDeleteItem::folderThatIsALinkLosesTheLinkOnly()
{
    QVERIFY(QDir(itemFolder(1)).removeRecursively());
    // Item 1's folder is replaced by a link to m_outside.
    QVERIFY(QFile::link(m_outside.path(), itemFolder(1)));
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();
    QCOMPARE(MessageBox::takeShown().size(), 1);

    // The link itself is removed, while the folder it pointed to and its file remain.
    QVERIFY(!QFileInfo(itemFolder(1)).isSymLink());
    QVERIFY(!QFileInfo::exists(itemFolder(1)));
    QVERIFY(QFileInfo::exists(m_outside.path() + u"/cudze.jpg"_s));
    QCOMPARE(count(u"SELECT count(*) FROM tvr_data WHERE id = 1"_s), 0);
}

void TestDeleteItem::withoutPhotoFolders()
{
    // Item 3 has no folder, and the photo folder itself is gone: the deletion makes it again, empty.
    m_fixture.form()->ZQuery1->setCurrentRow(2);
    QVERIFY(QDir(m_fixture.home().fotoDir()).removeRecursively());
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();
    // The question, then the refill of the reopened list, which misses its placeholder picture.
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    // The question is followed by one Critical box naming nofo.png.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].icon, MessageBox::Critical);
    QVERIFY2(shown[1].text.contains(u"nofo.png"_s), qPrintable(shown[1].text));

    QCOMPARE(count(u"SELECT count(*) FROM tvr_data WHERE id = 3"_s), 0);
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images WHERE data_id = 3"_s), 0);
    QVERIFY(QFileInfo(m_fixture.home().fotoDir()).isDir());
    QVERIFY(QDir(m_fixture.home().fotoDir()).isEmpty());
}

void TestDeleteItem::emptyListAsksNothing()
{
    // A folder for id 0 is created, so a deletion wrongly aimed at id 0 would show.
    QVERIFY(QDir().mkpath(itemFolder(0)));
    // "zzz" matches no item, so the list is empty when the entry is triggered.
    m_fixture.form()->ui->Edit1->setText(u"zzz"_s);
    QVERIFY(m_fixture.form()->ZQuery1->isEmpty());
    chooseUsun();

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, u"Brak zaznaczonego rekordu."_s);
    // A plain notice appears and no question is asked.
    QCOMPARE(shown[0].icon, MessageBox::NoIcon);
    // Nothing of the id 0 is touched.
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images WHERE data_id = 0"_s), 2);
    QVERIFY(QFileInfo(itemFolder(0)).isDir());
}

void TestDeleteItem::failedDeletionChangesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("message");

    // The write lock is taken on the fixture's connection, so the deletion's statements fail until
    // the ROLLBACK in undo.
    QTest::newRow("database locked by another writer")
        << u"BEGIN IMMEDIATE"_s << u"ROLLBACK"_s << u"database is locked"_s;
    // The photo rows go first; the item row then fails.
    QTest::newRow("second statement fails")
        << u"CREATE TRIGGER keep BEFORE DELETE ON tvr_data BEGIN SELECT RAISE(ABORT, 'item kept'); END"_s
        << u"DROP TRIGGER keep"_s << u"item kept"_s;
}

void TestDeleteItem::failedDeletionChangesNothing()
{
    QFETCH(QString, cause);
    QFETCH(QString, undo);
    QFETCH(QString, message);

    // The cause is applied before the deletion, and undo is run after it, so the second try below
    // can succeed.
    m_fixture.db().exec(cause);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    // The question is followed by one Critical box carrying SQLite's error.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].icon, MessageBox::Critical);
    QVERIFY2(shown[1].text.contains(message), qPrintable(shown[1].text));
    m_fixture.db().exec(undo);

    QCOMPARE(count(u"SELECT count(*) FROM tvr_data"_s), 3);
    // Item 1 keeps both photo rows. In the trigger row, this shows the photo-row deletion that ran
    // first was undone too.
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images WHERE data_id = 1"_s), 2);
    QVERIFY(QFileInfo::exists(itemFolder(1) + u"/zdj1.jpg"_s));
    QVERIFY(QFileInfo::exists(itemFolder(1) + u"/stare/starsze/zdj0.jpg"_s));
    // The list shows the same item still, and a second try deletes it.
    QVERIFY(m_fixture.form()->ZQuery1->isOpen());
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), 1);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QCOMPARE(count(u"SELECT count(*) FROM tvr_data WHERE id = 1"_s), 0);
    QVERIFY(!QFileInfo::exists(itemFolder(1)));
}

void TestDeleteItem::otherCopyChangedTheItem_data()
{
    QTest::addColumn<QStringList>("otherCopy"); // what another copy of the program wrote after this one's fill
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("photoRows");   // of the id 1 afterwards
    QTest::addColumn<QString>("shownAfter"); // the name shown then: the list and the item as stored now

    QTest::newRow("renamed meanwhile") << QStringList{u"UPDATE tvr_data SET nazwa = 'Rower górski' WHERE id = 1"_s}
                                       << u"Nie usunięto: ten przedmiot został w międzyczasie zmieniony."_s << qint64(2)
                                       << u"Rower górski"_s;
    QTest::newRow("deleted meanwhile") << QStringList{u"DELETE FROM tvr_data WHERE id = 1"_s}
                                       << u"Nie usunięto: tego przedmiotu nie ma już w bazie danych."_s << qint64(2)
                                       << u"Telefon"_s;
    // Ids are reused: the new item is another copy's, with a photo row of its own.
    QTest::newRow("its id taken by a new item")
        << QStringList{u"DELETE FROM tvr_images WHERE data_id = 1"_s, u"DELETE FROM tvr_data WHERE id = 1"_s,
                       u"INSERT INTO tvr_data (id, nazwa, numer_ident) VALUES (1, 'Telefon C', 'T-9')"_s,
                       u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'c.jpg', 1)"_s}
        << u"Nie usunięto: ten przedmiot został w międzyczasie zmieniony."_s << qint64(1) << u"Telefon C"_s;
}

void TestDeleteItem::otherCopyChangedTheItem()
{
    QFETCH(QStringList, otherCopy);
    QFETCH(QString, message);
    QFETCH(qint64, photoRows);
    QFETCH(QString, shownAfter);

    // Item 1 is current before the other copy writes, as it would be after this window's fill.
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), 1);
    for (const QString& sql : otherCopy)
        m_fixture.db().exec(sql);
    // The count is taken after the other copy's writes, so the comparison below shows this
    // deletion removed no row.
    const qint64 itemsBefore = count(u"SELECT count(*) FROM tvr_data"_s);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, u"Skasować Rower\nszosowy wraz ze zdjęciami?"_s);
    QCOMPARE(shown[1].text, message);
    QCOMPARE(shown[1].icon, MessageBox::Critical);
    QCOMPARE(count(u"SELECT count(*) FROM tvr_data"_s), itemsBefore);
    // The count is 2 where item 1's photo rows were left alone, and 1 where the other copy
    // replaced them with its own c.jpg row.
    QCOMPARE(count(u"SELECT count(*) FROM tvr_images WHERE data_id = 1"_s), photoRows);
    QVERIFY(QFileInfo::exists(itemFolder(1) + u"/zdj1.jpg"_s));
    QVERIFY(QFileInfo::exists(itemFolder(1) + u"/stare/starsze/zdj0.jpg"_s));

    // What is shown now is what is stored, and what a second try deletes.
    QCOMPARE(m_fixture.form()->ui->Memo1->text(), shownAfter);
    const qint64 shownId = m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    chooseUsun();
    const QList<MessageBox::Shown> again = MessageBox::takeShown();
    QCOMPARE(again.size(), 1);
    // The retry asks with the name now shown, and it deletes the id now shown.
    QCOMPARE(again[0].text, u"Skasować "_s + shownAfter + u" wraz ze zdjęciami?"_s);
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_data WHERE id = ?"_s, {shownId}).toInt(), 0);
}

ZELT_TEST_MAIN(TestDeleteItem)
#include "test_deleteitem.moc"
