/*
 * Gives the program's forms a common look and behaviour: a fixed compact font, a fixed size
 * centred on the primary screen, child positions shifted into a group box's client area, and
 * trimming of control characters. FormDialog runs FormShow through guarded only on shows the
 * program caused, and swallows a plain Escape when built with Escape::Ignored.
 */
#include "formdialog.h"

#include "application.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

using namespace Qt::StringLiterals;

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
    // Each direct child moves by the box's left and top margins; a second call shifts them again.
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + offset);
}

void fixAtCentre(QWidget* window, QSize size)
{
    window->setFixedSize(size);
    // With no primary screen the window keeps its position but still gets its size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Example: tab, space, "ab", newline gives "ab"; inner spaces stay, and a text of only such
    // characters gives the empty text.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

FormDialog::FormDialog(QWidget* parent, Escape escape)
    : QDialog(parent, dialogFrame)
    , m_escape(escape)
{
}

void FormDialog::fixSize(int width, int height)
{
    setFont(formFont());
    fixAtCentre(this, {width, height});
}

void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window; those do not run
    // FormShow again.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without modifiers is swallowed; every other key, Escape with a modifier too,
    // goes to QDialog's own handling.
    if (m_escape == Escape::Ignored && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
