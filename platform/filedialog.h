#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The picture-file dialog, behind a seam that a test can preset.
class FileDialog
{
public:
    struct Shown
    {
        QString title;
        QString filter;
        bool preset = true; // false: asked while recording, with no name preset
    };

    // The filter: every picture format the program can read, each on its own, then all files.
    static QString pictureFilter();

    // The picked file's path, or the empty text when the user cancelled.
    static QString getOpenPictureName(QWidget* parent, const QString& title = {});

    // Test seam: the next dialogs return these names in turn (an empty one cancels) instead of showing.
    // While recording, a dialog with no name preset is not shown either: it is kept as not preset and
    // cancels, so that a test which forgot to preset one fails at once instead of waiting for a person.
    static void setNextFileName(const QString& fileName);
    static void startRecording();
    static bool isRecording();
    static QList<Shown> takeShown();
    static void reset();
};
