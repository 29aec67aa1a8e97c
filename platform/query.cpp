/*
 * Runs a statement with named parameters and holds its result in memory as one value list per
 * column, plus a list of the source row indices that pass the filters and a current row among
 * those. open() and refresh() go through reread(), which emits the reset signals around readRows()
 * and then lets a callback pick the current row. readRows() builds everything in locals and swaps
 * them in only once the read and the filtering have succeeded. Columns outside the kept fields are
 * read by key in currentRecord() and cached in m_record until the current row moves or the rows
 * are read again.
 */
#include "query.h"

#include "database.h"
#include "querysql.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace querysql;

Query::Query(Connection* connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
}

void Query::setSql(const QString& sql)
{
    m_sql = sql;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // Both "id" and ":id" name the same placeholder, and setting it again replaces its value
    // rather than binding it twice.
    const QString placeholder = name.startsWith(u':') ? name : u':' + name;
    for (auto& param : m_params) {
        if (param.first == placeholder) {
            param.second = value;
            return;
        }
    }
    m_params.emplace_back(placeholder, value);
}

void Query::setKeptFields(const QStringList& fields, const QString& keyField)
{
    m_keptFields = fields;
    m_keyField = keyField;
    // The key field is always held, and put first when it was missing, so refresh() and the reads
    // by key can find the current row's key among the kept columns.
    if (!keyField.isEmpty() && !m_keptFields.contains(keyField))
        m_keptFields.prepend(keyField);
}

QString Query::readSql() const
{
    if (m_keptFields.isEmpty())
        return m_sql;
    // The statement in force stays as given; the engine flattens the outer projection into it.
    QStringList columns;
    for (const QString& field : m_keptFields)
        columns.append(columnName(field));
    // With kept fields id and name, the read becomes SELECT followed by the two names passed
    // through columnName, then fromStatement(m_sql), so the statement's own joins and conditions
    // still apply.
    return u"SELECT "_s + columns.join(u", "_s) + fromStatement(m_sql);
}

void Query::readRows()
{
    QSqlQuery query = runStatement(m_connection, readSql(), m_params);

    const QSqlRecord record = query.record();
    QStringList names;
    QList<QVariantList> columns(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));

    // Counted apart from the column lists so that the count holds even when the statement has no
    // columns.
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns.size(); ++i)
            columns[i].append(query.value(i));
        ++rows;
    }
    // An error while stepping ends next() just like the last row does, so it is checked here;
    // throwing before any member is replaced lets reread() clear the rows itself.
    if (query.lastError().isValid())
        throw DatabaseError::from(query.lastError());
    query.finish();
    // The indices come back ascending, which the binary search in rowOf relies on.
    std::vector<int> passing = passingRows(m_filters, names, columns, rows);

    m_fieldNames = std::move(names);
    m_columns = std::move(columns);
    m_rowCount = rows;
    m_rows = std::move(passing);
    // A cached record or a pending edit belongs to the old rows, so both are dropped.
    m_record.reset();
    m_pending.reset();
}

int Query::rowOf(int source) const
{
    // With m_rows {2, 5, 9}, source 5 gives position 1 and source 6 gives -1.
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), source);
    return found != m_rows.end() && *found == source ? int(found - m_rows.begin()) : -1;
}

void Query::reread(const std::function<int()>& rowAfter)
{
    const bool wasOpen = m_open;
    emit rowsAboutToReset();
    // Left false when readRows() throws, so a failed open or refresh leaves the query closed and
    // empty.
    m_open = false;
    try {
        readRows();
    } catch (...) {
        clearRows();
        emit rowsReset();
        if (wasOpen)
            emit currentRowChanged(-1);
        throw;
    }
    m_open = true;
    // Called only once the new rows are in place, so the callback can search them; its result is
    // used as given.
    m_current = rowAfter();
    emit rowsReset();
    emit currentRowChanged(m_current);
    emit dataChanged();
}

void Query::open()
{
    reread([this] { return m_rows.empty() ? -1 : 0; });
}

void Query::close()
{
    // Closing a closed query emits nothing.
    if (!m_open)
        return;
    emit rowsAboutToReset();
    m_open = false;
    clearRows();
    emit rowsReset();
    emit currentRowChanged(-1);
}

void Query::clearRows()
{
    m_pending.reset();
    m_rowCount = 0;
    m_rows.clear();
    m_current = -1;
    m_fieldNames.clear();
    m_columns.clear();
    m_record.reset();
}

