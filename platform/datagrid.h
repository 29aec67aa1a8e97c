#pragma once

#include "griddialogs.h"
#include "gridfilter.h"
#include "querymodel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>

class MarkedRows;

// A grid over a Query: title row, row indicator, lines between cells, columns the user may resize and
// move, no sorting. Its current row is the query's current row, in both directions.
//
// Read-only, it only browses: no key edits, inserts or deletes a row. Editable, typing or Enter opens the
// cell's editor, Escape undoes the row, Insert inserts a row, Down on the last row appends one, Up or
// Down or leaving the grid drops a new row left untouched, Ctrl+Delete deletes the row after a question;
// a changed row is written when the cursor leaves it, and when that fails the cursor stays. Inside the
// cell editor Insert and Down on the last row end the edit first.
// Its own key strokes, while it has the focus:
// Ctrl+F find, Ctrl+W columns, Ctrl+Q / Ctrl+H show / hide the quick filter, Ctrl+A mark all rows, Ctrl+C
// copy the current cell's value, Ctrl+Insert unmark all, Ctrl+Print invert the marks, Ctrl+Execute fit
// the column widths. The marks are the selection model's; the current cell is drawn apart from them, in
// the highlight with its focus frame, marked rows in a lighter shade. A click or move key without Ctrl
// clears the marks. Ctrl+T and Ctrl+S (filter and sort dialogs) open nothing: these
// grids allow no filter dialog, and the lists they show cannot be sorted.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int defaultColumnWidth = 64;

    explicit DataGrid(QWidget* parent = nullptr);

    // Binds the grid to the query; the query then keeps in memory the columns' fields and its key.
    void setDataSource(Query* query, const QList<GridColumn>& columns, const QString& keyField);
    Query* dataSource() const { return m_query; }
    FilterHeader* filterHeader() const { return m_header; }

    void setEditable(bool editable);
    // A grid without a data source edits nothing.
    bool isEditable() const { return m_model && m_editable; }
    // Ends an open cell editor, keeping what it holds, and writes a changed row; a new row left untouched
    // goes. False when the write failed: the error has been shown and the row stays as typed.
    bool writePendingRow();

    // The row the find reaches, or -1. Down and Up start beside the current row and go round the ends
    // back to it; from the top runs from the first row to the last.
    int findRow(const FindOptions& options) const;
    // Makes the row found current, or says in a box that there is none and leaves the row.
    bool find(const FindOptions& options);

    bool quickFilterShown() const;
    // Hiding drops every choice of the quick filter, and with them the query's filters.
    void setQuickFilterShown(bool shown);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A cell partly in sight is not scrolled to sideways: a current cell a little wider than the space
    // left would push the first column's text out of sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The grid only browses: typed letters do not jump to a matching row.
    void keyboardSearch(const QString& search) override;

private:
    enum class Command {
        None,
        Find,
        Columns,
        FilterDialog,
        SortDialog,
        ShowQuickFilter,
        HideQuickFilter,
        SelectAll,
        Copy,
        DeselectAll,
        InvertSelection,
        FitColumns,
    };
    static Command commandFor(const QKeyEvent* event);
    void run(Command command);

    void showFindDialog();
    void showColumnsDialog();
    void applyQuickFilter();
    void copyCurrentValue() const;
    QList<GridColumnEntry> columnsInOrder() const;

    void followQuery(int row);
    void applyColumnWidths();
    // The editable grid's own keys; true when the key was one of them.
    bool editKey(QKeyEvent* event);
    void finishEditor();
    // Whether the cursor may go to the cell: the row it leaves is written or dropped first.
    bool mayMoveTo(const QModelIndex& to);
    // Leaving the pending row for another: drops an untouched new row, writes a changed one. False when
    // the cursor must stay.
    bool leavePendingRow(int toRow, int toColumn);
    bool m_editable = false;

    QPointer<Query> m_query;
    QueryModel* m_model = nullptr;
    MarkedRows* m_marks = nullptr; // the selection model
    FilterHeader* m_header;
    FindOptions m_lastFind;
    QList<QuickFilterChoice> m_filterChoices; // per column, those in force
    bool m_following = false;
    bool m_plainMove = false;    // a click or key without Ctrl is moving the cursor
    bool m_dragging = false;     // the mouse moves with a button held
    bool m_pressRefused = false; // a move was refused since the button was pressed
};
