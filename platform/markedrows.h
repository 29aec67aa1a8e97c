#pragma once

#include <QItemSelectionModel>
#include <QScopedValueRollback>

#include <functional>
#include <utility>

// The grid's cursor and the marks of its selection commands. A move of the cursor is asked for first, so
// that one the grid refuses never happens, not even for a moment. The view's own clicks and keys change no
// marks, only the grid's commands do: the current cell is drawn apart from them.
class MarkedRows : public QItemSelectionModel
{
public:
    MarkedRows(QAbstractItemModel* model, std::function<bool(const QModelIndex&)> mayMove, QObject* parent)
        : QItemSelectionModel(model, parent)
        , m_mayMove(std::move(mayMove))
    {
    }

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override
    {
        if (index != currentIndex() && !m_mayMove(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void mark(const QItemSelection& cells, SelectionFlags command)
    {
        const QScopedValueRollback marking(m_marking, true);
        QItemSelectionModel::select(cells, command);
    }
    void clearMarks() { mark({}, Clear); }

    void select(const QModelIndex& index, SelectionFlags command) override
    {
        if (m_marking)
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        if (m_marking)
            QItemSelectionModel::select(selection, command);
    }

private:
    std::function<bool(const QModelIndex&)> m_mayMove;
    bool m_marking = false;
};
