#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// What the grid's find looks for, and where.
struct FindOptions
{
    enum Direction { Down, Up, FromTop };

    QString text;
    int column = 0; // the grid's logical column
    bool matchCase = false;
    bool wholeValue = false; // else any part of the value
    Direction direction = Down;
};

// A column as the grid's dialogs offer it.
struct GridColumnEntry
{
    int column; // logical
    QString title;
    bool shown = true;
};

// The grid's find dialog (Ctrl+F): the text, the column, how it matches and which way to look.
class GridFindDialog : public QDialog
{
    Q_OBJECT

public:
    // columns: those offered, in the order the grid shows them.
    GridFindDialog(const QList<GridColumnEntry>& columns, const FindOptions& options, QWidget* parent = nullptr);

    FindOptions options() const;

private:
    QLineEdit* m_text;
    QComboBox* m_column;
    QCheckBox* m_matchCase;
    QRadioButton* m_wholeValue;
    QRadioButton* m_partOfValue;
    QRadioButton* m_down;
    QRadioButton* m_up;
    QRadioButton* m_fromTop;
};

// The grid's column dialog (Ctrl+W): each column shown or hidden, and its place in the order.
class GridColumnsDialog : public QDialog
{
    Q_OBJECT

public:
    // columns: every column, in the order the grid shows them.
    explicit GridColumnsDialog(const QList<GridColumnEntry>& columns, QWidget* parent = nullptr);

    // Every column, in the order chosen.
    QList<GridColumnEntry> columns() const;

private:
    void move(int by);
    void updateButtons();

    QListWidget* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_ok;
};
