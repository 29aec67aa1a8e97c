#pragma once

#include <QDialog>
#include <QFont>
#include <QSize>
#include <QString>

class QGroupBox;
class QWidget;

// The forms were laid out for a compact face; this size keeps every caption inside its control.
QFont formFont();

// Positions inside a group box count from its client area, below the caption.
void placeChildrenInClientArea(QGroupBox* box);

// Gives a window the fixed size it was designed for and centres it on the screen.
void fixAtCentre(QWidget* window, QSize size);

// Removes every character with a code of 32 or less from both ends.
QString trimControls(const QString& text);

// The frame of the program's dialogs: a title and a close button, no minimise or maximise.
inline constexpr Qt::WindowFlags dialogFrame = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A fixed-size dialog of the program, in the form font and centred on the screen. A dialog that takes
// input has no cancel button: Escape closes nothing, so that nothing typed is lost by it, and the
// frame's close button closes it as Cancel.
class FormDialog : public QDialog
{
public:
    enum class Escape { Ignored, Closes };

    explicit FormDialog(QWidget* parent = nullptr, Escape escape = Escape::Ignored);

protected:
    // Fixes the client area at its designed size and centres it; called once the form is set up.
    void fixSize(int width, int height);

    // The form's show handler: run each time the program shows the dialog, not when the window system
    // shows it again; an error raised there is shown and ends the handler alone.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Escape m_escape;
};
