#include "messagebox.h"

#include <QGuiApplication>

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

    QMessageBox box(toQt(icon), title, text, buttons, parent);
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
    return show(parent, Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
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
