/*
 * Builds each column's quick filter: a one-item combo box that shows the current choice, a popup
 * list of the three fixed entries followed by the distinct values, and a header that keeps one
 * such box under every visible section. Opening a box fetches the values from its source into the
 * popup's model and marks the row of the current choice. A pick in the list comes back to the box
 * as a row, is turned into a choice, shown and signalled. The header forwards each box's signal
 * with the box's logical column, and places the boxes again whenever a section is resized, moved
 * or scrolled, or its geometry changes.
 */
#include "gridfilter.h"

#include "application.h"

#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The texts of the All, Empty and NotEmpty entries, as text() gives them.
const QString allText = u"(Wszystkie wartości)"_s;
const QString emptyText = u"(Pusty)"_s;
const QString notEmptyText = u"(Nie pusty)"_s;

// Entries as tall as the grid's rows, so that the list reads like the grid it filters.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the style's height, but no less than a line of text plus six pixels: with a font
    // height of 16 an entry is at least 22 pixels tall.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rheight() = std::max(size.height(), option.fontMetrics.height() + 6);
        return size;
    }
};

} // namespace

// All yields no condition, so the column puts no limit on rows; Value compares the field for
// equality with the stored value.
std::optional<RowFilter> QuickFilterChoice::filterOn(const QString& field) const
{
    switch (kind) {
    case All:
        break;
    case Empty:
        return RowFilter{field, RowFilter::Match::Empty, {}};
    case NotEmpty:
        return RowFilter{field, RowFilter::Match::NotEmpty, {}};
    case Value:
        return RowFilter{field, RowFilter::Match::Equal, value};
    }
    return std::nullopt;
}

// All leaves the switch and takes allText; a Value shows its QVariant converted with toString.
QString QuickFilterChoice::text() const
{
    switch (kind) {
    case All:
        break;
    case Empty:
        return emptyText;
    case NotEmpty:
        return notEmptyText;
    case Value:
        return value.toString();
    }
    return allText;
}

QuickFilterModel::QuickFilterModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// A full reset, since the whole value list is replaced at each opening; views lose their current
// index, which popUp sets again.
void QuickFilterModel::setValues(QVariantList values)
{
    beginResetModel();
    m_values = std::move(values);
    endResetModel();
}

// Rows 0 to 2 are the fixed entries; from row 3 on, the value index is the row minus fixedEntries,
// so row 5 is the third value. A row past the end gives a Value with an invalid QVariant, as
// QList::value returns a default.
QuickFilterChoice QuickFilterModel::choiceAt(int row) const
{
    switch (row) {
    case 0:
        return {QuickFilterChoice::All, {}};
    case 1:
        return {QuickFilterChoice::Empty, {}};
    case 2:
        return {QuickFilterChoice::NotEmpty, {}};
    default:
        return {QuickFilterChoice::Value, m_values.value(row - fixedEntries)};
    }
}

// The fixed kinds' enum values, 0 to 2, double as their rows. A Value not among the values loaded
// gives -1; a value listed twice is found at its first row.
int QuickFilterModel::rowOf(const QuickFilterChoice& choice) const
{
    if (choice.kind != QuickFilterChoice::Value)
        return int(choice.kind);
    const qsizetype found = m_values.indexOf(choice.value);
    return found < 0 ? -1 : int(found) + fixedEntries;
}

int QuickFilterModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : fixedEntries + int(m_values.size());
}

QVariant QuickFilterModel::data(const QModelIndex& index, int role) const
{
    // An index from another model or out of range yields no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole)
        return choiceAt(index.row()).text();
    // Italic marks the Empty entry only, as the box itself turns italic when Empty is chosen.
    if (role == Qt::FontRole && index.row() == QuickFilterChoice::Empty) {
        QFont font;
        font.setItalic(true);
        return font;
    }
    return {};
}

