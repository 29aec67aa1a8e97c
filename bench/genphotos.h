#pragma once

#include <QImageIOHandler>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

// Large photos for the benchmarks: JPEGs that compress like camera photos, the same on every run for one
// seed, with their rows in a register's tvr_images.
namespace benchdata {

// One photo of a set: its file name, the size it is stored at, and how its orientation tag turns it.
struct Photo
{
    QString name;
    QSize stored;
    QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone;
};

// Twelve 12-megapixel photos as a phone takes them: most 4000x3000 landscape, two stored upright
// (3000x4000), and four stored 4000x3000 with a tag turning them upright by 90 degrees one way or the other.
QList<Photo> twelvePhotos();

// Writes file as a JPEG of the given stored size: smooth gradients, a fine texture and sensor-like noise,
// so that 12 megapixels take a few MB, as from a camera. Rows are filled on several threads. Throws
// std::runtime_error when the file cannot be written or the tag is refused.
void writePhoto(const QString& file, QSize stored, QImageIOHandler::Transformations turn, std::uint64_t seed);

// Writes the photos into fotoDir/<items[0]>/ side by side, hard-links the same files into the folders
// of the other items (copies where a link cannot be made), and gives every item rows in tvr_images of
// databaseFile for slots 1..photos.size(). Throws std::runtime_error.
void generatePhotos(const QString& databaseFile, const QString& fotoDir, const QList<qint64>& items,
                    const QList<Photo>& photos, std::uint64_t seed = 0x50484F544F53);

} // namespace benchdata
