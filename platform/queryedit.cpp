/*
 * Edits the rows a Query holds in place and writes them back to m_updateTable. One Pending entry,
 * tied to a source row index, carries the typed values, which value() serves in place of the read
 * ones until post() writes them or cancel() drops them. insertRow() and removeRow() splice a
 * source index into every column and renumber m_rows so that it stays ascending, emitting signals
 * around each step. Updates and deletes are guarded by rowAsRead(), which matches the table row
 * only while every kept field still equals what was read; when nothing matches, readStoredRow()
 * tells a changed row from a vanished one for the message.
 */
#include "query.h"

#include "database.h"
#include "querysql.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace querysql;

namespace {

// The write met no row as read; whether the table still has the row tells which message fits.
DatabaseError refusal(const QString& refused, bool stored)
{
    // refused is the prefix naming the action; stored picks between the ending for a changed row
    // and the one for a missing row.
    return DatabaseError(
        refused
        + (stored ? u"ten wiersz został w międzyczasie zmieniony."_s : u"tego wiersza nie ma już w bazie danych."_s));
}

} // namespace

Query::RowState Query::rowState() const
{
    if (!m_pending)
        return RowState::Browse;
    return m_pending->inserted ? RowState::Insert : RowState::Edit;
}

int Query::pendingRow() const
{
    // Also -1 when the pending row is not among the rows that pass.
    return m_pending ? rowOf(m_pending->source) : -1;
}

