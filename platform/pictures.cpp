#include "pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QThreadPool>

using namespace Qt::StringLiterals;

PictureError::PictureError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

bool turnsSideways(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

PictureError unreadable(const QString& path, const QString& reason)
{
    return PictureError(u"Nie można odczytać obrazu \"%1\": %2"_s.arg(path, reason));
}

} // namespace

QImage decodeFitted(const QString& path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid()) {
        // The header says no size: a damaged file or no picture at all. read() gives the reason.
        const QImage image = reader.read();
        if (image.isNull())
            throw unreadable(path, reader.errorString());
        return image.size().boundedTo(box) == image.size()
                   ? image
                   : image.scaled(image.size().scaled(box, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
    }
    // The box is upright; the stored picture may lie on its side until the orientation tag turns it.
    const bool sideways = turnsSideways(reader.transformation());
    const QSize upright = sideways ? stored.transposed() : stored;
    if (box.isValid() && (upright.width() > box.width() || upright.height() > box.height())) {
        const QSize fitted = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(sideways ? fitted.transposed() : fitted);
    }
    const QImage image = reader.read();
    if (image.isNull())
        throw unreadable(path, reader.errorString());
    return image;
}

PictureCache::PictureCache(qsizetype maxBytes)
    : m_maxBytes(maxBytes)
{
}

QImage PictureCache::fitted(const QString& path, QSize box)
{
    const QFileInfo file(path);
    const Key key{file.absoluteFilePath(), box, file.lastModified().toMSecsSinceEpoch(), file.size()};
    {
        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_index.constFind(key); found != m_index.cend()) {
            m_entries.splice(m_entries.begin(), m_entries, found.value());
            return m_entries.front().image;
        }
    }
    QImage image = decodeFitted(path, box);
    const QMutexLocker lock(&m_mutex);
    if (m_index.contains(key))
        return image; // another thread decoded it meanwhile
    const qsizetype size = image.sizeInBytes();
    if (size > m_maxBytes)
        return image;
    m_entries.push_front({key, image});
    m_index.insert(key, m_entries.begin());
    m_bytes += size;
    while (m_bytes > m_maxBytes) {
        const Entry& last = m_entries.back();
        m_bytes -= last.image.sizeInBytes();
        m_index.remove(last.key);
        m_entries.pop_back();
    }
    return image;
}

void PictureCache::forget(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QMutexLocker lock(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->key.path == absolute) {
            m_bytes -= it->image.sizeInBytes();
            m_index.remove(it->key);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureCache::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

qsizetype PictureCache::bytes() const
{
    const QMutexLocker lock(&m_mutex);
    return m_bytes;
}

void decodeAll(QList<PictureJob>& jobs, QSize box, PictureCache& cache)
{
    static QThreadPool pool;
    const auto decode = [box, &cache](PictureJob& job) {
        try {
            job.image = cache.fitted(job.path, box);
        } catch (const std::exception& error) {
            job.error = QString::fromUtf8(error.what());
        }
    };
    if (jobs.size() == 1) {
        decode(jobs.front());
        return;
    }
    for (PictureJob& job : jobs)
        pool.start([&job, &decode] { decode(job); });
    pool.waitForDone();
}

PictureCache& pictureCache()
{
    // Thumbnails of about 130 items; the bound keeps the program well under 100 MB resident.
    static PictureCache cache(16 * 1024 * 1024);
    return cache;
}
