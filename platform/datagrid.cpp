#include "datagrid.h"

#include "application.h"

#include <QHeaderView>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

QueryModel::QueryModel(Query* query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_columns(std::move(columns))
{
    mapColumns();
    if (!query)
        return;
    connectGuarded(query, &Query::rowsAboutToReset, this, [this] { beginResetModel(); });
    connectGuarded(query, &Query::rowsReset, this, [this] {
        mapColumns();
        m_markedRow = m_query ? m_query->currentRow() : -1;
        endResetModel();
    });
    connectGuarded(query, &Query::currentRowChanged, this, [this](int row) { markCurrentRow(row); });
    connectGuarded(query, &QObject::destroyed, this, [this] { dropQuery(); });
}

void QueryModel::dropQuery()
{
    // The pointer is already cleared, so the rows are gone for the views before they are told.
    beginResetModel();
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
    const int old = std::exchange(m_markedRow, row);
    if (old == row)
        return;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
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
    const int kept = m_keptColumn[index.column()];
    if (kept < 0)
        return {};
    const QVariant value = m_query->value(index.row(), kept);
    if (value.isNull())
        return {};
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() > displayedLength) {
            // Never half of a character made of two code units.
            return text.left(text[displayedLength - 1].isHighSurrogate() ? displayedLength - 1 : displayedLength);
        }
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
        return section == m_markedRow ? u"▶"_s : QString();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);

    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(defaultColumnWidth);

    // Fixed row heights keep a grid of a hundred thousand rows as cheap as a short one.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumSectionSize(fontMetrics().height() + 2);
    rows->setSectionsClickable(false);
    rows->setHighlightSections(false);
    rows->setFixedWidth(fontMetrics().horizontalAdvance(u"▶"_s) + 8);

    // The current cell stays visible while the focus is elsewhere.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void DataGrid::setDataSource(Query* query, const QList<GridColumn>& columns, const QString& keyField)
{
    QStringList fields;
    for (const GridColumn& column : columns)
        fields.append(column.field);
    query->setKeptFields(fields, keyField);

    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    QItemSelectionModel* oldSelection = selectionModel();
    QueryModel* oldModel = m_model;

    m_query = query;
    m_model = new QueryModel(query, columns, this);
    setModel(m_model);
    delete oldSelection;
    delete oldModel;
    applyColumnWidths();

    connectGuarded(query, &Query::currentRowChanged, this, [this](int row) { followQuery(row); });
    connectGuarded(query, &Query::rowsReset, this, [this] {
        if (m_query)
            followQuery(m_query->currentRow());
    });
    // Moving the query runs the handlers of its own signals, which may fail.
    connectGuarded(selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& current, const QModelIndex&) {
                       if (!m_following && current.isValid() && m_query)
                           m_query->setCurrentRow(current.row());
                   });
    followQuery(query->currentRow());
}

void DataGrid::keyboardSearch(const QString& search)
{
    Q_UNUSED(search);
}

void DataGrid::applyColumnWidths()
{
    const auto& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width >= 0 ? columns[i].width : defaultColumnWidth);
}

void DataGrid::followQuery(int row)
{
    if (m_following)
        return;
    const QScopedValueRollback following(m_following, true);
    const QModelIndex current = currentIndex();
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (!current.isValid() || current.row() != row) {
        const int column = current.isValid() ? current.column() : 0;
        setCurrentIndex(m_model->index(row, column));
    }
}
