#include "pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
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

PictureCache::Key PictureCache::keyOf(const QString& path, QSize box)
{
    const QFileInfo file(path);
    return {file.absoluteFilePath(), box, file.lastModified().toMSecsSinceEpoch(), file.size()};
}

std::optional<QImage> PictureCache::find(const Key& key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return m_entries.front().image;
}

std::optional<QImage> PictureCache::cached(const QString& path, QSize box)
{
    const Key key = keyOf(path, box);
    const QMutexLocker lock(&m_mutex);
    return find(key);
}

QImage PictureCache::fitted(const QString& path, QSize box)
{
    const Key key = keyOf(path, box);
    {
        const QMutexLocker lock(&m_mutex);
        if (std::optional<QImage> image = find(key))
            return *image;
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
    const auto decode = [box, &cache](PictureJob& job) {
        try {
            job.image = cache.fitted(job.path, box);
        } catch (const std::exception& error) {
            job.error = QString::fromUtf8(error.what());
        }
    };
    QList<PictureJob*> misses;
    for (PictureJob& job : jobs) {
        if (std::optional<QImage> image = cache.cached(job.path, box))
            job.image = *image;
        else
            misses.append(&job);
    }
    if (misses.size() <= 1) {
        for (PictureJob* job : misses)
            decode(*job);
        return;
    }
    // The pool keeps its threads between fills; waiting on the jobs, not on the pool, leaves them
    // running (QThreadPool::waitForDone would end them all).
    static QThreadPool pool;
    // A few threads decode a fill as fast as many, and each costs its own heap arena.
    pool.setMaxThreadCount(std::min(QThread::idealThreadCount(), 4));
    QSemaphore done;
    for (PictureJob* job : misses) {
        pool.start([job, &decode, &done] {
            decode(*job);
            done.release();
        });
    }
    done.acquire(int(misses.size()));
}

PictureCache& pictureCache()
{
    // Thumbnails of about 130 items; the bound keeps the program well under 100 MB resident.
    static PictureCache cache(16 * 1024 * 1024);
    return cache;
}