void Query::refresh()
{
    if (!m_open) {
        open();
        return;
    }
    // The key is taken before the read replaces the columns, and its column is looked up again
    // inside the callback because the field list can differ afterwards.
    const int keyColumn = keptColumn(m_keyField);
    const QVariant key = keyColumn >= 0 && m_current >= 0 ? value(m_current, keyColumn) : QVariant();
    const int oldRow = m_current;
    reread([&] {
        // If the key is gone and the old row was 7 while 5 rows are left, row 4 becomes current;
        // with no key at all the same clamp applies.
        const int row = key.isValid() ? findRow(keptColumn(m_keyField), key) : -1;
        if (row >= 0)
            return row;
        // The row is gone, or no longer passes: the nearest one that is left.
        return m_rows.empty() ? -1 : std::clamp(oldRow, 0, rowCount() - 1);
    });
}

void Query::execSql()
{
    // Reset first so that a statement that throws leaves rowsAffected() at 0.
    m_rowsAffected = 0;
    QSqlQuery query = runStatement(m_connection, m_sql, m_params);
    m_rowsAffected = query.numRowsAffected();
    query.finish();
}

void Query::setCurrentRow(int row)
{
    if (m_rows.empty())
        return;
    // On 4 rows, 10 gives row 3 and -5 gives row 0; nothing is emitted when the row does not
    // change.
    row = std::clamp(row, 0, rowCount() - 1);
    if (row == m_current)
        return;
    m_current = row;
    m_record.reset();
    emit currentRowChanged(m_current);
    emit dataChanged();
}

void Query::setRecNo(int recNo)
{
    // Counted from 1, so setRecNo(1) selects row 0; setRecNo(0) is clamped to row 0 as well.
    setCurrentRow(recNo - 1);
}

bool Query::locate(const QString& field, const QVariant& value)
{
    // An empty or unkept field gives column -1, findRow then gives -1, and locate returns false
    // without moving.
    const int row = findRow(keptColumn(field), value);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

int Query::findRow(int keptColumn, const QVariant& value) const
{
    if (keptColumn < 0)
        return -1;
    const QVariantList& column = m_columns[keptColumn];
    for (int row = 0; row < rowCount(); ++row) {
        // Only the rows that pass are searched, through m_rows, and values compare with QVariant
        // equality.
        if (column[m_rows[row]] == value)
            return row;
    }
    return -1;
}

int Query::keptColumn(const QString& field) const
{
    return field.isEmpty() ? -1 : int(m_fieldNames.indexOf(field));
}

QVariant Query::value(int row, const QString& field) const
{
    const int column = keptColumn(field);
    if (column < 0 || row < 0 || row >= rowCount())
        return {};
    return value(row, column);
}

const QSqlRecord& Query::currentRecord() const
{
    if (!m_record) {
        // The parameters are copied so that the key binding never lands in m_params. The key comes
        // through value(), so on a pending row it is the typed key.
        auto params = m_params;
        params.emplace_back(keyParam, value(m_current, m_keyField));
        const QString sql = u"SELECT *"_s + fromStatement(m_sql) + u" WHERE "_s + columnName(m_keyField) + u" = "_s
                            + keyParam;
        QSqlQuery query = runStatement(m_connection, sql, params);
        m_recordStored = query.next(); // a row deleted since it was read leaves every field null
        QSqlRecord record = query.record();
        query.finish();
        m_record = std::move(record);
    }
    return *m_record;
}

QVariant Query::field(const QString& name) const
{
    if (m_current < 0)
        return {};
    // A kept field is answered from memory. Without kept fields every column is held, so an
    // unknown name is an error; without a key field the other columns cannot be read and give
    // null.
    const int column = keptColumn(name);
    if (column >= 0)
        return value(m_current, column);
    if (m_keptFields.isEmpty())
        throw noSuchColumn(name); // every column of the statement is held
    if (m_keyField.isEmpty())
        return {};
    const QSqlRecord& record = currentRecord();
    const int index = record.indexOf(name);
    if (index < 0)
        throw noSuchColumn(name);
    return record.value(index);
}

std::optional<QSqlRecord> Query::readCurrentRow()
{
    if (m_current < 0)
        return std::nullopt;
    // Dropped so that the record is read anew rather than taken from the cache.
    m_record.reset();
    const QSqlRecord& record = currentRecord();
    if (!m_recordStored)
        return std::nullopt;
    return record;
}

QString Query::fieldAsString(const QString& name) const
{
    return field(name).toString();
}

qint64 Query::fieldAsInteger(const QString& name) const
{
    return field(name).toLongLong();
}

QString boundText(const QString& text)
{
    // Only a null text changes; an empty or any other text passes through as it is.
    return text.isNull() ? u""_s : text;
}

bool idStored(Query* query, const QString& table, qint64 id)
{
    // Closed and cleared first so that the previous statement's bindings do not carry over to the
    // id lookup.
    query->close();
    query->clearParams();
    query->setSql(u"SELECT id FROM "_s + columnName(table) + u" WHERE id = :id"_s);
    query->setParam(u"id"_s, id);
    query->open();
    const bool stored = !query->isEmpty();
    query->close();
    return stored;
}
