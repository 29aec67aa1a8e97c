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
#include <QTextDocument>

using namespace Qt::StringLiterals;

const QString itemListSql = u"SELECT * FROM tvr_data"_s;

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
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
    const QMargins margins = box->contentsMargins();
    const QPoint offset(margins.left(), margins.top());
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + offset);
}

QString memoText(const QPlainTextEdit* memo)
{
    QString text = memo->document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

namespace {

const char* const wrapKeptProperty = "zeltWrapKept";

void fitMemoWrap(QPlainTextEdit* memo, const QString& text)
{
    const QTextOption::WrapMode mode = memoWrapMode(text);
    // Setting the mode lays the whole text out again, so only a change is made.
    if (memo->wordWrapMode() != mode)
        memo->setWordWrapMode(mode);
}

} // namespace

bool hasLongUnbrokenRun(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        // A no-break space joins what it stands between: no line may end at it.
        if (c.isSpace() && c != QChar::Nbsp && c != u'\u2007' && c != u'\u202F')
            run = 0;
        else if (++run > longestWordWrappedRun)
            return true;
    }
    return false;
}

QTextOption::WrapMode memoWrapMode(const QString& text)
{
    return hasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

void keepMemoWrapFitting(QPlainTextEdit* memo)
{
    if (memo->property(wrapKeptProperty).toBool())
        return;
    memo->setProperty(wrapKeptProperty, true);
    // The document tells of a change before its layout handles it, so a pasted run is laid out in the mode
    // that suits it. The paragraph separators between lines count as blanks.
    QTextDocument* document = memo->document();
    connectGuarded(document, &QTextDocument::contentsChange, memo,
                   [memo, document] { fitMemoWrap(memo, document->toRawText()); });
}

void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    keepMemoWrapFitting(memo);
    QString lines = text;
    if (lines.contains(u'\r')) {
        lines.replace(u"\r\n"_s, u"\n"_s);
        lines.replace(u'\r', u'\n');
    }
    // Wrapping anywhere is chosen before a long run goes in, word wrapping only once the old text is gone:
    // either change lays out again what the memo holds at that moment.
    const bool longRun = hasLongUnbrokenRun(lines);
    if (longRun)
        fitMemoWrap(memo, lines);
    memo->setPlainText(lines);
    if (!longRun)
        fitMemoWrap(memo, lines);
}

QString boundText(const QString& text)
{
    return text.isNull() ? u""_s : text;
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
    QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    connectGuarded(box->lineEdit(), &QLineEdit::textEdited, box, [box] { setTyped(box, true); });
    connectGuarded(box, &QComboBox::activated, box, [box] { setTyped(box, false); });
}

int chosenKind(const QComboBox* box)
{
    if (box->property(typedProperty).toBool())
        return -1;
    return box->currentIndex();
}

void chooseKind(QComboBox* box, int index)
{
    if (index < 0) {
        // Qt's box would empty its text also when no entry was chosen.
        if (chosenKind(box) >= 0)
            box->setCurrentIndex(-1);
        return;
    }
    box->setCurrentIndex(index);
    box->setEditText(box->itemText(index));
    setTyped(box, false);
}

QString chosenKindName(const QComboBox* box)
{
    const int index = chosenKind(box);
    return index >= 0 ? box->itemText(index) : QString();
}

bool checkItemInput(QWidget* parent, QPlainTextEdit* name, QLineEdit* serial)
{
    if (trimControls(memoText(name)).isEmpty()) {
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
