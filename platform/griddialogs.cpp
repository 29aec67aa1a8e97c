/*
 * Builds the grid's find and columns dialogs. GridFindDialog is filled from a FindOptions and the
 * columns, and after acceptance options reads the controls back into a new FindOptions for the
 * caller. GridColumnsDialog lists the columns as checkable, draggable items carrying each column's
 * number under columnRole; the user reorders them by dragging or with the up and down buttons, and
 * columns returns them in list order with their checks. Both close through accept and reject,
 * connected with connectGuarded.
 */
#include "griddialogs.h"

#include "application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each list item keeps its column number under this role, so reordering items carries the numbers
// along with them.
constexpr int columnRole = Qt::UserRole;

// Every control gets a fixed object name, so it can be looked up by name.
QRadioButton* radio(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

GridFindDialog::GridFindDialog(const QList<GridColumnEntry>& columns, const FindOptions& options, QWidget* parent)
    : QDialog(parent)
    , m_text(new QLineEdit(this))
    , m_column(new QComboBox(this))
    , m_matchCase(new QCheckBox(u"&Uwzględniaj wielkość liter"_s, this))
{
    setObjectName(u"gridFindDialog"_s);
    setWindowTitle(u"Znajdź"_s);
    m_text->setObjectName(u"findText"_s);
    m_text->setText(options.text);
    m_text->selectAll();
    m_column->setObjectName(u"findColumn"_s);
    for (const GridColumnEntry& column : columns)
        m_column->addItem(column.title, column.column);
    // findData gives -1 for a column not in the list; max turns that into the first entry, so the
    // combo starts on an item whenever it has any.
    m_column->setCurrentIndex(std::max(0, m_column->findData(options.column)));
    m_matchCase->setObjectName(u"findMatchCase"_s);
    m_matchCase->setChecked(options.matchCase);

    auto* match = new QGroupBox(u"Dopasowanie"_s, this);
    m_wholeValue = radio(u"&Całe pole"_s, u"findWholeValue"_s, match);
    m_partOfValue = radio(u"D&owolna część pola"_s, u"findPartOfValue"_s, match);
    (options.wholeValue ? m_wholeValue : m_partOfValue)->setChecked(true);
    auto* matchLayout = new QVBoxLayout(match);
    matchLayout->addWidget(m_wholeValue);
    matchLayout->addWidget(m_partOfValue);

    auto* direction = new QGroupBox(u"Kierunek"_s, this);
    m_down = radio(u"W &dół"_s, u"findDown"_s, direction);
    m_up = radio(u"W &górę"_s, u"findUp"_s, direction);
    m_fromTop = radio(u"Od &początku"_s, u"findFromTop"_s, direction);
    const QList<QRadioButton*> directions = {m_down, m_up, m_fromTop};
    // The list is indexed by options.direction, so this relies on the direction's value following
    // the order down, up, from top.
    directions[options.direction]->setChecked(true);
    auto* directionLayout = new QVBoxLayout(direction);
    for (QRadioButton* button : directions)
        directionLayout->addWidget(button);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(u"&Znajdź"_s, QDialogButtonBox::AcceptRole);
    find->setObjectName(u"findButton"_s);
    find->setDefault(true);
    buttons->addButton(u"&Anuluj"_s, QDialogButtonBox::RejectRole)->setObjectName(u"cancelButton"_s);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    auto* form = new QFormLayout;
    auto* textLabel = new QLabel(u"&Szukany tekst:"_s, this);
    textLabel->setBuddy(m_text);
    auto* columnLabel = new QLabel(u"&Kolumna:"_s, this);
    columnLabel->setBuddy(m_column);
    form->addRow(textLabel, m_text);
    form->addRow(columnLabel, m_column);
    auto* groups = new QHBoxLayout;
    groups->addWidget(match);
    groups->addWidget(direction);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_matchCase);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // Room for about 32 average characters; setFixedSize then freezes the dialog at its laid-out
    // size hint.
    m_text->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    setFixedSize(sizeHint());
    m_text->setFocus();
}

FindOptions GridFindDialog::options() const
{
    FindOptions options;
    options.text = m_text->text();
    // The combo's item data is the column number, not the entry's position in the list.
    options.column = m_column->currentData().toInt();
    options.matchCase = m_matchCase->isChecked();
    options.wholeValue = m_wholeValue->isChecked();
    // With neither Up nor From top checked the direction is Down.
    options.direction = m_up->isChecked()        ? FindOptions::Up
                        : m_fromTop->isChecked() ? FindOptions::FromTop
                                                 : FindOptions::Down;
    return options;
}

GridColumnsDialog::GridColumnsDialog(const QList<GridColumnEntry>& columns, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(u"gridColumnsDialog"_s);
    setWindowTitle(u"Kolumny"_s);
    m_list->setObjectName(u"columnList"_s);
    // InternalMove lets the user drag items to new places within the list.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    for (const GridColumnEntry& column : columns) {
        auto* item = new QListWidgetItem(column.title, m_list);
        // Items are not editable and cannot take drops; the check box and the order are all the
        // user changes.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(column.shown ? Qt::Checked : Qt::Unchecked);
        item->setData(columnRole, column.column);
    }
    // With no columns setCurrentRow(0) selects nothing, so updateButtons leaves both move buttons
    // and OK disabled.
    m_list->setCurrentRow(0);

    auto* label = new QLabel(u"Zaznaczone kolumny są widoczne, w kolejności z listy:"_s, this);
    label->setBuddy(m_list);
    m_up = new QPushButton(u"W &górę"_s, this);
    m_up->setObjectName(u"columnUp"_s);
    m_down = new QPushButton(u"W &dół"_s, this);
    m_down->setObjectName(u"columnDown"_s);
    connectGuarded(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connectGuarded(m_down, &QPushButton::clicked, this, [this] { move(1); });

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(u"okButton"_s);
    m_ok->setDefault(true);
    buttons->addButton(u"&Anuluj"_s, QDialogButtonBox::RejectRole)->setObjectName(u"cancelButton"_s);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connectGuarded(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // itemChanged fires on a check change, so OK follows the checks at once.
    connectGuarded(m_list, &QListWidget::itemChanged, this, [this] { updateButtons(); });

    auto* side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(middle);
    layout->addWidget(buttons);
    updateButtons();
    // As tall as its columns, up to a dozen of them.
    const int rows = std::clamp(int(m_list->count()), 4, 12);
    m_list->setFixedHeight(rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth());
    setFixedSize(sizeHint());
    m_list->setFocus();
}

QList<GridColumnEntry> GridColumnsDialog::columns() const
{
    QList<GridColumnEntry> columns;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        // The list order becomes the column order; unchecked columns stay in it at their place.
        columns.append({item->data(columnRole).toInt(), item->text(), item->checkState() == Qt::Checked});
    }
    return columns;
}

void GridColumnsDialog::move(int by)
{
    const int row = m_list->currentRow();
    const int target = row + by;
    // A move past either end, or with no current row, does nothing.
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    // takeItem and insertItem move the item itself, with its check and column number;
    // setCurrentRow re-selects it and, through currentRowChanged, refreshes the buttons.
    m_list->insertItem(target, item);
    m_list->setCurrentRow(target);
}

void GridColumnsDialog::updateButtons()
{
    const int row = m_list->currentRow();
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
    // Hiding every column would leave the grid an empty frame.
    bool anyShown = false;
    // Any one checked item enables OK.
    for (int i = 0; i < m_list->count(); ++i)
        anyShown = anyShown || m_list->item(i)->checkState() == Qt::Checked;
    m_ok->setEnabled(anyShown);
}
