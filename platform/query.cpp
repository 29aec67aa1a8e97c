#include "query.h"

#include "database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString keyParam = u":zelt_key"_s;

// A name for a statement wrapped in ours. Back-quoted, unlike double-quoted, a name the statement lacks is
// an error ("no such column") instead of being read as a string literal of its own text.
QString columnName(const QString& field)
{
    return u'`' + QString(field).replace(u'`', u"``"_s) + u'`';
}

// The statement without what follows its last token: a trailing ";", whitespace, "--" and "/* */" comments
// (SQLite lets the last one run to the end), which would otherwise swallow or break the wrapping.
QString innerStatement(const QString& sql)
{
    const qsizetype size = sql.size();
    qsizetype end = 0; // past the last token that is not ";"
    qsizetype i = 0;
    while (i < size) {
        const QChar c = sql[i];
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            i = sql.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < size && sql[i + 1] == u'*') {
            i = sql.indexOf(u"*/"_s, i + 2);
            if (i < 0)
                break;
            i += 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // Quoted text or a quoted name runs to its closing mark; a doubled mark stands for itself.
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < size) {
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < size && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            end = i;
        } else {
            end = ++i;
        }
    }
    return sql.left(end);
}

DatabaseError noSuchColumn(const QString& name)
{
    return DatabaseError(u"no such column: "_s + name);
}

// The statement as a table of ours: on a line of its own, so that nothing in it reaches our text.
QString fromStatement(const QString& sql)
{
    return u" FROM (\n"_s + innerStatement(sql) + u"\n)"_s;
}

} // namespace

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
    return u"SELECT "_s + columns.join(u", "_s) + fromStatement(m_sql);
}

namespace {

QSqlQuery runStatement(Connection* connection, const QString& sql,
                       const std::vector<std::pair<QString, QVariant>>& params)
{
    QSqlQuery query(connection->handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError::from(query.lastError());
    for (const auto& [name, value] : params)
        query.bindValue(name, value); // a name the statement lacks is passed over
    if (!query.exec())
        throw DatabaseError::from(query.lastError());
    return query;
}

} // namespace

void Query::readRows()
{
    QSqlQuery query = runStatement(m_connection, readSql(), m_params);

    const QSqlRecord record = query.record();
    QStringList names;
    QList<QVariantList> columns(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));

    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns.size(); ++i)
            columns[i].append(query.value(i));
        ++rows;
    }
    if (query.lastError().isValid())
        throw DatabaseError::from(query.lastError());
    query.finish();
    std::vector<int> passing = passingRows(m_filters, names, columns, rows);

    m_fieldNames = std::move(names);
    m_columns = std::move(columns);
    m_rowCount = rows;
    m_rows = std::move(passing);
    m_record.reset();
    m_pending.reset();
}

