/*
 * Generates large, reproducible JPEG photos and registers them for items. writePhoto paints an RGB
 * image in horizontal bands on several threads. Each band combines per-channel gradients, a
 * texture grid and byte-wise noise from a seed, so one seed always yields the same pixels. The
 * image is encoded at quality 90, and an Exif orientation segment is spliced in where a turn is
 * wanted; the result is then saved atomically. generatePhotos writes one full set for the first
 * item in parallel, hard-links or copies it to the other items' folders, and then inserts the
 * matching tvr_images rows in a single transaction.
 */
#include "genphotos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A fixed 64-bit mixer, so nearby seeds such as seed and seed + 1 give unrelated values. The
// callers reduce these with % to pick cycles, phases and periods.
std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A few slow waves along one axis: the light falling across a scene.
std::vector<int> gradient(int length, std::uint64_t seed, int amplitude)
{
    // The number of cycles runs from 0.3 to about 1.97 over the length. For example, a mix ending
    // in 300 after % 1000 gives 0.3 + 0.5 = 0.8 cycles.
    const double cycles = 0.3 + static_cast<double>(mix(seed) % 1000) / 600.0;
    // The phase is in thousandths of a radian, from 0 up to just below 2π.
    const double phase = static_cast<double>(mix(seed + 1) % 6283) / 1000.0;
    std::vector<int> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const double t = 2 * std::numbers::pi * cycles * i / length + phase;
        // The value is truncated towards zero, so it stays within plus or minus the amplitude.
        values[static_cast<std::size_t>(i)] = static_cast<int>(amplitude * std::sin(t));
    }
    return values;
}

// A texture of some tens of pixels, as of fabric, grass or a wall; -64..64.
std::vector<int> texture(int length, std::uint64_t seed)
{
    // The period is 12 to 51 pixels, so each texture repeats many times across a 4000-pixel side.
    const double period = 12.0 + static_cast<double>(mix(seed) % 40);
    std::vector<int> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<int>(64 * std::sin(2 * std::numbers::pi * i / period));
    return values;
}

// Noise of about +-12 levels, standing in for sensor noise and fine detail: it gives 12 megapixels the
// 3 MB or so of a camera JPEG, and the decoder as much to read.
constexpr int noiseSpan = 25;

// Paints rows from, up to but not including to, of an RGB888 image. Every band rebuilds the same
// gradients and textures from the seed, so bands meet without seams. Only the noise stream depends
// on from, and bands never write the same rows.
void paintRows(QImage& image, int from, int to, std::uint64_t seed)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<int> across[3];
    std::vector<int> down[3];
    for (int c = 0; c < 3; ++c) {
        across[c] = gradient(width, seed + 10 * static_cast<std::uint64_t>(c), 55);
        down[c] = gradient(height, seed + 10 * static_cast<std::uint64_t>(c) + 5, 45);
    }
    const std::vector<int> textureAcross = texture(width, seed + 100);
    const std::vector<int> textureDown = texture(height, seed + 101);

    // Seeding with the band's first row gives each band its own noise stream. For the same seed
    // and band layout, the bytes are the same on every run.
    std::uint64_t state = mix(seed ^ (static_cast<std::uint64_t>(from) << 20));
    std::uint64_t bits = 0;
    int bitsLeft = 0;
    for (int y = from; y < to; ++y) {
        uchar* line = image.scanLine(y);
        const int fine = textureDown[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            // The product of two values in -64..64 is at most 4096 in size, and shifting right by
            // 8 brings it to -16..16.
            const int grain = (textureAcross[static_cast<std::size_t>(x)] * fine) >> 8; // -16..16
            for (int c = 0; c < 3; ++c) {
                // One xorshift-and-multiply step yields 64 bits, which are spent one byte per
                // channel, so the generator advances once every eight channel values.
                if (bitsLeft == 0) {
                    state ^= state >> 12;
                    state ^= state << 25;
                    state ^= state >> 27;
                    bits = state * 0x2545F4914F6CDD1Dull;
                    bitsLeft = 8;
                }
                // A byte of 255 gives 255*25>>8 = 24, minus 12 = 12; a byte of 0 gives -12.
                const int noise = static_cast<int>(((bits & 0xFF) * noiseSpan) >> 8) - noiseSpan / 2;
                bits >>= 8;
                --bitsLeft;
                // The sum can reach 128+55+45+16+12 = 256 at its highest, so the clamp is needed
                // to keep it in a byte.
                const int value = 128 + across[c][static_cast<std::size_t>(x)] + down[c][static_cast<std::size_t>(y)]
                                  + grain + noise;
                line[3 * x + c] = static_cast<uchar>(std::clamp(value, 0, 255));
            }
        }
    }
}

