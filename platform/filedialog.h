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
    };

    // The filter: every picture format the program can read, each on its own, then all files.
    static QString pictureFilter();

    // The picked file's path, or the empty text when the user cancelled.
    static QString getOpenPictureName(QWidget* parent, const QString& title = {});

    // Test seam: the next dialogs return these names in turn (an empty one cancels) instead of showing.
    static void setNextFileName(const QString& fileName);
    static QList<Shown> takeShown();
    static void reset();
};
