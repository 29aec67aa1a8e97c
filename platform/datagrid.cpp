#include "datagrid.h"

#include "application.h"
#include "gridfilter.h"
#include "messagebox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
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
    , m_header(new FilterHeader(this, [this](int column) {
        // Gathered when a drop-down opens, from the rows the query already holds.
        if (!m_query || !m_model || column >= m_model->columns().size())
            return QVariantList();
        return m_query->distinctValues(m_model->columns()[column].field);
    }))
{
    setHorizontalHeader(m_header);
    connectGuarded(m_header, &FilterHeader::choiceMade, this, [this] { applyQuickFilter(); });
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

    // The quick filter belongs to the rows it was chosen on.
    setQuickFilterShown(false);
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    QItemSelectionModel* oldSelection = selectionModel();
    QueryModel* oldModel = m_model;

    m_query = query;
    m_model = new QueryModel(query, columns, this);
    setModel(m_model);
    delete oldSelection;
    delete oldModel;
    m_header->setBoxCount(int(columns.size()));
    applyColumnWidths();

    connectGuarded(query, &Query::currentRowChanged, this, [this](int row) { followQuery(row); });
    connectGuarded(query, &Query::rowsReset, this, [this] {
        if (!m_query)
            return;
        // The scroll range still fits the old rows until the next layout, which would pin the scroll to
        // its old end: a filter dropped would leave the current row out of sight.
        updateGeometries();
        followQuery(m_query->currentRow());
        if (currentIndex().isValid())
            scrollTo(currentIndex());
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

DataGrid::Command DataGrid::commandFor(const QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return Command::None;
    switch (event->key()) {
    case Qt::Key_F:
        return Command::Find;
    case Qt::Key_W:
        return Command::Columns;
    case Qt::Key_T:
        return Command::FilterDialog;
    case Qt::Key_S:
        return Command::SortDialog;
    case Qt::Key_Q:
        return Command::ShowQuickFilter;
    case Qt::Key_H:
        return Command::HideQuickFilter;
    case Qt::Key_A:
        return Command::SelectAll;
    case Qt::Key_C:
        return Command::Copy;
    // An editable grid gives Insert in every combination to row insertion instead.
    case Qt::Key_Insert:
        return Command::DeselectAll;
    case Qt::Key_Print:
        return Command::InvertSelection;
    case Qt::Key_Execute:
        return Command::FitColumns;
    default:
        return Command::None;
    }
}

bool DataGrid::event(QEvent* event)
{
    // The grid's own strokes go before any shortcut of the window (Ctrl+Insert is the toolkit's copy).
    if (event->type() == QEvent::ShortcutOverride && commandFor(static_cast<QKeyEvent*>(event)) != Command::None) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const Command command = commandFor(event);
    if (command == Command::None) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    guarded([&] { run(command); });
}

void DataGrid::run(Command command)
{
    // The selection commands never touch the current cell: it is the current item.
    const QItemSelection all = m_model && m_model->rowCount() > 0 && m_model->columnCount() > 0
                                   ? QItemSelection(m_model->index(0, 0),
                                                    m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1))
                                   : QItemSelection();
    switch (command) {
    case Command::None:
    case Command::FilterDialog:
    case Command::SortDialog:
        break;
    case Command::Find:
        showFindDialog();
        break;
    case Command::Columns:
        showColumnsDialog();
        break;
    case Command::ShowQuickFilter:
        setQuickFilterShown(true);
        break;
    case Command::HideQuickFilter:
        setQuickFilterShown(false);
        break;
    case Command::SelectAll:
        selectionModel()->select(all, QItemSelectionModel::Select);
        break;
    case Command::Copy:
        copyCurrentValue();
        break;
    case Command::DeselectAll:
        selectionModel()->clearSelection();
        break;
    case Command::InvertSelection:
        selectionModel()->select(all, QItemSelectionModel::Toggle);
        break;
    case Command::FitColumns:
        resizeColumnsToContents();
        break;
    }
}

void DataGrid::copyCurrentValue() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The whole value, not the part of a long text that the cell displays.
    QGuiApplication::clipboard()->setText(m_model->data(current, Qt::EditRole).toString());
}

QList<GridColumnEntry> DataGrid::columnsInOrder() const
{
    QList<GridColumnEntry> columns;
    if (!m_model)
        return columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        columns.append({logical, m_model->columns().value(logical).title, !isColumnHidden(logical)});
    }
    return columns;
}

