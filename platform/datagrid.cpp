#include "datagrid.h"

#include "application.h"
#include "griddelegates.h"
#include "gridfilter.h"
#include "markedrows.h"
#include "messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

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
    int markWidth = 0;
    for (const QString& mark : {u"▶"_s, u"✎"_s, u"✱"_s})
        markWidth = std::max(markWidth, fontMetrics().horizontalAdvance(mark));
    rows->setFixedWidth(markWidth + 8);
    QAbstractItemDelegate* made = itemDelegate();
    setItemDelegate(new GridDelegate(this));
    delete made;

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
    const auto editable = [this] { return m_editable; };
    m_model = new QueryModel(query, columns, editable, this);
    setModel(m_model);
    QItemSelectionModel* made = selectionModel();
    const auto mayMove = [this](const QModelIndex& to) { return mayMoveTo(to); };
    m_marks = new MarkedRows(m_model, mayMove, this);
    setSelectionModel(m_marks);
    delete made;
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
                       // A plain click or key that moves the cursor starts the marks afresh, the grid's own
                       // moves for it included (a row appended, inserted or dropped); with Ctrl held they stay.
                       if (m_plainMove)
                           m_marks->clearMarks();
                       if (m_following || !current.isValid() || !m_query)
                           return;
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
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (commandFor(key) != Command::None || (m_editable && key->key() == Qt::Key_Insert)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void DataGrid::setEditable(bool editable)
{
    m_editable = editable;
    setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    if (editable && !dynamic_cast<CellDelegate*>(itemDelegate())) {
        QAbstractItemDelegate* old = itemDelegate();
        setItemDelegate(new CellDelegate(
            [this] {
                if (m_model)
                    m_model->setTyping(true);
            },
            this));
        delete old;
    }
}

void DataGrid::finishEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    if (editor && viewport()->isAncestorOf(editor)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool DataGrid::writePendingRow()
{
    finishEditor();
    if (!m_query || m_query->rowState() == Query::RowState::Browse)
        return true;
    if (m_query->rowState() == Query::RowState::Insert && !m_query->isModified()) {
        m_query->cancel();
        return true;
    }
    try {
        m_query->post();
    } catch (const std::exception& error) {
        Application::showException(error);
        return false;
    }
    return true;
}

bool DataGrid::mayMoveTo(const QModelIndex& to)
{
    const QModelIndex from = currentIndex();
    if (m_following || !m_query || !to.isValid() || !from.isValid() || from.row() == to.row())
        return true;
    // One attempt per press of the button: dragging on over the rows does not write again and again.
    if (m_dragging && m_pressRefused)
        return false;
    bool may = false; // an action that failed keeps the cursor where it is
    guarded([&] { may = leavePendingRow(to.row(), to.column()); });
    // A dropped new row placed the cursor itself; only a row still pending was refused.
    if (!may && m_query->pendingRow() >= 0)
        m_pressRefused = true;
    return may;
}

bool DataGrid::leavePendingRow(int toRow, int toColumn)
{
    const int pending = m_query->pendingRow();
    if (pending < 0 || pending == toRow)
        return true;
    if (m_query->rowState() == Query::RowState::Insert && !m_query->isModified()) {
        // The untouched new row goes; the row aimed at may move up into its place.
        m_query->cancel();
        const int target = toRow > pending ? toRow - 1 : toRow;
        m_query->setCurrentRow(target);
        const QScopedValueRollback following(m_following, true);
        setCurrentIndex(m_model->index(target, toColumn));
        return false;
    }
    return writePendingRow();
}

bool DataGrid::editKey(QKeyEvent* event)
{
    if (!m_editable || !m_query)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (state() == QAbstractItemView::EditingState) {
        // The editor's own keys, but for Down on the last row, which ends the edit and then does what it does
        // outside (Insert comes here from the editor once that has closed; Up and Down elsewhere move the
        // cursor, which ends the edit too).
        const bool lastRow = m_query->currentRow() == m_query->rowCount() - 1;
        if (event->key() != Qt::Key_Down || modifiers != Qt::NoModifier || !lastRow)
            return false;
        finishEditor();
    }
    const int current = m_query->currentRow();
    const bool untouchedNew = m_query->rowState() == Query::RowState::Insert && !m_query->isModified();
    const bool lastRow = current >= 0 && current == m_query->rowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier)
            return false;
        if (currentIndex().isValid())
            edit(currentIndex());
        return true;
    case Qt::Key_Escape:
        // Never passed on: Escape in the grid closes no dialog.
        m_query->cancel();
        return true;
    case Qt::Key_Insert:
        if (m_query->isOpen() && writePendingRow())
            m_query->insertRow(std::max(m_query->currentRow(), 0));
        return true;
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier)
            return false;
        if (untouchedNew && lastRow)
            return true;
        if (untouchedNew) {
            m_query->cancel(); // the row below moves up into its place
            return true;
        }
        if (lastRow || (m_query->isOpen() && m_query->isEmpty())) {
            if (writePendingRow())
                m_query->insertRow(m_query->rowCount());
            return true;
        }
        return false;
    case Qt::Key_Up:
        if (modifiers != Qt::NoModifier || !untouchedNew)
            return false;
        m_query->cancel();
        if (current > 0)
            m_query->setCurrentRow(current - 1);
        return true;
    case Qt::Key_Delete:
        if (modifiers == Qt::ControlModifier && !m_query->isEmpty()) {
            const Query::RowState state = m_query->rowState();
            const bool yes = MessageBox::show(this, MessageBox::Question, u"Confirmation"_s, u"Delete record?"_s,
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
                             == QMessageBox::Ok;
            // Only the row that was asked about is deleted, should anything have moved the cursor meanwhile.
            if (yes && m_query->currentRow() == current && m_query->rowState() == state)
                m_query->deleteRow();
        }
        return modifiers == Qt::ControlModifier || modifiers == Qt::NoModifier;
    default:
        return false;
    }
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int left = index.isValid() ? columnViewportPosition(index.column()) : -1;
    const bool partlyInSight = index.isValid() && left < viewport()->width() && left + columnWidth(index.column()) > 0;
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (partlyInSight)
        horizontalScrollBar()->setValue(sideways);
}

void DataGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Another window taking the focus, the grid's own question among them, is not leaving the grid.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return;
    guarded([this] {
        if (!m_editable || !m_query || state() == QAbstractItemView::EditingState)
            return;
        QWidget* focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus))
            return;
        // Leaving the grid drops a new row left untouched.
        if (m_query->rowState() == Query::RowState::Insert && !m_query->isModified())
            m_query->cancel();
    });
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    const QScopedValueRollback plain(m_plainMove, !(event->modifiers() & Qt::ControlModifier));
    m_pressRefused = false;
    QTableView::mousePressEvent(event);
    // A plain click on the current cell starts the marks afresh as well.
    if (m_plainMove && m_marks && currentIndex().isValid() && indexAt(event->position().toPoint()) == currentIndex())
        m_marks->clearMarks();
}

void DataGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QScopedValueRollback dragging(m_dragging, true);
    QTableView::mouseMoveEvent(event);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (m_model)
        m_model->setTyping(false);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const QScopedValueRollback plain(m_plainMove, !(event->modifiers() & Qt::ControlModifier));
    bool handled = true; // a key whose action failed is still the grid's
    guarded([&] { handled = editKey(event); });
    if (handled) {
        event->accept();
        return;
    }
    const Command command = m_editable && event->key() == Qt::Key_Insert ? Command::None : commandFor(event);
    if (command == Command::None) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    guarded([&] { run(command); });
}

void DataGrid::run(Command command)
{
    // The selection commands mark rows and leave the current cell, which is the current item, where it is.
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
        m_marks->mark(all, QItemSelectionModel::Select);
        break;
    case Command::Copy:
        copyCurrentValue();
        break;
    case Command::DeselectAll:
        m_marks->clearMarks();
        break;
    case Command::InvertSelection:
        m_marks->mark(all, QItemSelectionModel::Toggle);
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
    // The row being edited is written before the cursor leaves it, as on any move.
    if (!writePendingRow())
        return false;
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
    if (!shown && m_query && m_query->isOpen() && !writePendingRow())
        return;
    m_header->setFiltersShown(shown);
    if (!shown)
        m_filterChoices.clear();
    if (!shown && m_query)
        m_query->setFilters({});
}

void DataGrid::applyQuickFilter()
{
    if (!m_query || !m_model)
        return;
    if (!writePendingRow()) {
        // Not taken: the boxes show the filters still in force.
        for (int column = 0; column < m_header->boxCount(); ++column)
            m_header->box(column)->setChoice(m_filterChoices.value(column));
        return;
    }
    QList<RowFilter> filters;
    QList<QuickFilterChoice> choices;
    for (int column = 0; column < m_header->boxCount(); ++column) {
        choices.append(m_header->box(column)->choice());
        if (auto filter = choices.last().filterOn(m_model->columns().value(column).field))
            filters.append(*filter);
    }
    m_query->setFilters(filters);
    m_filterChoices = choices;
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
