/*
 * Serves the picture-open dialog through one process-wide Preset: getOpenPictureName first hands
 * out names queued by setNextFileName, oldest first, then, while recording, cancels without
 * showing anything, and only otherwise opens QFileDialog. Calls answered from the queue or by
 * recording are appended to the shown list with their title and filter, which takeShown hands back
 * and empties. startRecording and reset both replace the whole preset, dropping queued names and
 * recorded calls.
 */
#include "filedialog.h"

#include <QFileDialog>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

struct Preset
{
    bool recording = false;
    QStringList names;
    QList<FileDialog::Shown> shown;
};

Preset& preset()
{
    static Preset instance;
    return instance;
}

} // namespace

// Example: formats png and jpg give the group of both patterns, then PNG (*.png) and JPG (*.jpg)
// each alone, then all files, joined by ";;".
QString FileDialog::pictureFilter()
{
    QStringList patterns;
    QStringList single;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString pattern = u"*."_s + QString::fromLatin1(format);
        patterns.append(pattern);
        single.append(QString::fromLatin1(format).toUpper() + u" ("_s + pattern + u')');
    }
    QStringList filters;
    filters.append(u"Obrazy ("_s + patterns.join(u' ') + u')');
    filters.append(single);
    filters.append(u"Wszystkie pliki (*)"_s);
    return filters.join(u";;"_s);
}

QString FileDialog::getOpenPictureName(QWidget* parent, const QString& title)
{
    Preset& p = preset();
    const QString filter = pictureFilter();
    if (!p.names.isEmpty()) {
        p.shown.append({title, filter, true});
        // A queued name is used even while recording; an empty one comes back as the empty text,
        // which callers read as a cancel.
        return p.names.takeFirst();
    }
    if (p.recording) {
        p.shown.append({title, filter, false});
        return {};
    }
    return QFileDialog::getOpenFileName(parent, title, {}, filter);
}

void FileDialog::setNextFileName(const QString& fileName)
{
    preset().names.append(fileName);
}

void FileDialog::startRecording()
{
    preset() = Preset{true, {}, {}};
}

bool FileDialog::isRecording()
{
    return preset().recording;
}

QList<FileDialog::Shown> FileDialog::takeShown()
{
    return std::exchange(preset().shown, {});
}

void FileDialog::reset()
{
    preset() = Preset{};
}
