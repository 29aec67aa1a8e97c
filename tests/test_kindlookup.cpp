// Turning kind names into ids and back, and filling the kind box.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/query.h"
#include "register/main.h"
#include "ui_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestKindLookup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kindId_data();
    void kindId();
    void kindName_data();
    void kindName();
    void emptyAndZeroAskNothing();
    void lookupRestoresTheWorkingStatement();
    void errorsPassToTheCaller();
    void comboOrderAndEntries();

private:
    RegisterFixture m_fixture;
};

void TestKindLookup::init()
{
    m_fixture.start();
    // Kinds the lookups must tell apart: ids 25 to 31.
    for (const QString& name : {u"O'Brien"_s, u"Dubel"_s, u"Dubel"_s, QString(), u" Rower"_s, u"Łódź"_s, u"Zegar"_s})
        m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (nazwa) VALUES (?)"_s, {name});
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (id, nazwa) VALUES (-3, 'Ujemny')"_s);
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (id, nazwa) VALUES (40, NULL)"_s);
    // Cut to 32 bits, this id would read as 1, "Rower".
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (id, nazwa) VALUES (4294967297, 'Kosiarka')"_s);
    QVERIFY(!m_fixture.startWindow()->startupFailed());
}

void TestKindLookup::cleanup()
{
    m_fixture.finish();
}

void TestKindLookup::kindId_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("id");
    QTest::newRow("seed kind") << u"Rower"_s << qint64(1);
    QTest::newRow("polish letters") << u"Samochód osobowy"_s << qint64(12);
    QTest::newRow("letter case differs") << u"rower"_s << qint64(0);
    QTest::newRow("leading blank is its own kind") << u" Rower"_s << qint64(29);
    QTest::newRow("trailing blank") << u"Rower "_s << qint64(0);
    QTest::newRow("single quote") << u"O'Brien"_s << qint64(25);
    QTest::newRow("two of one name: the higher id") << u"Dubel"_s << qint64(27);
    QTest::newRow("no such kind") << u"Skuter"_s << qint64(0);
    QTest::newRow("injection stays a name") << u"x' OR '1'='1"_s << qint64(0);
    QTest::newRow("id beyond 32 bits") << u"Kosiarka"_s << qint64(4294967297);
}

void TestKindLookup::kindId()
{
    QFETCH(QString, name);
    QFETCH(qint64, id);
    QCOMPARE(m_fixture.form()->GetRodzajId(name), id);
}

void TestKindLookup::kindName_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("seed kind") << qint64(1) << u"Rower"_s;
    QTest::newRow("last seed kind") << qint64(24) << u"sdadasd"_s;
    QTest::newRow("never given") << qint64(17) << QString();
    QTest::newRow("negative ids are looked up too") << qint64(-3) << u"Ujemny"_s;
    QTest::newRow("missing name") << qint64(40) << QString();
    QTest::newRow("quote in the name") << qint64(25) << u"O'Brien"_s;
    QTest::newRow("id beyond 32 bits") << qint64(4294967297) << u"Kosiarka"_s;
}

void TestKindLookup::kindName()
{
    QFETCH(qint64, id);
    QFETCH(QString, name);
    QCOMPARE(m_fixture.form()->GetRodzajIdTxt(id), name);
}

void TestKindLookup::emptyAndZeroAskNothing()
{
    // With the table gone any query would fail: these two must not run one.
    m_fixture.db().exec(u"DROP TABLE tvr_rodzaj"_s);
    m_fixture.form()->ZQuery2->setSql(u"SELECT 1"_s);
    QCOMPARE(m_fixture.form()->GetRodzajId(QString()), 0);
    QCOMPARE(m_fixture.form()->GetRodzajIdTxt(0), QString());
    QCOMPARE(m_fixture.form()->ZQuery2->sql(), u"SELECT 1"_s);
}

void TestKindLookup::lookupRestoresTheWorkingStatement()
{
    const QString other = u"SELECT * FROM tvr_images WHERE data_id = 1"_s;
    m_fixture.form()->ZQuery2->setSql(other);
    QCOMPARE(m_fixture.form()->GetRodzajId(u"Tablet"_s), 5);
    QCOMPARE(m_fixture.form()->ZQuery2->sql(), other);
    QVERIFY(!m_fixture.form()->ZQuery2->isOpen());
    QCOMPARE(m_fixture.form()->GetRodzajIdTxt(5), u"Tablet"_s);
    QCOMPARE(m_fixture.form()->ZQuery2->sql(), other);
    QVERIFY(!m_fixture.form()->ZQuery2->isOpen());
}

void TestKindLookup::errorsPassToTheCaller()
{
    m_fixture.db().exec(u"DROP TABLE tvr_rodzaj"_s);
    m_fixture.form()->ZQuery2->setSql(u"SELECT 1"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_fixture.form()->GetRodzajId(u"Rower"_s));
    // The saved statement is put back on the normal way out only; every user sets its own anyway.
    QVERIFY(m_fixture.form()->ZQuery2->sql().contains(u"WHERE nazwa = "_s));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_fixture.form()->GetRodzajIdTxt(1));

    QComboBox* box = m_fixture.form()->ui->ComboBox1;
    box->setCurrentIndex(-1);
    box->setEditText(u"Wybierz rodzaj"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_fixture.form()->WypelnijCombo());
    QCOMPARE(box->count(), 0);
    QCOMPARE(box->currentText(), u"Wybierz rodzaj"_s);
    QVERIFY(MessageBox::takeShown().isEmpty()); // shown by whoever called them, not here
}

void TestKindLookup::comboOrderAndEntries()
{
    // Byte order of UTF-8: capitals, then small letters, then letters with diacritics.
    const QStringList expected = {
        QString(),
        QString(),
        u" Rower"_s,
        u"Dubel"_s,
        u"Dubel"_s,
        u"Hulajnoga"_s,
        u"Hulajnoga elektryczna"_s,
        u"Inne"_s,
        u"Komputer"_s,
        u"Kosiarka"_s,
        u"Laptop"_s,
        u"Motocykl"_s,
        u"Motorower"_s,
        u"O'Brien"_s,
        u"Rower"_s,
        u"Rower elektryczny"_s,
        u"Samochód osobowy"_s,
        u"Tablet"_s,
        u"Telefon"_s,
        u"Ujemny"_s,
        u"Zegar"_s,
        u"aaa"_s,
        u"aaaa"_s,
        u"bbb"_s,
        u"ccc"_s,
        u"ddd"_s,
        u"qqq"_s,
        u"sdadasd"_s,
        u"Łódź"_s,
    };
    QComboBox* box = m_fixture.form()->ui->ComboBox1;
    // NULL and the empty name both give an empty entry; their order between them is not defined.
    QCOMPARE(comboItems(box), expected);

    // A refill replaces only the entries: the chosen text and the selection stay as the box had them.
    box->setCurrentIndex(-1);
    box->setEditText(u"Wybierz rodzaj"_s);
    m_fixture.db().exec(u"INSERT INTO tvr_rodzaj (nazwa) VALUES ('Nowy')"_s);
    m_fixture.form()->WypelnijCombo();
    QCOMPARE(box->count(), expected.size() + 1);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), u"Wybierz rodzaj"_s);
    QVERIFY(!m_fixture.form()->ZQuery2->isOpen());
}

ZELT_TEST_MAIN(TestKindLookup)
#include "test_kindlookup.moc"
