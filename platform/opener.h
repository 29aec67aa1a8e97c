#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Opening an address in the desktop's browser or a document in its default handler, behind a seam that
// a test can preset and that records what would have been opened.
class Opener
{
public:
    enum Kind { Address, Document };

    struct Opened
    {
        Kind kind;
        QUrl url;
    };

    // Whether the desktop found something to open it with. Callers may ignore it: a failed opening
    // shows nothing.
    static bool openUrl(const QUrl& url);
    static bool openDocument(const QString& path);

    // Test seam: while recording, nothing is really opened; each opening is kept and answered with the
    // preset results in turn, then with success.
    static void startRecording();
    static bool isRecording();
    static void setNextResult(bool opened);
    static QList<Opened> takeOpened();
    static void reset();
};
