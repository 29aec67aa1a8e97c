/*
 * Shows a Query's rows as a flat table whose columns are the grid's columns, each mapped to a
 * query field by name. The query's signals drive the model's reset, insert and remove
 * notifications, and the marked row is shifted in step with them. Cell reads go through the mapped
 * column, and long display texts are cut. Edits reach only the query's current row. After the
 * query is destroyed the model reads as empty.
 */
#include "querymodel.h"

#include "application.h"
#include "textcut.h"

#include <utility>

using namespace Qt::StringLiterals;

QueryModel::QueryModel(Query* query, QList<GridColumn> columns, std::function<bool()> editable, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_columns(std::move(columns))
    , m_askEditable(std::move(editable))
{
    // The columns are mapped even without a query, which gives -1 for each of them, so every cell
    // reads as empty.
    mapColumns();
    if (!query)
        return;
    connectGuarded(query, &Query::rowsAboutToReset, this, [this] { beginResetModel(); });
    connectGuarded(query, &Query::rowsReset, this, [this] {
        // The fields may differ after a reset, so the columns are mapped anew, and the mark takes
        // the query's current row.
        mapColumns();
        m_markedRow = m_query ? m_query->currentRow() : -1;
        endResetModel();
    });
    connectGuarded(query, &Query::currentRowChanged, this, [this](int row) { markCurrentRow(row); });
    connectGuarded(query, &QObject::destroyed, this, [this] { dropQuery(); });
    // One row's change touches that row alone, its mark included: it may have come or gone out of edit.
    connectGuarded(query, &Query::rowValuesChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    });
    connectGuarded(query, &Query::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connectGuarded(query, &Query::rowInserted, this, [this](int row) {
        // The mark follows its row down: with row 4 marked, an insert at 2 or at 4 moves the mark
        // to 5.
        if (m_markedRow >= row)
            ++m_markedRow;
        endInsertRows();
    });
    connectGuarded(query, &Query::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connectGuarded(query, &Query::rowRemoved, this, [this](int row) {
        // A removed marked row loses its mark, and a mark below the removed row moves up one.
        if (m_markedRow == row)
            m_markedRow = -1;
        else if (m_markedRow > row)
            --m_markedRow;
        endRemoveRows();
    });
}

void QueryModel::dropQuery()
{
    // The pointer is already cleared, so the rows are gone for the views before they are told.
    beginResetModel();
    // With the pointer cleared, mapping gives -1 for every column.
    mapColumns();
    m_markedRow = -1;
    endResetModel();
}

void QueryModel::mapColumns()
{
    m_keptColumn.clear();
    for (const GridColumn& column : std::as_const(m_columns))
        m_keptColumn.append(m_query ? m_query->keptColumn(column.field) : -1);
}

void QueryModel::markCurrentRow(int row)
{
    // Both the section that loses the mark and the one that gains it are repainted, each only when
    // it lies within the current row count.
    const int old = std::exchange(m_markedRow, row);
    if (old == row)
        return;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

void QueryModel::setTyping(bool typing)
{
    // The header is repainted only when the flag actually flips and a marked row is shown.
    if (std::exchange(m_typing, typing) != typing && m_markedRow >= 0 && m_markedRow < rowCount())
        emit headerDataChanged(Qt::Vertical, m_markedRow, m_markedRow);
}

QString QueryModel::rowMark(int row) const
{
    if (row != m_markedRow || !m_query)
        return {};
    // The query's row state counts only when the marked row is its pending one; otherwise the
    // typing flag chooses between the edit mark and the arrow.
    switch (m_query->pendingRow() == row ? m_query->rowState() : Query::RowState::Browse) {
    case Query::RowState::Insert:
        return u"✱"_s;
    case Query::RowState::Edit:
        return u"✎"_s;
    case Query::RowState::Browse:
        break;
    }
    return m_typing ? u"✎"_s : u"▶"_s;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->rowCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!m_query || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A grid column whose field the query lacks maps to -1 and shows as an empty cell.
    const int kept = m_keptColumn[index.column()];
    if (kept < 0)
        return {};
    const QVariant value = m_query->value(index.row(), kept);
    if (value.isNull())
        return {};
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Only longer strings are cut. With 1500 code units and a high surrogate at index 999,
        // wholeCharacterCut returns 999, so 999 units are shown.
        if (text.size() > displayedLength)
            return text.left(wholeCharacterCut(text, displayedLength));
    }
    return value;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    if (role == Qt::DisplayRole)
        return rowMark(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A cell is editable only when the grid allows editing and the column maps to a query field.
    return isEditable() && keptColumn(index.column()) >= 0 ? flags | Qt::ItemIsEditable : flags;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isEditable() || !m_query || role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int kept = keptColumn(index.column());
    // Only the current row takes edits; a write to any other row is refused.
    if (kept < 0 || index.row() != m_query->currentRow())
        return false;
    const QVariant before = m_query->value(index.row(), kept);
    const QString text = value.toString();
    // The comparison is made as text, so a stored 5 and a typed "5" count as unchanged and nothing
    // is written.
    if (text == before.toString() && (!before.isNull() || text.isEmpty()))
        return true; // the editor closed on what was there, an empty cell included
    // An empty key leaves it to the database; any other text is written as typed, never as NULL.
    const bool key = m_query->fieldNames().value(kept) == m_query->keyField();
    // Called from inside the toolkit's event handling, where an error must not pass.
    bool taken = false;
    guarded([&] {
        m_query->setValue(kept, key && text.isEmpty() ? QVariant() : QVariant(boundText(text)));
        // taken is set only after setValue returns, so when the write fails inside guarded,
        // setData returns false.
        taken = true;
    });
    return taken;
}