// The EXIF orientation value a camera writes for a picture to be turned this way when shown.
int exifOrientation(QImageIOHandler::Transformations turn)
{
    switch (turn.toInt()) {
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        // TransformationNone also lands here, so writePhoto never calls tagged() for an
        // untransformed photo.
        throw std::runtime_error("no orientation tag for this turn");
    }
}

// The JPEG with its JFIF header replaced by a camera's APP1 "Exif" segment holding only the orientation.
QByteArray tagged(const QByteArray& jpeg, QImageIOHandler::Transformations turn)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(jpeg[i]); };
    // A JPEG must begin with the SOI marker, so anything shorter than four bytes or without it is
    // refused.
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        throw std::runtime_error("the encoder wrote no JPEG");
    int rest = 2;
    // The APP0 length counts its own two bytes but not the marker. A length of 16 therefore gives
    // rest = 20, and the whole JFIF segment is skipped.
    if (byte(2) == 0xFF && byte(3) == 0xE0) // JFIF
        rest = 4 + (byte(4) << 8 | byte(5));
    const int orientation = exifOrientation(turn);
    // Big-endian TIFF header, one IFD with one SHORT entry, no next IFD.
    const unsigned char exif[] = {
        0xFF, 0xE1, 0x00, 34,   'E',  'x',  'i',  'f',  0,    0,
        'M',  'M',  0,    42,   0,    0,    0,    8,    0x00, 0x01,
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, static_cast<unsigned char>(orientation),
        0x00, 0x00, 0,    0,    0,    0};
    QByteArray out;
    out.reserve(jpeg.size() + static_cast<qsizetype>(sizeof exif));
    // The output is SOI, then the new APP1 segment, then the original stream after the skipped
    // header. Only the orientation byte varies from one call to the next.
    out.append(jpeg.left(2));
    out.append(reinterpret_cast<const char*>(exif), sizeof exif);
    out.append(jpeg.mid(rest));
    return out;
}

void linkOrCopy(const QString& from, const QString& to)
{
    // A hard link shares the file's data. When link() fails, for example across file systems, the
    // file is copied instead, and an error is thrown only if both fail.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot link or copy \"" + from.toStdString() + "\" to \"" + to.toStdString() + "\"");
}