void Query::setValue(int keptColumn, const QVariant& value)
{
    // With no current row, or a column out of range, nothing happens and nothing is emitted.
    if (m_current < 0 || keptColumn < 0 || keptColumn >= m_columns.size())
        return;
    const int source = m_rows[m_current];
    // Only one row may be pending, so typing into another row throws and leaves the pending row as
    // it was.
    if (m_pending && m_pending->source != source)
        throw DatabaseError(u"Najpierw zapisz albo cofnij zmiany wiersza."_s);
    if (!m_pending) {
        // The first edit copies the row as read, so fields never typed keep their read values;
        // m_columns stays untouched until post().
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
    // Only on an open query with no row pending; position is clamped to 0 through rowCount().
    if (!m_open || m_pending)
        return;
    position = std::clamp(position, 0, rowCount());
    // Kept in the order of the rows read, so that the rows that pass stay sorted.
    const int source = position < rowCount() ? m_rows[size_t(position)] : m_rowCount;
    emit rowAboutToBeInserted(position);
    // With m_rows {0, 2, 5} and 6 rows read, inserting at position 1 takes source 2. Each column
    // gets a null at index 2, the sources 2 and 5 shift to 3 and 6, and inserting 2 gives {0, 2,
    // 3, 6}, still ascending. Appending instead takes source 6 and gives {0, 2, 5, 6}.
    for (QVariantList& column : m_columns)
        column.insert(source, QVariant());
    ++m_rowCount;
    for (int& row : m_rows) {
        if (row >= source)
            ++row;
    }
    m_rows.insert(m_rows.begin() + position, source);
    // Every value of the new row starts null, and modified stays false until a field is typed.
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
    // With m_rows {0, 2, 3, 6}, removing position 1 drops source 2 from every column and leaves
    // {0, 2, 5}.
    --m_rowCount;
    m_rows.erase(m_rows.begin() + position);
    for (int& row : m_rows) {
        if (row > source)
            --row;
    }
    // A pending row after the removed one shifts down like the indices in m_rows, so it keeps
    // naming the same row.
    if (m_pending && m_pending->source > source)
        --m_pending->source;
    // The row that slid into the position becomes current, or the new last row when the last one
    // went.
    m_current = m_rows.empty() ? -1 : std::min(position, rowCount() - 1);
    m_record.reset();
    emit rowRemoved(position);
    emit currentRowChanged(m_current);
    emit dataChanged();
}

bool Query::readStoredRow(const QVariant& key, QVariantList* values) const
{
    // Read from the update table by key, not through m_sql, so neither the statement's conditions
    // nor the filters apply; values is left as it was when there is no row.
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

QString Query::rowAsRead(int source, std::vector<std::pair<QString, QVariant>>* params) const
{
    // The key is compared with =, every other kept field with IS. With fields id, name and age and
    // key id, this gives the key condition AND name IS :was1 AND age IS :was2; the :was names do
    // not clash with the :v names that post() uses.
    const int keyColumn = keptColumn(m_keyField);
    params->emplace_back(keyParam, m_columns[keyColumn][source]);
    QString condition = columnName(m_keyField) + u" = "_s + keyParam;
    for (int column = 0; column < m_fieldNames.size(); ++column) {
        if (column == keyColumn)
            continue;
        // IS, so that a NULL read matches a NULL stored.
        const QString param = u":was"_s + QString::number(column);
        condition += u" AND "_s + columnName(m_fieldNames[column]) + u" IS "_s + param;
        params->emplace_back(param, m_columns[column][source]);
    }
    return condition;
}

void Query::post()
{
    if (!m_pending)
        return;
    // Without an update table or a kept key nothing is written, and the row stays pending.
    if (m_updateTable.isEmpty() || keptColumn(m_keyField) < 0)
        throw DatabaseError(u"Tych wierszy nie można zapisywać."_s);
    const int keyColumn = keptColumn(m_keyField);
    const Pending& pending = *m_pending;
    QStringList names;
    std::vector<std::pair<QString, QVariant>> params;
    QVariant key;
    if (pending.inserted) {
        // Only non-null values are listed: with name and age typed in columns 1 and 2, the insert
        // names those two columns with :v1 and :v2; a row with nothing typed is inserted with
        // DEFAULT VALUES.
        QStringList marks;
        for (int column = 0; column < m_fieldNames.size(); ++column) {
            if (pending.values[column].isNull())
                continue; // the table's default, or the key the database gives
            names.append(columnName(m_fieldNames[column]));
            marks.append(u":v"_s + QString::number(column));
            params.emplace_back(marks.last(), pending.values[column]);
        }
        const QString table = u"INSERT INTO "_s + columnName(m_updateTable);
        const QString sql = names.isEmpty() ? QString(table + u" DEFAULT VALUES"_s)
                                            : QString(table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s
                                                      + marks.join(u", "_s) + u')');
        QSqlQuery query = runStatement(m_connection, sql, params);
        // A key left null is the one the database gave; a typed key is used as typed.
        key = pending.values[keyColumn].isNull() ? query.lastInsertId() : pending.values[keyColumn];
        query.finish();
    } else {
        QStringList sets;
        for (int column = 0; column < m_fieldNames.size(); ++column) {
            const QVariant& stored = m_columns[column][pending.source];
            const QVariant& typed = pending.values[column];
            // A null and an empty text can compare equal, so nullness is compared too, and turning
            // one into the other counts as a change.
            if (typed == stored && typed.isNull() == stored.isNull())
                continue;
            sets.append(columnName(m_fieldNames[column]) + u" = :v"_s + QString::number(column));
            params.emplace_back(u":v"_s + QString::number(column), typed);
        }
        // When nothing differs, no UPDATE runs, but the row is still read back below.
        if (!sets.isEmpty()) {
            // Written only over the row as it was read, in the one statement, so that what another copy of
            // the program wrote meanwhile is never undone.
            const QString sql = u"UPDATE "_s + columnName(m_updateTable) + u" SET "_s + sets.join(u", "_s)
                                + u" WHERE "_s + rowAsRead(pending.source, &params);
            QSqlQuery query = runStatement(m_connection, sql, params);
            const int changed = query.numRowsAffected();
            query.finish();
            // No row affected means the table row no longer matches the row as read. Throwing here
            // keeps m_pending with what was typed, and the lookup by the read key picks the
            // message.
            if (changed == 0) {
                QVariantList stored;
                throw refusal(u"Nie zapisano zmian: "_s, readStoredRow(m_columns[keyColumn][pending.source], &stored));
            }
        }
        // For an edited row the key is the pending value, so a changed key is used to read the row
        // back.
        key = pending.values[keyColumn];
    }
    // What the table holds now, as it holds it.
    QVariantList stored;
    // When the table gives no row under that key, the pending values are held instead.
    if (!readStoredRow(key, &stored))
        stored = pending.values;
    const int source = pending.source;
    for (int column = 0; column < m_columns.size(); ++column)
        m_columns[column][source] = stored[column];
    // Dropped only after the columns hold the stored values. The filters are not applied again
    // here, so the row keeps its place among the rows offered.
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
    // A pending row that is not among the rows that pass is only forgotten, with no signal.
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
    // A new row that is not in the table yet is only taken out of the rows, and no statement runs.
    if (m_pending && m_pending->source == source && m_pending->inserted) {
        removeRow(m_current);
        return;
    }
    const int keyColumn = keptColumn(m_keyField);
    if (m_updateTable.isEmpty() || keyColumn < 0)
        throw DatabaseError(u"Tych wierszy nie można usuwać."_s);
    // Only the row as it was read, not what another copy of the program made of it meanwhile.
    std::vector<std::pair<QString, QVariant>> params;
    const QString sql = u"DELETE FROM "_s + columnName(m_updateTable) + u" WHERE "_s + rowAsRead(source, &params);
    QSqlQuery query = runStatement(m_connection, sql, params);
    const int deleted = query.numRowsAffected();
    query.finish();
    // As in post(), nothing matching the row as read means it was changed or deleted, and the row
    // stays.
    if (deleted == 0) {
        QVariantList stored;
        throw refusal(u"Nie usunięto: "_s, readStoredRow(m_columns[keyColumn][source], &stored));
    }
    // Taken out of memory only once the table lost the row.
    removeRow(m_current);
}
