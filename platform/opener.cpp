/*
 * Routes each opening through one function: outside recording it goes to QDesktopServices, while
 * recording it is kept with its kind and answered from preset results. startRecording and reset
 * replace the one static Recorder whole, dropping queued results and kept openings.
 */
#include "opener.h"

#include <QDesktopServices>

namespace {

struct Recorder
{
    bool recording = false;
    QList<bool> results;
    QList<Opener::Opened> opened;
};

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

bool open(Opener::Kind kind, const QUrl& url)
{
    Recorder& r = recorder();
    if (!r.recording)
        return QDesktopServices::openUrl(url);
    r.opened.append({kind, url});
    // Results are used in the order they were set; once none remain, every opening counts as a
    // success.
    return r.results.isEmpty() ? true : r.results.takeFirst();
}

} // namespace

bool Opener::openUrl(const QUrl& url)
{
    return open(Address, url);
}

bool Opener::openDocument(const QString& path)
{
    return open(Document, QUrl::fromLocalFile(path));
}

void Opener::startRecording()
{
    recorder() = Recorder{true, {}, {}};
}

bool Opener::isRecording()
{
    return recorder().recording;
}

void Opener::setNextResult(bool opened)
{
    recorder().results.append(opened);
}

QList<Opener::Opened> Opener::takeOpened()
{
    return std::exchange(recorder().opened, {});
}

void Opener::reset()
{
    recorder() = Recorder{};
}