class Register
{
public:
    explicit Register(const QString& file)
    {
        // Opens read-write without the create flag, so the register file, with its tvr_images
        // table, must already exist.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Register()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }

    // The row the program itself writes when a photo is added.
    void addRow(qint64 item, const QString& name, int slot)
    {
        // The insert is prepared on the first call and kept until destruction; each later call
        // only rebinds it.
        if (!m_insert
            && sqlite3_prepare_v2(m_db, "INSERT INTO tvr_images (data_id, filename, image_order) VALUES (?1, ?2, ?3)",
                                  -1, &m_insert, nullptr)
                   != SQLITE_OK)
            fail("prepare");
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_int64(m_insert, 1, item);
        // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed when this call
        // returns.
        sqlite3_bind_text(m_insert, 2, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_insert, 3, slot);
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            fail("insert");
        // Resetting makes the statement ready for the next row; the bindings are rebound on every
        // call anyway.
        sqlite3_reset(m_insert);
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        // m_db is null only when SQLite could not allocate the connection, so its error message
        // cannot be read in that case.
        throw std::runtime_error(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

} // namespace

namespace benchdata {

QList<Photo> twelvePhotos()
{
    const QSize landscape(4000, 3000);
    const QSize portrait(3000, 4000);
    QList<Photo> photos;
    // Photos 1 to 6 are plain landscapes, 7 and 8 are stored upright, 9 and 10 are turned by 90
    // degrees, and 11 and 12 by 270 degrees. They are named IMG_2001.jpg to IMG_2012.jpg.
    for (int i = 1; i <= 12; ++i) {
        Photo photo{u"IMG_%1.jpg"_s.arg(2000 + i), landscape, QImageIOHandler::TransformationNone};
        if (i == 7 || i == 8)
            photo.stored = portrait;
        else if (i == 9 || i == 10)
            photo.turn = QImageIOHandler::TransformationRotate90;
        else if (i == 11 || i == 12)
            photo.turn = QImageIOHandler::TransformationRotate270;
        photos.append(photo);
    }
    return photos;
}

void writePhoto(const QString& file, QSize stored, QImageIOHandler::Transformations turn, std::uint64_t seed)
{
    QImage image(stored, QImage::Format_RGB888);
    // A null image means the pixel buffer, 36 MB for 4000x3000 RGB888, could not be allocated.
    if (image.isNull())
        throw std::runtime_error("no memory for a " + std::to_string(stored.width()) + "x"
                                 + std::to_string(stored.height()) + " picture");
    // hardware_concurrency() returns 0 when it is unknown, and the clamp then gives a single band.
    // The upper limit is 16 bands.
    const int bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    {
        // The jthreads join when this block ends, so every band has been painted before encoding
        // starts.
        std::vector<std::jthread> painters;
        // The row count is the height divided by bands, rounded up. With 3000 rows and 16 bands
        // that is 188 per band, so the last band is cut at 3000 and covers 180 rows. A band that
        // would start past the end is skipped.
        const int rows = (stored.height() + bands - 1) / bands;
        for (int band = 0; band < bands; ++band) {
            const int from = band * rows;
            const int to = std::min(stored.height(), from + rows);
            if (from < to)
                painters.emplace_back([&image, from, to, seed] { paintRows(image, from, to, seed); });
        }
    }

    // Qt's JPEG writer turns the pixels instead of tagging them, so the tag is put in by hand.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        throw std::runtime_error("cannot encode \"" + file.toStdString() + "\": " + writer.errorString().toStdString());
    // The decoded pixels are released before the tagged copy of the JPEG is made, so the two never
    // coexist.
    image = QImage();
    const QByteArray jpeg = turn == QImageIOHandler::TransformationNone ? encoded.data() : tagged(encoded.data(), turn);

    QSaveFile out(file);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // no partial JPEG under the name.
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.commit())
        throw std::runtime_error("cannot write \"" + file.toStdString() + "\": " + out.errorString().toStdString());
}

void generatePhotos(const QString& databaseFile, const QString& fotoDir, const QList<qint64>& items,
                    const QList<Photo>& photos, std::uint64_t seed)
{
    // With no items nothing is written and the database is never opened.
    if (items.isEmpty())
        return;
    const auto folderOf = [&](qint64 item) {
        const QString folder = fotoDir + u'/' + QString::number(item);
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the folder \"" + folder.toStdString() + "\"");
        return folder;
    };

    const QString first = folderOf(items.front());
    std::vector<std::future<void>> writers;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const Photo& photo = photos[i];
        // All the photos are encoded at once, and each also spreads its painting over threads.
        // Photo i gets seed + 1000*i, so the set is reproducible for a given seed.
        writers.push_back(std::async(std::launch::async, [&, i] {
            const std::uint64_t own = seed + 1000 * static_cast<std::uint64_t>(i);
            writePhoto(first + u'/' + photo.name, photo.stored, photo.turn, own);
        }));
    }
    // get() waits for each writer and rethrows its exception, so a failed photo stops the call
    // before any links or rows are made.
    for (std::future<void>& writer : writers)
        writer.get();

    // Every other item gets the same files under the same names, linked where possible, so they
    // take no more disk space.
    for (qsizetype n = 1; n < items.size(); ++n) {
        const QString folder = folderOf(items[n]);
        for (const Photo& photo : photos)
            linkOrCopy(first + u'/' + photo.name, folder + u'/' + photo.name);
    }

    Register db(databaseFile);
    // All rows go into one transaction, so they are committed together after every file is in
    // place.
    db.exec("BEGIN");
    for (const qint64 item : items) {
        for (qsizetype i = 0; i < photos.size(); ++i)
            db.addRow(item, photos[i].name, static_cast<int>(i) + 1);
    }
    db.exec("COMMIT");
}

} // namespace benchdata
