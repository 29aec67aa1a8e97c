#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>

#include <list>
#include <optional>
#include <stdexcept>

// A picture file that cannot be read as a picture; the message names the file and the reason.
class PictureError : public std::runtime_error
{
public:
    explicit PictureError(const QString& message);
};

// Decodes a picture at the size it is shown: fitted into box with its proportions kept, turned as its
// orientation tag says. A large photo is never decoded at full size when the reader can scale while it
// decodes (JPEG can); two-colour and palette pictures are read whole and averaged down. A picture smaller
// than box keeps its own size. One in a known colour space other than sRGB is converted to sRGB.
// Throws PictureError.
QImage decodeFitted(const QString& path, QSize box);

// Decoded pictures by path, size and the file's time of change and length, bounded in bytes; the entry
// used longest ago goes first. Safe to use from several threads.
class PictureCache
{
public:
    explicit PictureCache(qsizetype maxBytes);

    // The cached picture, or a fresh decode that is then kept. Throws PictureError.
    QImage fitted(const QString& path, QSize box);
    // The cached picture, without decoding.
    std::optional<QImage> cached(const QString& path, QSize box);
    // Forgets every size of the pictures of this path, e.g. once the file has been replaced.
    void forget(const QString& path);
    void clear();

    qsizetype bytes() const;

private:
    struct Key
    {
        QString path;
        QSize box;
        qint64 changed;
        qint64 length;
        bool operator==(const Key&) const = default;
    };
    struct Entry
    {
        Key key;
        QImage image;
    };
    static Key keyOf(const QString& path, QSize box);
    std::optional<QImage> find(const Key& key); // with the mutex held
    friend size_t qHash(const Key& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.path, key.box.width(), key.box.height(), key.changed, key.length);
    }

    mutable QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<Key, std::list<Entry>::iterator> m_index;
    qsizetype m_bytes = 0;
    qsizetype m_maxBytes;
};

// One picture to decode of several decoded side by side.
struct PictureJob
{
    QString path;
    QImage image;  // the result
    QString error; // or why there is none
};

// Decodes the pictures that are not cached yet on a bounded pool of threads and returns when all are
// done; each job gets its picture or its error, in the order given.
void decodeAll(QList<PictureJob>& jobs, QSize box, PictureCache& cache);

// The program's cache of thumbnails and viewer pictures.
PictureCache& pictureCache();
