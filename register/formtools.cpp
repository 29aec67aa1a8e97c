/*
 * Shared helpers for the program's forms: trimming input, the form font, repositioning group box
 * children, binding texts, and the kind box's typed-or-chosen state. That state is kept in a
 * dynamic property on the box, set by signals that trackKindTyping connects. A box that never had
 * trackKindTyping called reports its current index as the choice. FormDialog gives each dialog the
 * form font and its fixed, centred size, and it swallows a plain Escape.
 */
#include "formtools.h"

#include "platform/application.h"
#include "platform/messagebox.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

const QString itemListSql = u"SELECT * FROM tvr_data"_s;

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code of 32 or less counts, so space, tab, newline and the other C0 controls are all
    // cut; for example, " \tab\n" gives "ab". A non-breaking space (160) is kept.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    // Text made only of such characters leaves begin equal to end, which gives the empty text.
    return text.mid(begin, end - begin);
}

QFont formFont()
{
    QFont font(u"Sans"_s);
    font.setPointSizeF(8.5);
    return font;
}

void placeChildrenInClientArea(QGroupBox* box)
{
    // The top margin includes the caption's height. Each direct child is shifted once per call, so
    // a second call would shift it again.
    const QMargins margins = box->contentsMargins();
    const QPoint offset(margins.left(), margins.top());
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + offset);
}

QString boundText(const QString& text)
{
    // Turns a null string into an empty but non-null one.
    return text.isNull() ? u""_s : text;
}

void setFieldText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    // Moving the cursor to 0 scrolls a long value back to its start.
    edit->setCursorPosition(0);
}

namespace {

// Qt's box keeps its index while the user types over the entry's text.
const char* const typedProperty = "zeltKindTyped";

void setTyped(QComboBox* box, bool typed)
{
    box->setProperty(typedProperty, typed);
}

} // namespace

void trackKindTyping(QComboBox* box)
{
    // Typed text stays typed text: Qt would count a completed name, or a typed one that equals an
    // entry's once the field is left, as a pick.
    box->setCompleter(nullptr);
    // Qt uses this connection to match the finished text to an entry; without it, leaving the
    // field could select that entry.
    QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    // textEdited fires only on user edits, not on setEditText, so chooseKind's own text change
    // does not mark the box as typed.
    connectGuarded(box->lineEdit(), &QLineEdit::textEdited, box, [box] { setTyped(box, true); });
    connectGuarded(box, &QComboBox::activated, box, [box] { setTyped(box, false); });
}

int chosenKind(const QComboBox* box)
{
    // Typed text gives -1 even when it spells an entry's name exactly.
    if (box->property(typedProperty).toBool())
        return -1;
    return box->currentIndex();
}

void chooseKind(QComboBox* box, int index)
{
    // For example, chooseKind(box, -1) after the user typed "Laptop" leaves "Laptop" in the box,
    // since chosenKind is already -1.
    if (index < 0) {
        // Qt's box would empty its text also when no entry was chosen.
        if (chosenKind(box) >= 0)
            box->setCurrentIndex(-1);
        return;
    }
    box->setCurrentIndex(index);
    // The text is set explicitly, and the typed flag is cleared, so the box shows and reports
    // exactly this entry.
    box->setEditText(box->itemText(index));
    setTyped(box, false);
}

QString chosenKindName(const QComboBox* box)
{
    const int index = chosenKind(box);
    return index >= 0 ? box->itemText(index) : QString();
}

bool checkItemInput(QWidget* parent, Memo* name, QLineEdit* serial)
{
    // The name is checked first: "  \n" counts as empty, warns, and focuses the name field, and
    // the serial number is not checked then.
    if (trimControls(name->text()).isEmpty()) {
        MessageBox::warning(parent, u"Wpisz nazwę przedmiotu."_s);
        name->setFocus();
        return false;
    }
    if (trimControls(serial->text()).isEmpty()) {
        MessageBox::warning(parent, u"Wpisz numer seryjny przedmiotu\nlub \"-\" jeśli brak."_s);
        serial->setFocus();
        return false;
    }
    return true;
}

void fixAtCentre(QWidget* window, QSize size)
{
    window->setFixedSize(size);
    // Without a primary screen, the window gets its size but is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent, dialogFrame)
{
}

void FormDialog::fixSize(int width, int height)
{
    setFont(formFont());
    fixAtCentre(this, {width, height});
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without modifiers is accepted and dropped; every other key goes to QDialog's own
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
