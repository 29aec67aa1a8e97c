#include "pictures.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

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

bool isPaletted(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

bool exceeds(QSize size, QSize box)
{
    return box.isValid() && (size.width() > box.width() || size.height() > box.height());
}

// The mean colour of every block of factor by factor pixels, read straight from the indices, so that a
// large scan is never copied whole at 32 bits a pixel. Blocks at the right and bottom edges may be cut.
QImage averagedBlocks(const QImage& image, int factor)
{
    const int width = image.width();
    const int height = image.height();
    const bool alpha = image.hasAlphaChannel();
    QImage blocks((width + factor - 1) / factor, (height + factor - 1) / factor,
                  alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (blocks.isNull())
        return blocks;
    QList<QRgb> colours = image.colorTable();
    for (QRgb& colour : colours)
        colour = qPremultiply(colour);
    colours.resize(256, 0); // an index past the table reads as transparent black, as in QImage::pixel
    const QImage::Format format = image.format();
    std::vector<quint64> sums(4 * std::size_t(blocks.width()));
    for (int row = 0; row < blocks.height(); ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = row * factor;
        const int bottom = std::min(top + factor, height);
        for (int y = top; y < bottom; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                const int index = format == QImage::Format_Indexed8 ? line[x]
                                  : format == QImage::Format_Mono   ? (line[x >> 3] >> (7 - (x & 7))) & 1
                                                                    : (line[x >> 3] >> (x & 7)) & 1;
                const QRgb colour = colours[index];
                quint64* sum = &sums[4 * std::size_t(x / factor)];
                sum[0] += qRed(colour);
                sum[1] += qGreen(colour);
                sum[2] += qBlue(colour);
                sum[3] += qAlpha(colour);
            }
        }
        auto* out = reinterpret_cast<QRgb*>(blocks.scanLine(row));
        for (int column = 0; column < blocks.width(); ++column) {
            const quint64 count = quint64(std::min(factor, width - column * factor)) * quint64(bottom - top);
            const quint64* sum = &sums[4 * std::size_t(column)];
            const auto mean = [count](quint64 total) { return int((total + count / 2) / count); };
            out[column] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), alpha ? mean(sum[3]) : 255);
        }
    }
    blocks.setColorSpace(image.colorSpace());
    return blocks;
}

// Scales a whole decoded picture down to size, averaging the pixels each one covers. Qt's smooth scaling
// samples two-colour and palette pictures instead of averaging them (fine lines and dithered grey break
// into a dot pattern), so those are made 32-bit first. A large one, such as a scan, is first averaged by
// blocks a quarter of the scale across, which keeps the 32-bit copy small and leaves Qt enough blocks to
// average each pixel from.
QImage shrunk(const QImage& image, QSize size)
{
    if (!isPaletted(image.format()))
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int factor = std::min(image.width() / size.width(), image.height() / size.height()) / 4;
    const QImage source = factor > 1
                              ? averagedBlocks(image, factor)
                              : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                              : QImage::Format_RGB32);
    if (source.isNull())
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The screen shows sRGB; a picture that says it is in another colour space (Adobe RGB from a camera, a
// gamma chunk) is converted. One whose profile Qt cannot use (a press profile of a CMYK photo) has an
// invalid colour space and stays as decoded.
void convertToScreenColours(QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
}

} // namespace

QImage decodeFitted(const QString& path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // The box is upright; the stored picture may lie on its side until the orientation tag turns it.
    const bool sideways = stored.isValid() && turnsSideways(reader.transformation());
    const QSize upright = sideways ? stored.transposed() : stored;
    // Only a reader that scales while it decodes saves the full-size read; the others scale afterwards
    // with Qt's sampling, which is wrong for palette pictures, as is the PNG reader's own scaling of them.
    if (stored.isValid() && exceeds(upright, box) && reader.supportsOption(QImageIOHandler::ScaledSize)
        && !isPaletted(reader.imageFormat())) {
        const QSize fitted = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(sideways ? fitted.transposed() : fitted);
    }
    // A header without a size (a damaged file, no picture at all) fails in read(), which gives the reason.
    QImage image = reader.read();
    if (image.isNull())
        throw unreadable(path, reader.errorString());
    if (exceeds(image.size(), box)) {
        image = shrunk(image, image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        if (image.isNull())
            throw unreadable(path, u"brak pamięci"_s);
    }
    // After scaling: the conversion costs by the pixel.
    convertToScreenColours(image);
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
