#pragma once

#include "query.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QList>
#include <QVariant>

#include <functional>
#include <optional>

class QListView;
class QTableView;

// What one column's quick filter lets through: every row, or those meeting a condition on its field.
struct QuickFilterChoice
{
    enum Kind { All, Empty, NotEmpty, Value };

    Kind kind = All;
    QVariant value; // for Value

    friend bool operator==(const QuickFilterChoice&, const QuickFilterChoice&) = default;

    // The condition on the field, none for All.
    std::optional<RowFilter> filterOn(const QString& field) const;
    QString text() const;
};

// The entries of a quick-filter drop-down: the three fixed ones, then the column's distinct values.
class QuickFilterModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int fixedEntries = 3;

    explicit QuickFilterModel(QObject* parent = nullptr);

    void setValues(QVariantList values);
    QuickFilterChoice choiceAt(int row) const;
    int rowOf(const QuickFilterChoice& choice) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QVariantList m_values;
};

// The drop-down's list, built for a hundred thousand entries: uniform item heights, and a width taken
// from the box rather than from the texts.
class QuickFilterPopup : public QFrame
{
    Q_OBJECT

public:
    static constexpr int visibleEntries = 12;

    explicit QuickFilterPopup(QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    QuickFilterModel* entries() const { return m_model; }
    // Shows the entries below (or, without room, above) the widget, the current one marked.
    void popUp(QWidget* below, int currentRow);

signals:
    void chosen(int row);

private:
    void choose(const QModelIndex& index);

    QListView* m_list;
    QuickFilterModel* m_model;
};

// One column's drop-down. The box itself shows the choice alone; the distinct values are gathered only
// when it opens, from the rows the query holds.
class QuickFilterBox : public QComboBox
{
    Q_OBJECT

public:
    using ValueSource = std::function<QVariantList()>;

    QuickFilterBox(ValueSource values, QWidget* parent = nullptr);

    const QuickFilterChoice& choice() const { return m_choice; }
    // Shows the choice; does not signal.
    void setChoice(const QuickFilterChoice& choice);
    QuickFilterPopup* popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void choiceMade(const QuickFilterChoice& choice);

protected:
    // Keys and the wheel would step through the box's single entry; they open the list instead, or do nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ValueSource m_values;
    QuickFilterChoice m_choice;
    QuickFilterPopup* m_popup;
};

// The grid's column titles with a row of quick-filter drop-downs under them, hidden at first. Each
// drop-down lies under its section, moved with it as the columns are resized, moved or scrolled.
class FilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    using ValueSource = std::function<QVariantList(int logicalIndex)>;

    FilterHeader(QTableView* table, ValueSource values);

    // One drop-down per column, every choice All.
    void setBoxCount(int count);
    int boxCount() const { return int(m_boxes.size()); }
    QuickFilterBox* box(int logicalIndex) const { return m_boxes.value(logicalIndex); }

    bool filtersShown() const { return m_shown; }
    void setFiltersShown(bool shown);

    QSize sizeHint() const override;

signals:
    void choiceMade(int logicalIndex);

protected:
    void updateGeometries() override;

private:
    int boxHeight() const;
    void placeBoxes();

    ValueSource m_values;
    QList<QuickFilterBox*> m_boxes;
    bool m_shown = false;
};