namespace {

bool isEmptyValue(const QVariant& value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

std::vector<int> Query::passingRows(const QList<RowFilter>& filters, const QStringList& fieldNames,
                                    const QList<QVariantList>& columns, int rowCount)
{
    struct Test
    {
        const QVariantList* column;
        RowFilter::Match match;
        QVariant value;
    };
    std::vector<Test> tests;
    for (const RowFilter& filter : filters) {
        const qsizetype column = fieldNames.indexOf(filter.field);
        if (filter.field.isEmpty() || column < 0)
            throw noSuchColumn(filter.field);
        tests.push_back({&columns[column], filter.match, filter.value});
    }

    std::vector<int> rows;
    rows.reserve(size_t(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        bool passes = true;
        for (const Test& test : tests) {
            const QVariant& value = (*test.column)[row];
            switch (test.match) {
            case RowFilter::Match::Empty:
                passes = isEmptyValue(value);
                break;
            case RowFilter::Match::NotEmpty:
                passes = !isEmptyValue(value);
                break;
            case RowFilter::Match::Equal:
                passes = !value.isNull() && value == test.value;
                break;
            }
            if (!passes)
                break;
        }
        if (passes)
            rows.push_back(row);
    }
    return rows;
}

int Query::rowOf(int source) const
{
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), source);
    return found != m_rows.end() && *found == source ? int(found - m_rows.begin()) : -1;
}

void Query::reread(const std::function<int()>& rowAfter)
{
    const bool wasOpen = m_open;
    emit rowsAboutToReset();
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
    m_current = rowAfter();
    emit rowsReset();
    emit currentRowChanged(m_current);
    emit dataChanged();
}

void Query::setFilters(const QList<RowFilter>& filters)
{
    if (filters == m_filters)
        return;
    // A filter could hide the row being edited; it is written or given up first.
    if (m_pending)
        throw DatabaseError(u"Najpierw zapisz albo cofnij zmiany wiersza."_s);
    if (!m_open) {
        // Checked against the fields when the rows are read.
        m_filters = filters;
        return;
    }
    // The new rows are worked out whole before anything changes, so a bad filter leaves everything as it was.
    std::vector<int> rows = passingRows(filters, m_fieldNames, m_columns, m_rowCount);
    m_filters = filters;
    const int oldSource = m_current >= 0 ? m_rows[m_current] : -1;
    emit rowsAboutToReset();
    m_rows = std::move(rows);
    m_current = oldSource >= 0 ? rowOf(oldSource) : -1;
    if (m_current < 0 && !m_rows.empty())
        m_current = 0;
    const int newSource = m_current >= 0 ? m_rows[m_current] : -1;
    if (newSource != oldSource)
        m_record.reset();
    emit rowsReset();
    emit currentRowChanged(m_current);
    if (newSource != oldSource)
        emit dataChanged();
}

QVariantList Query::distinctValues(const QString& field) const
{
    const int column = keptColumn(field);
    if (column < 0)
        return {};
    std::vector<QVariant> numbers;
    std::vector<QString> texts;
    std::vector<QByteArray> blobs;
    {
        // Most columns repeat their values, so only the distinct ones get sorted.
        QSet<QString> seenTexts;
        for (const QVariant& value : m_columns[column]) {
            if (isEmptyValue(value))
                continue;
            switch (value.typeId()) {
            case QMetaType::QString: {
                const QString text = value.toString();
                if (!seenTexts.contains(text)) {
                    seenTexts.insert(text);
                    texts.push_back(text);
                }
                break;
            }
            case QMetaType::QByteArray:
                blobs.push_back(value.toByteArray());
                break;
            default:
                numbers.push_back(value);
                break;
            }
        }
    }
    const auto numberLess = [](const QVariant& a, const QVariant& b) {
        const bool integers = a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double;
        return integers ? a.toLongLong() < b.toLongLong() : a.toDouble() < b.toDouble();
    };
    const auto numberEqual = [&](const QVariant& a, const QVariant& b) {
        return !numberLess(a, b) && !numberLess(b, a);
    };
    std::sort(numbers.begin(), numbers.end(), numberLess);
    numbers.erase(std::unique(numbers.begin(), numbers.end(), numberEqual), numbers.end());
    std::sort(texts.begin(), texts.end());
    std::sort(blobs.begin(), blobs.end());
    blobs.erase(std::unique(blobs.begin(), blobs.end()), blobs.end());

    QVariantList values;
    values.reserve(qsizetype(numbers.size() + texts.size() + blobs.size()));
    for (QVariant& number : numbers)
        values.append(std::move(number));
    for (QString& text : texts)
        values.append(std::move(text));
    for (QByteArray& blob : blobs)
        values.append(std::move(blob));
    return values;
}

void Query::open()
{
    reread([this] { return m_rows.empty() ? -1 : 0; });
}

void Query::close()
{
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
    const int keyColumn = keptColumn(m_keyField);
    const QVariant key = keyColumn >= 0 && m_current >= 0 ? value(m_current, keyColumn) : QVariant();
    const int oldRow = m_current;
    reread([&] {
        const int row = key.isValid() ? findRow(keptColumn(m_keyField), key) : -1;
        if (row >= 0)
            return row;
        // The row is gone, or no longer passes: the nearest one that is left.
        return m_rows.empty() ? -1 : std::clamp(oldRow, 0, rowCount() - 1);
    });
}

void Query::execSql()
{
    m_rowsAffected = 0;
    QSqlQuery query = runStatement(m_connection, m_sql, m_params);
    m_rowsAffected = query.numRowsAffected();
    query.finish();
}

void Query::setCurrentRow(int row)
{
    if (m_rows.empty())
        return;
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
    setCurrentRow(recNo - 1);
}

bool Query::locate(const QString& field, const QVariant& value)
{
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
        auto params = m_params;
        params.emplace_back(keyParam, value(m_current, m_keyField));
        const QString sql =
            u"SELECT *"_s + fromStatement(m_sql) + u" WHERE "_s + columnName(m_keyField) + u" = "_s + keyParam;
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

Query::RowState Query::rowState() const
{
    if (!m_pending)
        return RowState::Browse;
    return m_pending->inserted ? RowState::Insert : RowState::Edit;
}

int Query::pendingRow() const
{
    return m_pending ? rowOf(m_pending->source) : -1;
}

void Query::setValue(int keptColumn, const QVariant& value)
{
    if (m_current < 0 || keptColumn < 0 || keptColumn >= m_columns.size())
        return;
    const int source = m_rows[m_current];
    if (m_pending && m_pending->source != source)
        throw DatabaseError(u"Najpierw zapisz albo cofnij zmiany wiersza."_s);
    if (!m_pending) {
        QVariantList values;
        for (const QVariantList& column : std::as_const(m_columns))
            values.append(column[source]);
        m_pending = Pending{source, false, false, values};
    }
    m_pending->values[keptColumn] = value;
    m_pending->modified = true;
    emit rowValuesChanged(m_current);
}

void Query::insertRow(int position)
{
    if (!m_open || m_pending)
        return;
    position = std::clamp(position, 0, rowCount());
    // Kept in the order of the rows read, so that the rows that pass stay sorted.
    const int source = position < rowCount() ? m_rows[size_t(position)] : m_rowCount;
    emit rowAboutToBeInserted(position);
    for (QVariantList& column : m_columns)
        column.insert(source, QVariant());
    ++m_rowCount;
    for (int& row : m_rows) {
        if (row >= source)
            ++row;
    }
    m_rows.insert(m_rows.begin() + position, source);
    m_pending = Pending{source, true, false, QVariantList(m_columns.size())};
    m_current = position;
    m_record.reset();
    emit rowInserted(position);
    emit currentRowChanged(m_current);
    emit dataChanged();
}

void Query::removeRow(int position)
{
    const int source = m_rows[size_t(position)];
    // Forgotten before anyone hears of the removal: a view that moves its cursor off the row meanwhile
    // must not find it pending still.
    if (m_pending && m_pending->source == source)
        m_pending.reset();
    emit rowAboutToBeRemoved(position);
    for (QVariantList& column : m_columns)
        column.removeAt(source);
    --m_rowCount;
    m_rows.erase(m_rows.begin() + position);
    for (int& row : m_rows) {
        if (row > source)
            --row;
    }
    if (m_pending && m_pending->source > source)
        --m_pending->source;
    m_current = m_rows.empty() ? -1 : std::min(position, rowCount() - 1);
    m_record.reset();
    emit rowRemoved(position);
    emit currentRowChanged(m_current);
    emit dataChanged();
}

bool Query::readStoredRow(const QVariant& key, QVariantList* values) const
{
    QStringList columns;
    for (const QString& field : m_fieldNames)
        columns.append(columnName(field));
    const QString sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + columnName(m_updateTable) + u" WHERE "_s
        + columnName(m_keyField) + u" = "_s + keyParam;
    QSqlQuery query = runStatement(m_connection, sql, {{keyParam, key}});
    if (!query.next())
        return false;
    values->clear();
    for (int i = 0; i < m_fieldNames.size(); ++i)
        values->append(query.value(i));
    query.finish();
    return true;
}

void Query::post()
{
    if (!m_pending)
        return;
    if (m_updateTable.isEmpty() || keptColumn(m_keyField) < 0)
        throw DatabaseError(u"Tych wierszy nie można zapisywać."_s);
    const int keyColumn = keptColumn(m_keyField);
    const Pending& pending = *m_pending;
    QStringList names;
    std::vector<std::pair<QString, QVariant>> params;
    QVariant key;
    if (pending.inserted) {
        QStringList marks;
        for (int column = 0; column < m_fieldNames.size(); ++column) {
            if (pending.values[column].isNull())
                continue; // the table's default, or the key the database gives
            names.append(columnName(m_fieldNames[column]));
            marks.append(u":v"_s + QString::number(column));
            params.emplace_back(marks.last(), pending.values[column]);
        }
        const QString table = u"INSERT INTO "_s + columnName(m_updateTable);
        const QString sql = names.isEmpty()
                                ? QString(table + u" DEFAULT VALUES"_s)
                                : QString(table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')');
        QSqlQuery query = runStatement(m_connection, sql, params);
        key = pending.values[keyColumn].isNull() ? query.lastInsertId() : pending.values[keyColumn];
        query.finish();
    } else {
        QStringList sets;
        for (int column = 0; column < m_fieldNames.size(); ++column) {
            const QVariant& stored = m_columns[column][pending.source];
            const QVariant& typed = pending.values[column];
            if (typed == stored && typed.isNull() == stored.isNull())
                continue;
            sets.append(columnName(m_fieldNames[column]) + u" = :v"_s + QString::number(column));
            params.emplace_back(u":v"_s + QString::number(column), typed);
        }
        if (!sets.isEmpty()) {
            params.emplace_back(keyParam, m_columns[keyColumn][pending.source]);
            const QString sql = u"UPDATE "_s + columnName(m_updateTable) + u" SET "_s + sets.join(u", "_s)
                + u" WHERE "_s + columnName(m_keyField) + u" = "_s + keyParam;
            QSqlQuery query = runStatement(m_connection, sql, params);
            const int changed = query.numRowsAffected();
            query.finish();
            if (changed == 0)
                throw DatabaseError(u"Nie zapisano zmian: tego wiersza nie ma już w bazie danych."_s);
        }
        key = pending.values[keyColumn];
    }
    // What the table holds now, as it holds it.
    QVariantList stored;
    if (!readStoredRow(key, &stored))
        stored = pending.values;
    const int source = pending.source;
    for (int column = 0; column < m_columns.size(); ++column)
        m_columns[column][source] = stored[column];
    m_pending.reset();
    m_record.reset();
    const int row = rowOf(source);
    if (row >= 0)
        emit rowValuesChanged(row);
}

void Query::cancel()
{
    if (!m_pending)
        return;
    const int row = rowOf(m_pending->source);
    if (row < 0) {
        m_pending.reset();
        return;
    }
    if (m_pending->inserted) {
        removeRow(row);
        return;
    }
    m_pending.reset();
    emit rowValuesChanged(row);
}

void Query::deleteRow()
{
    if (m_current < 0)
        return;
    const int source = m_rows[size_t(m_current)];
    if (m_pending && m_pending->source == source && m_pending->inserted) {
        removeRow(m_current);
        return;
    }
    const int keyColumn = keptColumn(m_keyField);
    if (m_updateTable.isEmpty() || keyColumn < 0)
        throw DatabaseError(u"Tych wierszy nie można usuwać."_s);
    const QString sql = u"DELETE FROM "_s + columnName(m_updateTable) + u" WHERE "_s + columnName(m_keyField) + u" = "_s
        + keyParam;
    runStatement(m_connection, sql, {{keyParam, m_columns[keyColumn][source]}}).finish();
    removeRow(m_current);
}
