#pragma once

#include "query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

struct GridColumn
{
    QString title;
    QString field;
    int width = -1; // -1: the grid's default
};

// The rows of a Query as a table; the vertical header marks the current row with its state: "▶" at rest,
// "✎" while it holds unsaved changes, "✱" when it is a new row. A query that is destroyed reads as no rows.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The most of a text that is displayed: far more than the widest cell shows, while laying out a text of
    // a million characters on every paint would stall the window. The edit role gives the whole text.
    static constexpr qsizetype displayedLength = 1000;

    // editable is asked whenever a cell is offered for editing or written: the grid showing the model
    // holds that fact, from before it has a model.
    QueryModel(Query* query, QList<GridColumn> columns, std::function<bool()> editable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Into the query's pending row; the table is written when the row is left.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool isEditable() const { return m_askEditable && m_askEditable(); }
    // Whether the open cell editor holds typed text that the row does not have yet.
    void setTyping(bool typing);

    const QList<GridColumn>& columns() const { return m_columns; }
    // The query's kept column under a grid column, -1 when the query lacks its field.
    int keptColumn(int column) const { return m_keptColumn.value(column, -1); }

private:
    void mapColumns();
    void markCurrentRow(int row);
    void dropQuery();
    QString rowMark(int row) const;

    QPointer<Query> m_query;
    QList<GridColumn> m_columns;
    QList<int> m_keptColumn; // per grid column, its place among the query's fields, -1 when absent
    int m_markedRow = -1;
    std::function<bool()> m_askEditable;
    bool m_typing = false;
};
