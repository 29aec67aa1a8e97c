// The program's seven forms as the entry creates and frees them.

#include "support/testsupport.h"

#include "app/forms.h"
#include "kinds/rodzajdodaj.h"
#include "kinds/rodzaje.h"
#include "kinds/rodzajzmien.h"
#include "platform/query.h"
#include "register/dodajprzedmiot.h"
#include "register/imageshow.h"
#include "register/main.h"
#include "register/opro.h"

#include <QDir>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createdInOrderAndHidden();
    void fileThatIsNotADatabase();
    void noFurtherFormWithoutADatabase();

private:
    // The home is created anew in init and reset last in cleanup, after the forms and seams that
    // use it are finished.
    std::unique_ptr<TempHome> m_home;
};

void TestForms::init()
{
    m_home = std::make_unique<TempHome>();
    startSeams();
}

void TestForms::cleanup()
{
    // This runs even when a test has already freed the forms, or when start-up made only the first
    // form.
    freeForms();
    finishSeams();
    m_home.reset();
}

void TestForms::createdInOrderAndHidden()
{
    QStringList order;
    QList<QPointer<QWidget>> forms;
    // The callback receives each form as it is created. QPointer lets the test see each one become
    // null once it is freed.
    createForms([&](QWidget* form) {
        order.append(QString::fromLatin1(form->metaObject()->className()));
        forms.append(form);
    });
    QCOMPARE(order, (QStringList{u"TForm1"_s, u"TImageShowForm"_s, u"TDodajPrzedmiotForm"_s, u"TEditRodzaje"_s,
                                 u"TDodajRodzaj"_s, u"TOProgramie"_s, u"TZmienRodzaj"_s}));
    QCOMPARE(forms[0].data(), Form1);
    QCOMPARE(forms[3].data(), EditRodzaje);
    QCOMPARE(forms[5].data(), OProgramie);
    // The hidden dictionary opened its list at creation; the others ran nothing that shows.
    QVERIFY(EditRodzaje->ZQuery1->isOpen());
    // EditRodzaje's list shows the 19 kinds a fresh register is created with.
    QCOMPARE(EditRodzaje->ZQuery1->rowCount(), 19);
    QVERIFY(MessageBox::takeShown().isEmpty());

    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Index 0, Form1, is skipped, since it is the one form that was shown.
    for (int i = 1; i < forms.size(); ++i)
        QVERIFY2(!forms[i]->isVisible(), qPrintable(order[i]));

    freeForms();
    for (const QPointer<QWidget>& form : forms)
        QVERIFY(form.isNull());
    // Freeing the forms also resets the global pointer, not only the widgets.
    QCOMPARE(Form1, nullptr);
}

void TestForms::fileThatIsNotADatabase()
{
    QVERIFY(QDir().mkpath(m_home->dataDir()));
    // 4096 bytes of 'x' give an existing file that is not an SQLite database.
    writeFile(m_home->databaseFile(), QByteArray(4096, 'x'));

    QStringList order;
    createForms([&](QWidget* form) { order.append(QString::fromLatin1(form->metaObject()->className())); });

    // The kind list's fill, then the dictionary's opening; every form is still made.
    QCOMPARE(order.size(), 7);
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    // One critical box comes from each of the two forms that open the file at creation. Creation
    // still goes on through all seven.
    QCOMPARE(boxes.size(), 2);
    for (const MessageBox::Shown& box : boxes) {
        QCOMPARE(box.icon, MessageBox::Critical);
        QVERIFY2(box.text.contains(u"file is not a database"_s), qPrintable(box.text));
    }
    QVERIFY(!Form1->ZQuery1->isOpen());
    QVERIFY(!EditRodzaje->ZQuery1->isOpen());
}

void TestForms::noFurtherFormWithoutADatabase()
{
    // When the register cannot be created, only TForm1 is made and it reports startupFailed.
    // Neither EditRodzaje nor ZmienRodzaj is made, and no box is shown.
    QVERIFY(QDir().mkpath(m_home->databaseFile())); // a folder where the file should be

    QStringList order;
    createForms([&](QWidget* form) { order.append(QString::fromLatin1(form->metaObject()->className())); });
    QCOMPARE(order, QStringList{u"TForm1"_s});
    QVERIFY(Form1->startupFailed());
    QCOMPARE(EditRodzaje, nullptr);
    QCOMPARE(ZmienRodzaj, nullptr);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

ZELT_TEST_MAIN(TestForms)
#include "test_forms.moc"
