#pragma once

#include "query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>

struct GridColumn
{
    QString title;
    QString field;
    int width = -1; // -1: the grid's default
};

// The rows of a Query as a table; the vertical header marks the current row. A query that is destroyed
// reads as no rows.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The most of a text that is displayed: far more than the widest cell shows, while laying out a text of
    // a million characters on every paint would stall the window. The edit role gives the whole text.
    static constexpr qsizetype displayedLength = 1000;

    QueryModel(Query* query, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QList<GridColumn>& columns() const { return m_columns; }

private:
    void mapColumns();
    void markCurrentRow(int row);
    void dropQuery();

    QPointer<Query> m_query;
    QList<GridColumn> m_columns;
    QList<int> m_keptColumn; // per grid column, its place among the query's fields, -1 when absent
    int m_markedRow = -1;
};

// A grid over a Query: title row, row indicator, lines between cells, columns the user may resize and
// move, no sorting. Its current row is the query's current row, in both directions.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int defaultColumnWidth = 64;

    explicit DataGrid(QWidget* parent = nullptr);

    // Binds the grid to the query; the query then keeps in memory the columns' fields and its key.
    void setDataSource(Query* query, const QList<GridColumn>& columns, const QString& keyField);
    Query* dataSource() const { return m_query; }
    QueryModel* queryModel() const { return m_model; }

protected:
    // The grid only browses: typed letters do not jump to a matching row.
    void keyboardSearch(const QString& search) override;

private:
    void followQuery(int row);
    void applyColumnWidths();

    QPointer<Query> m_query;
    QueryModel* m_model = nullptr;
    bool m_following = false;
};