QuickFilterPopup::QuickFilterPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new QListView(this))
    , m_model(new QuickFilterModel(this))
{
    setObjectName(u"quickFilterPopup"_s);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    m_list->setObjectName(u"quickFilterList"_s);
    // Uniform sizes and a single layout pass let the view size all rows from one and lay them out
    // at once, which keeps a very long value list quick.
    m_list->setUniformItemSizes(true);
    m_list->setLayoutMode(QListView::SinglePass);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new EntryDelegate(m_list));
    m_list->setModel(m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    // A click chooses; so does Enter, or a click where a style makes it an activation too.
    connectGuarded(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index); });
    // One click may raise both signals; choose hides the popup at the first, so the second finds
    // it hidden and emits nothing.
    connectGuarded(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { choose(index); });
}

void QuickFilterPopup::popUp(QWidget* below, int currentRow)
{
    // Sized from one entry's height and the box's width: nothing walks the entries.
    const int rowHeight = m_list->sizeHintForRow(0);
    // At most visibleEntries rows tall and at least 24 average character widths wide: with
    // 20-pixel rows, 100 values and a one-pixel frame the popup is 12 × 20 + 2 = 242 pixels high.
    const int rows = std::min(m_model->rowCount(), visibleEntries);
    const int width = std::max(below->width(), below->fontMetrics().averageCharWidth() * 24);
    const int height = rows * rowHeight + 2 * frameWidth();

    // Opens under the widget; it moves above only when its bottom would pass the screen's free
    // area and there is room above. It is then pushed left so its right edge stays on screen, but
    // never past the screen's left edge.
    QPoint topLeft = below->mapToGlobal(QPoint(0, below->height()));
    if (const QScreen* screen = below->screen()) {
        const QRect room = screen->availableGeometry();
        if (topLeft.y() + height > room.bottom() && below->mapToGlobal(QPoint(0, 0)).y() - height >= room.top())
            topLeft.setY(below->mapToGlobal(QPoint(0, 0)).y() - height);
        topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() - width)));
    }
    setGeometry(QRect(topLeft, QSize(width, height)));

    // A current row of -1, a chosen value no longer among the values, marks the All entry instead.
    const QModelIndex current = m_model->index(std::max(currentRow, 0), 0);
    m_list->setCurrentIndex(current);
    show();
    m_list->scrollTo(current, QAbstractItemView::PositionAtCenter);
    m_list->setFocus();
}

void QuickFilterPopup::choose(const QModelIndex& index)
{
    // An invalid index, or a signal arriving after the popup is hidden, chooses nothing.
    if (!isVisible() || !index.isValid())
        return;
    hide();
    emit chosen(index.row());
}

QuickFilterBox::QuickFilterBox(ValueSource values, QWidget* parent)
    : QComboBox(parent)
    , m_values(std::move(values))
    , m_popup(new QuickFilterPopup(this))
{
    setObjectName(u"quickFilterBox"_s);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    // Click focus only, so Tab does not stop at the box.
    setFocusPolicy(Qt::ClickFocus);
    // Starts at All; this call also adds the single item that later calls rewrite.
    setChoice({});
    connectGuarded(m_popup, &QuickFilterPopup::chosen, this, [this](int row) {
        // The row is read through the popup's own model, which holds the values loaded at this
        // opening.
        const QuickFilterChoice choice = m_popup->entries()->choiceAt(row);
        setChoice(choice);
        emit choiceMade(choice);
    });
}

void QuickFilterBox::setChoice(const QuickFilterChoice& choice)
{
    m_choice = choice;
    // Rewrites the lone item rather than adding one, so the combo never holds more than a single
    // entry.
    if (count() == 0)
        addItem(choice.text());
    else
        setItemText(0, choice.text());
    setCurrentIndex(0);
    QFont shown = font();
    shown.setItalic(choice.kind == QuickFilterChoice::Empty);
    setFont(shown);
    setToolTip(choice.kind == QuickFilterChoice::Value ? choice.text() : QString());
}

