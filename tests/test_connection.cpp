// A connection's settings and the errors of connecting.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/query.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks Connection from platform/database.h: its properties kept as "key=value" strings, its
// connected state, connecting on the first statement a Query runs, and the DatabaseError thrown
// when connecting fails. init builds the register's connection from the fixture's home folder.
// cleanup drops that connection before finishing the fixture.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectionProperties();
    void connectFailures_data();
    void connectFailures();

private:
    RegisterFixture m_fixture;
    // Reset first in cleanup, so the connection is gone before the fixture finishes.
    std::unique_ptr<Connection> m_connection;
};

void TestConnection::init()
{
    m_fixture.start();
    m_connection = registerConnection(m_fixture.home());
}

void TestConnection::cleanup()
{
    m_connection.reset();
    m_fixture.finish();
}

void TestConnection::connectionProperties()
{
    Connection& c = *m_connection;
    c.setProperties({u"RawStringEncoding=DB_CP"_s});
    c.setProperty(u"Undefined_Varchar_AsString_Length"_s, u"255"_s);
    // Setting a key that already exists replaces its value in place. Setting 255 and then 300
    // leaves one entry, "Undefined_Varchar_AsString_Length=300", listed after RawStringEncoding.
    c.setProperty(u"Undefined_Varchar_AsString_Length"_s, u"300"_s);
    QCOMPARE(c.properties(), (QStringList{u"RawStringEncoding=DB_CP"_s, u"Undefined_Varchar_AsString_Length=300"_s}));
    QCOMPARE(c.property(u"RawStringEncoding"_s), u"DB_CP"_s);
    // A key that was never set gives a null QString.
    QCOMPARE(c.property(u"Missing"_s), QString());

    QVERIFY(!c.isConnected());
    c.connect();
    QVERIFY(c.isConnected());
    c.disconnect();
    QVERIFY(!c.isConnected());
    // The first statement connects a closed connection.
    Query query(&c);
    query.setSql(u"SELECT 1 AS one"_s);
    // No connect() is called before open(). The connected state afterwards shows that the Query
    // connected on its own.
    query.open();
    QVERIFY(c.isConnected());
}

void TestConnection::connectFailures_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("database"); // inside the home folder; none is given when empty
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown protocol") << u"postgresql"_s << u"x.db"_s << u"Nieznany protokół"_s;
    QTest::newRow("folder missing") << u"sqlite"_s << u"brak/x.db"_s << u"unable to open database file"_s;
    // As after a start-up that stopped before the path was set: not an empty database of the driver's own.
    QTest::newRow("no file given") << u"sqlite"_s << QString() << u"Brak połączenia z bazą danych."_s;
}

void TestConnection::connectFailures()
{
    QFETCH(QString, protocol);
    QFETCH(QString, database);
    QFETCH(QString, message);
    // A fresh Connection, apart from the register's own, so its failures leave the fixture's
    // connection alone.
    Connection c(u"failing"_s);
    c.setProtocol(protocol);
    if (!database.isEmpty())
        c.setDatabase(m_fixture.home().path() + u'/' + database);
    // Taken before connecting and compared at the end, which shows a failed connect leaves no new
    // file or folder in the home folder.
    const QStringList before = QDir(m_fixture.home().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    try {
        c.connect();
        // Reached only if connect() returns instead of throwing a DatabaseError.
        QFAIL("connect succeeded");
    } catch (const DatabaseError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
    QVERIFY(!c.isConnected());

    // A statement connects first and meets the same error.
    Query query(&c);
    query.setSql(u"SELECT count(*) FROM tvr_rodzaj"_s);
    try {
        query.open();
        QFAIL("open succeeded");
    } catch (const DatabaseError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
    QVERIFY(!query.isOpen());
    QVERIFY(!c.isConnected());
    // The home folder's entries are unchanged. For example, no x.db was created by either failed
    // attempt.
    QCOMPARE(QDir(m_fixture.home().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

ZELT_TEST_MAIN(TestConnection)
#include "test_connection.moc"
