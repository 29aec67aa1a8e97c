#pragma once

#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Connection;

// A condition on one kept field that a row must meet to be offered.
struct RowFilter
{
    enum class Match { Empty, NotEmpty, Equal };

    QString field;
    Match match = Match::Equal;
    QVariant value; // for Equal

    friend bool operator==(const RowFilter&, const RowFilter&) = default;
};

// A statement with named parameters and, once opened, its rows and a current row.
//
// Opening reads the rows and releases the statement at once, so no read stays unfinished while the
// other connection writes. When kept fields are set, only those columns are held for every row; the
// current row's other columns are read by key when first asked for.
//
// Filters narrow the rows read to those that pass: the row numbers, the current row, locate and the reads
// by key all see only those, and the filters stay in force when the query is opened again.
class Query : public QObject
{
    Q_OBJECT

public:
    explicit Query(Connection* connection, QObject* parent = nullptr);

    const QString& sql() const { return m_sql; }
    void setSql(const QString& sql);

    void setParam(const QString& name, const QVariant& value);
    void clearParams() { m_params.clear(); }

    // The columns held in memory for every row, the key among them; empty holds every column.
    void setKeptFields(const QStringList& fields, const QString& keyField);
    const QString& keyField() const { return m_keyField; }

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Reads the rows again with the same statement, keeping the current row by key where it is still there.
    void refresh();
    // Runs a statement that returns no rows.
    void execSql();
    // The rows the last execSql() inserted, changed or deleted; 0 after one that failed.
    int rowsAffected() const { return m_rowsAffected; }

    // The rows that pass the filters.
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // Every row read, filters or not.
    int unfilteredRowCount() const { return m_rowCount; }
    // The columns held for every row: the kept fields, or every column of the statement.
    const QStringList& fieldNames() const { return m_fieldNames; }

    // -1 on a closed or empty query.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // The current row's position counted from 1; 0 on an empty query. A number past the end goes to the last row.
    int recNo() const { return m_current + 1; }
    void setRecNo(int recNo);
    // Makes the first row whose kept field equals value current.
    bool locate(const QString& field, const QVariant& value);

    // A kept field of any row; the row being edited gives the values typed so far.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int keptColumn) const
    {
        const int source = m_rows[row];
        return m_pending && m_pending->source == source ? m_pending->values[keptColumn] : m_columns[keptColumn][source];
    }
    int keptColumn(const QString& field) const;

    // Offers only the rows that meet every filter, from now on and after every reopening. The current row
    // stays on its row when that passes, else the first row that passes becomes current. A filter on a
    // field that is not kept is a DatabaseError and changes nothing.
    void setFilters(const QList<RowFilter>& filters);
    const QList<RowFilter>& filters() const { return m_filters; }
    // The distinct values of a kept field over every row read, filters or not, in ascending order
    // (numbers before texts), without NULL and the empty text.
    QVariantList distinctValues(const QString& field) const;

    // Editing rows in place. The table the rows are written to; only the kept fields are written, so a
    // table's other columns keep their values. One row at a time is pending: the current one.
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    enum class RowState { Browse, Edit, Insert };
    RowState rowState() const;
    // Whether the pending row holds anything typed.
    bool isModified() const { return m_pending && m_pending->modified; }
    // The row being edited, or -1.
    int pendingRow() const;
    // Sets a kept field of the current row, which becomes pending if it was not.
    void setValue(int keptColumn, const QVariant& value);
    // An empty new row before the row at position (rowCount() appends), made current and pending.
    void insertRow(int position);
    // Writes the pending row: the changed kept fields of an edited row, or a new row, whose key the
    // database gives unless one was typed; the row then shows what is stored. An edited row is written
    // only while the table holds every kept field as read. On an error, or when the row was changed or
    // deleted meanwhile, the row stays pending with what was typed, and DatabaseError says why.
    void post();
    // Forgets what was typed into the pending row; a new row goes.
    void cancel();
    // Deletes the current row from the table and from the rows; a new row only goes. Only a row that still
    // holds every kept field as read is deleted; otherwise nothing is, the row stays, and DatabaseError
    // says why.
    void deleteRow();

    // A field of the current row: null on an empty query; DatabaseError for a field the statement lacks.
    QVariant field(const QString& name) const;
    QString fieldAsString(const QString& name) const;
    qint64 fieldAsInteger(const QString& name) const;
    // Every column of the current row as stored now, in one read by its key field, which the field reads
    // then also give; none when the query is empty or the row is no longer stored. DatabaseError when the
    // read fails.
    std::optional<QSqlRecord> readCurrentRow();

signals:
    // The rows were opened or refreshed, or the current row moved.
    void dataChanged();
    // The row set is about to be replaced or cleared, and was; models reset between the two.
    void rowsAboutToReset();
    void rowsReset();
    void currentRowChanged(int row);
    // One row's values changed, or a row came or went, without the other rows changing.
    void rowValuesChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);

private:
    QString readSql() const;
    // Reads the rows anew; rowAfter picks the current row among those that pass.
    void reread(const std::function<int()>& rowAfter);
    void readRows();
    static std::vector<int> passingRows(const QList<RowFilter>& filters, const QStringList& fieldNames,
                                        const QList<QVariantList>& columns, int rowCount);
    // The first row that passes whose kept column holds value, or -1.
    int findRow(int keptColumn, const QVariant& value) const;
    // The row among those that pass that holds the row read at source, or -1.
    int rowOf(int source) const;
    void clearRows();
    const QSqlRecord& currentRecord() const;
    // Takes the row at position out of the rows and moves the current row to its neighbour.
    void removeRow(int position);
    // Reads the kept fields of the table's row with this key; false when there is none.
    bool readStoredRow(const QVariant& key, QVariantList* values) const;
    // The condition that meets the table's row only while it holds every kept field as the row read at
    // source holds it, with its parameters.
    QString rowAsRead(int source, std::vector<std::pair<QString, QVariant>>* params) const;

    Connection* m_connection;
    QString m_sql;
    std::vector<std::pair<QString, QVariant>> m_params;
    QStringList m_keptFields;
    QString m_keyField;

    bool m_open = false;
    int m_rowsAffected = 0;
    int m_rowCount = 0; // rows read
    int m_current = -1; // among the rows that pass
    QStringList m_fieldNames;
    QList<QVariantList> m_columns; // one list per field of m_fieldNames, every row read
    QList<RowFilter> m_filters;
    std::vector<int> m_rows;                    // the rows read that pass the filters, in their order
    mutable std::optional<QSqlRecord> m_record; // the current row read by key
    mutable bool m_recordStored = false;        // whether that read found the row

    struct Pending
    {
        int source;          // the row read that is being edited
        bool inserted;       // a new row, not in the table yet
        bool modified;       // something was typed
        QVariantList values; // per kept field
    };
    std::optional<Pending> m_pending;
    QString m_updateTable;
};

// A text to bind: an empty field gives the empty text, never NULL (Qt binds a null string as NULL).
QString boundText(const QString& text);

// Whether the table has a row with this id, read through the query, which is left closed: what tells a row
// changed meanwhile from one deleted meanwhile, once a write over it met nothing.
bool idStored(Query* query, const QString& table, qint64 id);
