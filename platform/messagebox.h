#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

// Every message box of the program goes through here, so that a test can answer it and see what it said.
class MessageBox
{
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };

    struct Shown
    {
        Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    static QMessageBox::StandardButton show(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);

    // A warning titled "Błąd" with one OK button: how input errors are reported.
    static void warning(QWidget* parent, const QString& text);
    // A plain notice with one OK button.
    static void message(QWidget* parent, const QString& text);
    // A Yes/No question with No as the default; true for Yes.
    static bool confirm(QWidget* parent, const QString& title, const QString& text);

    // Test seam: while recording, boxes are not shown but kept, and answered with the preset answers
    // in turn, then with their default button.
    static void startRecording();
    static void stopRecording();
    static bool isRecording();
    static void setNextAnswer(QMessageBox::StandardButton answer);
    static QList<Shown> takeShown();
};