void DataGrid::showFindDialog()
{
    QList<GridColumnEntry> shown = columnsInOrder();
    shown.removeIf([](const GridColumnEntry& column) { return !column.shown; });
    if (shown.isEmpty())
        return;
    FindOptions options = m_lastFind;
    if (const QModelIndex current = currentIndex(); current.isValid() && !isColumnHidden(current.column()))
        options.column = current.column();
    GridFindDialog dialog(shown, options, this);
    if (dialog.exec() == QDialog::Accepted)
        find(dialog.options());
}

int DataGrid::findRow(const FindOptions& options) const
{
    if (!m_query || !m_model)
        return -1;
    const int kept = m_model->keptColumn(options.column);
    const int rows = m_query->rowCount();
    if (kept < 0 || rows == 0)
        return -1;
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto matches = [&](int row) {
        const QString text = m_query->value(row, kept).toString();
        return options.wholeValue ? text.compare(options.text, sensitivity) == 0
                                  : text.contains(options.text, sensitivity);
    };
    if (options.direction == FindOptions::FromTop) {
        for (int row = 0; row < rows; ++row) {
            if (matches(row))
                return row;
        }
        return -1;
    }
    // Round the end and back to the current row, which comes last.
    const int current = std::max(m_query->currentRow(), 0);
    const int step = options.direction == FindOptions::Up ? rows - 1 : 1;
    for (int i = 1, row = current; i <= rows; ++i) {
        row = (row + step) % rows;
        if (matches(row))
            return row;
    }
    return -1;
}

bool DataGrid::find(const FindOptions& options)
{
    m_lastFind = options;
    const int row = findRow(options);
    if (row < 0) {
        MessageBox::message(this, u"Nie znaleziono tekstu „%1”."_s.arg(options.text));
        return false;
    }
    // Once found from the top, the next find goes on down from the hit.
    if (options.direction == FindOptions::FromTop)
        m_lastFind.direction = FindOptions::Down;
    m_query->setCurrentRow(row);
    setCurrentIndex(m_model->index(row, options.column));
    return true;
}

void DataGrid::showColumnsDialog()
{
    if (!m_model || m_header->count() == 0)
        return;
    GridColumnsDialog dialog(columnsInOrder(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<GridColumnEntry> chosen = dialog.columns();
    for (int visual = 0; visual < chosen.size(); ++visual) {
        const int logical = chosen[visual].column;
        m_header->moveSection(m_header->visualIndex(logical), visual);
        setColumnHidden(logical, !chosen[visual].shown);
    }
    // The current cell moves off a column that was hidden, on the same row.
    const QModelIndex current = currentIndex();
    if (current.isValid() && isColumnHidden(current.column())) {
        for (int visual = 0; visual < m_header->count(); ++visual) {
            const int logical = m_header->logicalIndex(visual);
            if (!isColumnHidden(logical)) {
                setCurrentIndex(m_model->index(current.row(), logical));
                break;
            }
        }
    }
}

bool DataGrid::quickFilterShown() const
{
    return m_header->filtersShown();
}

void DataGrid::setQuickFilterShown(bool shown)
{
    if (shown == m_header->filtersShown())
        return;
    m_header->setFiltersShown(shown);
    if (!shown && m_query)
        m_query->setFilters({});
}

void DataGrid::applyQuickFilter()
{
    if (!m_query || !m_model)
        return;
    QList<RowFilter> filters;
    for (int column = 0; column < m_header->boxCount(); ++column) {
        if (auto filter = m_header->box(column)->choice().filterOn(m_model->columns().value(column).field))
            filters.append(*filter);
    }
    m_query->setFilters(filters);
    setFocus();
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
