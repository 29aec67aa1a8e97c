#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QSqlError;

// A failed database action, carrying the engine's own message.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message);
    static DatabaseError from(const QSqlError& error);
};

// A named connection to one database file. The protocol and the properties are recorded settings;
// the driver is chosen by the protocol and the file opened on connect(). A connection that was never
// given its file refuses to connect.
class Connection
{
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }

    const QString& protocol() const { return m_protocol; }
    void setProtocol(const QString& protocol) { m_protocol = protocol; }

    const QString& database() const { return m_database; }
    void setDatabase(const QString& path);

    // "key=value" entries in the order they were given.
    const QStringList& properties() const { return m_properties; }
    void setProperties(const QStringList& properties) { m_properties = properties; }
    // Replaces the value of the entry named key, or appends "key=value" when there is none.
    void setProperty(const QString& key, const QString& value);
    QString property(const QString& key) const;

    bool isConnected() const;
    // Throws DatabaseError when no file is set, the protocol is unknown or the file cannot be opened.
    void connect();
    void disconnect();

    // The open database handle; connects first when the connection is still closed.
    QSqlDatabase handle();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Runs one statement without parameters and without reading rows.
    void executeDirect(const QString& sql);

private:
    QString m_name;
    QString m_protocol;
    QString m_database;
    QStringList m_properties;
    bool m_inTransaction = false;
};

// Statements that read one state of the database: what another connection commits meanwhile shows in all of
// them or in none. Nothing is written in it. Begun unless the connection is in a transaction already.
class ReadTransaction
{
public:
    explicit ReadTransaction(Connection* connection);
    // Ends it, when finish() did not, on the way out of a failed read.
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // Ends it; DatabaseError when that fails.
    void finish();

private:
    Connection* m_connection;
    bool m_begun = false;
};
