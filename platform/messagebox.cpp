#include "messagebox.h"

#include "textcut.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Recorder
{
    bool recording = false;
    QList<QMessageBox::StandardButton> answers;
    QList<MessageBox::Shown> shown;
};

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Information:
        return QMessageBox::Information;
    case MessageBox::Warning:
        return QMessageBox::Warning;
    case MessageBox::Critical:
        return QMessageBox::Critical;
    case MessageBox::Question:
        return QMessageBox::Question;
    case MessageBox::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}

// Qt's box grows with its text: a long name made it taller than the screen, its buttons out of reach. Once
// the box has sized itself, one that does not fit the screen gets its text in a scrolling area instead.
class FittedBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            fitScreen();
    }
    // Qt's box sizes itself again whenever its layout asks, from a label that no longer sits in it, and
    // turns the label's wrapping off on the way.
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && m_fitted.isValid()) {
            if (auto* label = findChild<QLabel*>(u"qt_msgbox_label"_s))
                label->setWordWrap(true);
            setFixedSize(m_fitted);
        }
        return handled;
    }

private:
    QSize m_fitted;

    void fitScreen()
    {
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>(u"qt_msgbox_label"_s);
        const int at = grid && label ? grid->indexOf(label) : -1;
        if (!shown || at < 0)
            return;
        grid->activate(); // the label's place in the size the box just took
        const QRect available = shown->availableGeometry();
        // The window frame must fit as well.
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QSize room = available.size().shrunkBy(frame);
        // A word wider than the box is cut off by it, however the box is sized.
        const bool cut = label->minimumSizeHint().width() > label->width();
        if (width() <= room.width() && height() <= room.height() && !cut)
            return;

        label->setWordWrap(true);
        label->setText(breakableAnywhere(label->text()));
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        const int labelWidth = std::min(label->width(), room.width() - (width() - label->width()));
        const int grown = label->heightForWidth(labelWidth) - label->height();
        grid->removeWidget(label);
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(label);
        grid->addWidget(scroll, row, column, rows, columns);

        // As wide as the box made itself and as tall as the wrapped text, at most the room; the rest scrolls.
        const QSize size(std::min(width(), room.width()), std::min(height() + std::max(grown, 0), room.height()));
        m_fitted = size;
        setFixedSize(size);
        grid->activate();
        // A window's position is its frame's.
        move(available.left() + (room.width() - size.width()) / 2,
             available.top() + (room.height() - size.height()) / 2);
    }

    // The text with a zero-width space after every few characters of a long run without a blank, so that the
    // label may break it anywhere.
    static QString breakableAnywhere(const QString& text)
    {
        constexpr int longRun = 40;
        constexpr int piece = 8;
        QString broken;
        broken.reserve(text.size() + text.size() / piece);
        int run = 0;
        for (const QChar c : text) {
            run = c.isSpace() ? 0 : run + 1;
            broken += c;
            if (run >= longRun && run % piece == 0 && !c.isHighSurrogate())
                broken += QChar(0x200B);
        }
        return broken;
    }
};

// Laying out a text of a million letters kept the box from showing for half a minute; a text that long is
// shown with its middle left out, still known by its start and its end.
QString shownText(const QString& text)
{
    constexpr qsizetype longest = 12'000;
    constexpr qsizetype end = 1'000;
    if (text.size() <= longest)
        return text;
    return text.left(wholeCharacterCut(text, longest - end)) + u" … "_s
           + text.mid(wholeCharacterCut(text, text.size() - end));
}

} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    Recorder& r = recorder();
    if (r.recording) {
        r.shown.append({icon, title, text, buttons, defaultButton});
        if (!r.answers.isEmpty())
            return r.answers.takeFirst();
        return defaultButton != QMessageBox::NoButton ? defaultButton : firstButton(buttons);
    }

    FittedBox box(toQt(icon), title, shownText(text), buttons, parent);
    // A name that looks like markup is shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    const int answer = box.exec();
    // Closing the box by its frame counts as its escape button, or as no answer at all.
    return buttons.testFlag(QMessageBox::StandardButton(answer)) ? QMessageBox::StandardButton(answer)
                                                                 : QMessageBox::NoButton;
}

void MessageBox::warning(QWidget* parent, const QString& text)
{
    show(parent, Warning, u"Błąd"_s, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBox::message(QWidget* parent, const QString& text)
{
    show(parent, NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBox::confirm(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MessageBox::startRecording()
{
    recorder() = Recorder{true, {}, {}};
}

void MessageBox::stopRecording()
{
    recorder() = Recorder{};
}

bool MessageBox::isRecording()
{
    return recorder().recording;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    recorder().answers.append(answer);
}

QList<MessageBox::Shown> MessageBox::takeShown()
{
    return std::exchange(recorder().shown, {});
}