void QuickFilterBox::showPopup()
{
    // Values are fetched anew at every opening; a box without a source offers only the three fixed
    // entries.
    m_popup->entries()->setValues(m_values ? m_values() : QVariantList());
    m_popup->popUp(this, m_popup->entries()->rowOf(m_choice));
}

void QuickFilterBox::hidePopup()
{
    m_popup->hide();
}

void QuickFilterBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
    case Qt::Key_Space:
        // These keys open the list instead of letting the combo step to another item; all other
        // keys keep the combo's handling.
        guarded([this] { showPopup(); });
        event->accept();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void QuickFilterBox::wheelEvent(QWheelEvent* event)
{
    // Ignored, so the wheel goes on to the parent widget and never changes the choice.
    event->ignore();
}

FilterHeader::FilterHeader(QTableView* table, ValueSource values)
    : QHeaderView(Qt::Horizontal, table)
    , m_values(std::move(values))
{
    const auto place = [this] { placeBoxes(); };
    connectGuarded(this, &QHeaderView::sectionResized, this, place);
    connectGuarded(this, &QHeaderView::sectionMoved, this, place);
    connectGuarded(this, &QHeaderView::geometriesChanged, this, place);
    // The table scrolls its header by an offset that signals nothing of its own.
    connectGuarded(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
}

void FilterHeader::setBoxCount(int count)
{
    // Old boxes are deleted before new ones are made; each new box captures its index as the
    // logical column, both for its values and for the signal it forwards.
    qDeleteAll(std::exchange(m_boxes, {}));
    for (int i = 0; i < count; ++i) {
        auto* box = new QuickFilterBox([this, i] { return m_values ? m_values(i) : QVariantList(); }, this);
        // Stays hidden until placeBoxes finds its section shown.
        box->setVisible(false);
        connectGuarded(box, &QuickFilterBox::choiceMade, this, [this, i] { emit choiceMade(i); });
        m_boxes.append(box);
    }
    updateGeometries();
    emit geometriesChanged();
}

void FilterHeader::setFiltersShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Hiding closes any open list and resets every box to All through setChoice, which emits no
    // choiceMade for these resets.
    if (!shown) {
        for (QuickFilterBox* box : std::as_const(m_boxes)) {
            box->hidePopup();
            box->setChoice({});
        }
    }
    updateGeometries();
    // The table takes its header's new height from this.
    emit geometriesChanged();
}

int FilterHeader::boxHeight() const
{
    // The first box's hint stands for all, as every box is made alike; with no boxes there is no
    // strip.
    return m_boxes.isEmpty() ? 0 : m_boxes.first()->sizeHint().height();
}

QSize FilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (m_shown)
        size.rheight() += boxHeight();
    return size;
}

void FilterHeader::updateGeometries()
{
    // The titles keep their own height; the drop-downs take the strip below them.
    setViewportMargins(0, 0, 0, m_shown ? boxHeight() : 0);
    QHeaderView::updateGeometries();
    // Boxes are placed after the base class has laid out the viewport, since their positions are
    // measured from its geometry.
    placeBoxes();
}

void FilterHeader::placeBoxes()
{
    const QRect titles = viewport()->geometry();
    const int height = boxHeight();
    // Box i belongs to logical section i; sectionViewportPosition gives that section's x after
    // moves and scrolling, and the box sits on the row just below the titles' viewport. Boxes
    // beyond the header's sections stay hidden.
    for (int i = 0; i < m_boxes.size(); ++i) {
        QuickFilterBox* box = m_boxes[i];
        // A section being hidden is first resized to nothing, and only then marked hidden.
        const bool visible = m_shown && i < count() && !isSectionHidden(i) && sectionSize(i) > 0;
        if (visible)
            box->setGeometry(titles.x() + sectionViewportPosition(i), titles.bottom() + 1, sectionSize(i), height);
        box->setVisible(visible);
    }
}
