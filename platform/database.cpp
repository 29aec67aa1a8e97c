/*
 * Wraps Qt's SQL module for the program: Connection keeps the settings of one named QSQLITE
 * connection, and handle() opens it on first use, so startTransaction(), commit(), rollback() and
 * executeDirect() connect by themselves. Connection records whether it began a transaction, so
 * rollback() does nothing outside one. ReadTransaction begins a transaction only when none is
 * running, commits it in finish(), and otherwise rolls it back in its destructor. Every failure is
 * thrown as DatabaseError.
 */
#include "database.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

DatabaseError::DatabaseError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

DatabaseError DatabaseError::from(const QSqlError& error)
{
    // The engine's text says what went wrong; the driver's text only says which call failed.
    const QString engine = error.databaseText();
    return DatabaseError(engine.isEmpty() ? error.driverText() : engine);
}

Connection::Connection(QString name)
    : m_name(std::move(name))
{
}

Connection::~Connection()
{
    disconnect();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setDatabase(const QString& path)
{
    m_database = path;
}

void Connection::setProperty(const QString& key, const QString& value)
{
    // The prefix includes '=', so the key "host" matches "host=x" but not "hostname=y".
    const QString prefix = key + u'=';
    for (QString& entry : m_properties) {
        if (entry.startsWith(prefix)) {
            entry = prefix + value;
            return;
        }
    }
    m_properties.append(prefix + value);
}

QString Connection::property(const QString& key) const
{
    const QString prefix = key + u'=';
    for (const QString& entry : m_properties) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return {};
}

bool Connection::isConnected() const
{
    // Passing false looks up the registered connection without opening it.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::connect()
{
    if (isConnected())
        return;
    // QSQLITE would open a private temporary database instead and fail later with "no such table".
    if (m_database.isEmpty())
        throw DatabaseError(u"Brak połączenia z bazą danych."_s);
    if (m_protocol != u"sqlite"_s)
        throw DatabaseError(u"Nieznany protokół bazy danych: \"%1\""_s.arg(m_protocol));
    // Removes a registered but closed connection of this name, so addDatabase() does not meet a
    // duplicate name.
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    if (!db.isValid())
        throw DatabaseError::from(db.lastError());
    db.setDatabaseName(m_database);
    // A locked database is reported at once rather than after a silent wait.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        // Drops the last handle copy before removeDatabase(), so the name is not removed while
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DatabaseError::from(error);
    }
}

void Connection::disconnect()
{
    // Cleared first, so a later rollback() on the closed connection does nothing.
    m_inTransaction = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // Scoped so this copy is gone before removeDatabase() runs.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::handle()
{
    connect();
    return QSqlDatabase::database(m_name, false);
}

void Connection::startTransaction()
{
    QSqlDatabase db = handle();
    if (!db.transaction())
        throw DatabaseError::from(db.lastError());
    // Set only after the engine accepted the BEGIN.
    m_inTransaction = true;
}

void Connection::commit()
{
    QSqlDatabase db = handle();
    if (!db.commit())
        throw DatabaseError::from(db.lastError());
    m_inTransaction = false;
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    // Cleared before the attempt, so a failed rollback is not retried.
    m_inTransaction = false;
    QSqlDatabase db = handle();
    if (!db.rollback())
        throw DatabaseError::from(db.lastError());
}

void Connection::executeDirect(const QString& sql)
{
    QSqlQuery query(handle());
    if (!query.exec(sql))
        throw DatabaseError::from(query.lastError());
}

ReadTransaction::ReadTransaction(Connection* connection)
    : m_connection(connection)
{
    // Inside an outer transaction it neither begins nor ends one; the outer owner does both.
    if (!connection->inTransaction()) {
        connection->startTransaction();
        m_begun = true;
    }
}

ReadTransaction::~ReadTransaction()
{
    if (!m_begun)
        return;
    try {
        m_connection->rollback();
    } catch (const DatabaseError&) {
        // The read's own error, on its way out, is the one to show.
    }
}

void ReadTransaction::finish()
{
    if (!m_begun)
        return;
    // A commit that fails leaves it to the destructor's rollback.
    m_connection->commit();
    // Cleared only after a successful commit; otherwise the destructor still rolls back.
    m_begun = false;
}
