// Pictures decoded at the size they are shown, turned as their orientation tag says, in the screen's
// colours, and cached.

#include "support/testsupport.h"

#include "platform/pictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The largest difference of one colour channel between two pictures of the same size.
int farthest(const QImage& a, const QImage& b)
{
    // Both pictures are brought to 32-bit ARGB first, so a one-bit, palette or premultiplied
    // picture is compared by the colour it shows. The loops run over a's size, so b must be at
    // least as large. Example: pixels (10,20,30,255) and (12,20,25,255) differ by 2, 0, 5 and 0,
    // giving 5.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

// A two-colour or palette picture drawn pixel by pixel: which of the colours each pixel has.
QImage paletted(QImage::Format format, QSize size, const QList<QRgb>& colours, int (*colourAt)(int x, int y))
{
    // The colour table is set before any pixel, because setPixel on a one-bit or eight-bit picture
    // takes an index into that table. colourAt must return 0 or 1 for Format_Mono, and in every
    // case an index below colours.size().
    QImage image(size, format);
    image.setColorTable(colours);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, uint(colourAt(x, y)));
    }
    return image;
}

// Index 0 is black and index 1 white, so a colourAt that returns 1 paints white.
const QList<QRgb> blackAndWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

// Saturated patches side by side, whose colours move a long way between colour spaces.
QImage patches(QSize size)
{
    // Each of the four patches is size.width() / 4 wide, and the last one also takes the
    // remainder: 400 gives four of 100, and 102 gives 25, 25, 25 and 27.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const QList<QColor> colours = {QColor(230, 30, 20), QColor(20, 200, 40), QColor(30, 40, 220), QColor(240, 160, 20)};
    const int width = size.width() / int(colours.size());
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(i * width, 0, i + 1 == colours.size() ? size.width() - i * width : width, size.height(),
                         colours[i]);
    return image;
}

// The colour at the middle of each patch, away from the edges that scaling and JPEG blur.
QList<QColor> patchColours(const QImage& image)
{
    // The samples sit at one, three, five and seven eighths of the width, the middles of the four
    // equal patches that patches() paints, halfway down. For a width of 118 that is x = 14, 44, 73
    // and 103, since the integer division drops the fractions.
    QList<QColor> colours;
    for (int i = 0; i < 4; ++i)
        colours.append(image.pixelColor(image.width() * (2 * i + 1) / 8, image.height() / 2));
    return colours;
}

int farthest(const QList<QColor>& a, const QList<QColor>& b)
{
    // Only red, green and blue count here, and a is the list walked, so b must hold at least as
    // many colours. For the four patch colours the result is the largest channel difference over
    // all four.
    int most = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        most = std::max({most, std::abs(a[i].red() - b[i].red()), std::abs(a[i].green() - b[i].green()),
                         std::abs(a[i].blue() - b[i].blue())});
    }
    return most;
}

// A JPEG with an ICC profile put in by hand, as one APP2 segment right after the start marker.
QByteArray withProfile(const QImage& image, const QByteArray& profile)
{
    // The picture is first encoded as an ordinary JPEG at quality 95 into memory. An encoding
    // failure ends the whole run with qFatal, since nothing after it could be checked.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    if (!writer.write(image))
        qFatal("cannot encode: %s", qPrintable(writer.errorString()));
    const QByteArray jpeg = buffer.data();
    QByteArray segment("ICC_PROFILE", 12);                   // with its terminating zero
    segment.append(char(1)).append(char(1)).append(profile); // part 1 of 1
    // The JPEG length field counts its own two bytes and the payload but not the marker. A
    // 132-byte profile gives 12 + 2 + 132 + 2 = 148, written high byte first as 0x00 0x94. The
    // field has 16 bits, so the profile must stay below 65520 bytes.
    const int length = int(segment.size()) + 2;
    // The first two bytes of a JPEG are its start-of-image marker, so the new segment goes right
    // after them and the encoder's own segments follow unchanged.
    return jpeg.left(2) + QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + segment + jpeg.mid(2);
}

// The header of an ICC profile for CMYK printing, which Qt cannot apply to an RGB picture.
QByteArray pressProfile()
{
    // 132 is the 128-byte header plus a four-byte tag count left at zero. Being below 256, it fits
    // in the last byte of the big-endian size field, so the other three stay zero.
    QByteArray header(132, '\0'); // the header and an empty tag table
    // QByteArray(four, 4) copies exactly four characters and leaves out the literal's terminating
    // zero. Each replace therefore swaps four bytes for four, and the profile stays 132 bytes
    // long.
    const auto put = [&header](int at, const char* four) { header.replace(at, 4, QByteArray(four, 4)); };
    header[3] = char(132); // the profile's length
    header[8] = char(4);   // version 4
    put(12, "prtr");       // an output device
    put(16, "CMYK");       // its data
    put(20, "Lab ");       // its connection space
    // acsp at offset 36 is the signature every ICC profile header carries, so the bytes read as a
    // profile header.
    put(36, "acsp");
    return header;
}

} // namespace

// All test functions share one temporary folder that lives as long as the object. Each row writes
// under its own file name, except where a file is overwritten on purpose or written anew for each
// row.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void decodedFitted_data();
    void decodedFitted();
    void unreadableFilesNameThemselves();
    void cacheKeysAndBound();
    void decodeAllKeepsTheOrder();
    void palettedPicturesAveraged_data();
    void palettedPicturesAveraged();
    void screenColours_data();
    void screenColours();
    void unusableProfilesLeftAlone_data();
    void unusableProfilesLeftAlone();

private:
    QTemporaryDir m_dir;
};

void TestPictures::decodedFitted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("decoded");

    // The orientation travels through the data table as a plain int and is turned back into
    // Transformations in the test.
    const int none = QImageIOHandler::TransformationNone;
    const int turned = QImageIOHandler::TransformationRotate90;
    // 400x300 in 118x114: the width limits, 118/400 = 0.295, and 300 * 0.295 = 88.5, kept as 88.
    QTest::newRow("landscape made smaller")
        << u"a.jpg"_s << QSize(400, 300) << none << QSize(118, 114) << QSize(118, 88);
    // Turned by 90 degrees, the picture stands 300x400, so the height limits: 114/400 = 0.285, and
    // 300 * 0.285 = 85.5, kept as 85.
    QTest::newRow("turned by its tag, then fitted")
        << u"b.jpg"_s << QSize(400, 300) << turned << QSize(118, 114) << QSize(85, 114);
    // Turned, the picture is 20x40, already inside the box, so only the turn applies and it is not
    // enlarged.
    QTest::newRow("turned by its tag, small")
        << u"c.jpg"_s << QSize(40, 20) << turned << QSize(118, 114) << QSize(20, 40);
    QTest::newRow("smaller than the box keeps its size")
        << u"d.png"_s << QSize(50, 20) << none << QSize(118, 114) << QSize(50, 20);
    // An empty QSize as the box means no fitting at all.
    QTest::newRow("no box: its own size") << u"e.png"_s << QSize(300, 200) << none << QSize() << QSize(300, 200);
}

void TestPictures::decodedFitted()
{
    QFETCH(QString, name);
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, box);
    QFETCH(QSize, decoded);

    const QString path = m_dir.filePath(name);
    // The picture is written in one colour, with the row's orientation passed along so that
    // decodeFitted meets the tag.
    writePicture(path, stored, Qt::darkGreen, QImageIOHandler::Transformations(orientation));
    // Only the size is compared; the turn shows as swapped width and height.
    QCOMPARE(decodeFitted(path, box).size(), decoded);
}

void TestPictures::unreadableFilesNameThemselves()
{
    // There are two bad inputs: a file whose bytes are text, and a path with no file at all. Both
    // must throw PictureError, with a message that contains the path as given.
    const QString path = m_dir.filePath(u"tekst.jpg"_s);
    writeFile(path, "to nie jest zdjęcie");
    for (const QString& bad : {path, m_dir.filePath(u"brak.jpg"_s)}) {
        try {
            decodeFitted(bad, {100, 100});
            // Reached only if decodeFitted returned instead of throwing.
            QFAIL("no error");
        } catch (const PictureError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(bad), error.what());
        }
    }
}

void TestPictures::cacheKeysAndBound()
{
    const QString a = m_dir.filePath(u"k1.png"_s);
    const QString b = m_dir.filePath(u"k2.png"_s);
    writePicture(a, {100, 100}, Qt::red);
    writePicture(b, {100, 100}, Qt::blue);
    // A 50x50 RGB32 picture takes 50 * 50 * 4 = 10,000 bytes, so the bound of 25,000 holds two
    // such entries and not three.
    const qsizetype one = QImage(50, 50, QImage::Format_RGB32).sizeInBytes();
    PictureCache cache(2 * one + one / 2); // room for two pictures of 50 by 50

    // The first call decodes and stores the picture; the colour shows it came from the red file.
    QCOMPARE(cache.fitted(a, {50, 50}).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(cache.bytes(), one);
    cache.fitted(a, {50, 50});
    QCOMPARE(cache.bytes(), one); // the same path and size: no second entry
    // A different box for the same path is a new entry: 10,000 + 40 * 40 * 4 = 16,400 bytes.
    cache.fitted(a, {40, 40});
    QCOMPARE(cache.bytes(), one + QImage(40, 40, QImage::Format_RGB32).sizeInBytes());

    // A file changed in place is decoded anew.
    writePicture(a, {100, 50}, Qt::green);
    // The 100x50 file fits 50x50 as 50x25. That proves it was read again rather than served from
    // the 50x50 entry made before.
    QCOMPARE(cache.fitted(a, {50, 50}).size(), QSize(50, 25));
    QCOMPARE(cache.fitted(a, {50, 50}).pixelColor(0, 0), QColor(Qt::green));

    // Over the bound, the entry used longest ago goes.
    const QString c = m_dir.filePath(u"k3.png"_s);
    const QString d = m_dir.filePath(u"k4.png"_s);
    writePicture(c, {100, 100}, Qt::black);
    writePicture(d, {100, 100}, Qt::white);
    // clear() empties the cache, so the eviction below starts from zero bytes.
    cache.clear();
    cache.fitted(b, {50, 50});
    cache.fitted(c, {50, 50});
    cache.fitted(b, {50, 50}); // b used last
    // Adding d would make 30,000 bytes. c, last used before the second call for b, is the one
    // dropped, leaving 20,000.
    cache.fitted(d, {50, 50});
    QCOMPARE(cache.bytes(), 2 * one);
    // forget on a path with no entry changes nothing, which shows c was already gone. Forgetting b
    // then removes 10,000, which shows b had stayed.
    cache.forget(c); // the one that went
    QCOMPARE(cache.bytes(), 2 * one);
    cache.forget(b);
    QCOMPARE(cache.bytes(), one);
}

void TestPictures::decodeAllKeepsTheOrder()
{
    QList<PictureJob> jobs;
    // Each picture is filled with its own colour and made a pixel wider than the one before. A job
    // given another job's result therefore shows a wrong colour.
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < colours.size(); ++i) {
        const QString path = m_dir.filePath(u"job%1.png"_s.arg(i));
        writePicture(path, {60 + i, 40}, colours[i]);
        jobs.append({path, {}, {}});
    }
    // A missing file put at index 3 moves the later jobs along. decodeAll must report it in that
    // job's error without losing its place or stopping the others.
    jobs.insert(3, {m_dir.filePath(u"none.png"_s), {}, {}});
    PictureCache cache(1 << 20);
    decodeAll(jobs, {30, 30}, cache);
    // colour counts only the readable jobs, so after the gap at index 3 it lags i by one: job 4
    // holds colour 3.
    for (int i = 0, colour = 0; i < jobs.size(); ++i) {
        if (i == 3) {
            QVERIFY(jobs[i].image.isNull());
            QVERIFY(jobs[i].error.contains(u"none.png"_s));
            continue;
        }
        QVERIFY(jobs[i].error.isEmpty());
        QCOMPARE(jobs[i].image.pixelColor(0, 0), colours[colour++]);
    }
}

void TestPictures::palettedPicturesAveraged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<int>("tolerance"); // against Qt's smooth scaling of the same picture made 32-bit

    // Each lambda gives a palette index for a pixel. white is 1 everywhere, chequer alternates
    // between neighbours, band is 0 for rows 100 to 199, stripes alternate by row, and lines is 0
    // in every third column.
    const auto white = [](int, int) { return 1; };
    const auto chequer = [](int x, int y) { return (x + y) & 1; };
    const auto band = [](int, int y) { return y >= 100 && y < 200 ? 0 : 1; };
    const auto stripes = [](int, int y) { return y & 1; };
    const auto lines = [](int x, int) { return x % 3 == 0 ? 0 : 1; };
    // Alternating rows of (220,0,0) and (0,0,220) average to about (110,0,110).
    const QList<QRgb> redAndBlue = {qRgb(220, 0, 0), qRgb(0, 0, 220), qRgb(0, 255, 0)};
    // Index 1 is white with alpha 0, so this picture has an alpha channel and its reference is
    // built premultiplied.
    const QList<QRgb> inkOnClear = {qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 0)};
    const QSize thumbnail(118, 114);

    QTest::newRow("1-bit all white") << u"white.png"_s
                                     << paletted(QImage::Format_Mono, {400, 300}, blackAndWhite, white) << thumbnail
                                     << QSize(118, 88) << 0;
    // 472x352 is exactly four times 118x88. Each output pixel covers a 4x4 block of eight black
    // and eight white pixels, an even grey near 128.
    QTest::newRow("1-bit fine chequer: an even grey")
        << u"chequer.png"_s << paletted(QImage::Format_Mono, {472, 352}, blackAndWhite, chequer) << thumbnail
        << QSize(118, 88) << 2;
    // The band edges at rows 100 and 200 fall between output rows, where two ways of averaging may
    // blend differently, hence the wider tolerance.
    QTest::newRow("1-bit black band on white")
        << u"band.png"_s << paletted(QImage::Format_Mono, {400, 300}, blackAndWhite, band) << thumbnail
        << QSize(118, 88) << 40;
    // 4000/118 is about 33.9, so the blocks behind each output pixel do not line up with the
    // chequer and are cut partway at their edges.
    QTest::newRow("1-bit large scan, cut blocks at the edges")
        << u"scan.png"_s << paletted(QImage::Format_Mono, {4000, 3000}, blackAndWhite, chequer) << thumbnail
        << QSize(118, 88) << 2;
    // Black in one column of three leaves two thirds white, a grey near 170.
    QTest::newRow("1-bit large scan, lines every third column: light grey")
        << u"lines.png"_s << paletted(QImage::Format_Mono, {4000, 3000}, blackAndWhite, lines) << thumbnail
        << QSize(118, 88) << 10;
    QTest::newRow("1-bit large scan, black band")
        << u"scanband.png"_s << paletted(QImage::Format_Mono, {2400, 1800}, blackAndWhite, band) << thumbnail
        << QSize(118, 88) << 40;
    QTest::newRow("1-bit with a clear background")
        << u"clear.png"_s << paletted(QImage::Format_Mono, {472, 352}, inkOnClear, chequer) << thumbnail
        << QSize(118, 88) << 2;
    QTest::newRow("1-bit BMP, which the reader does not scale")
        << u"chequer.bmp"_s << paletted(QImage::Format_Mono, {472, 352}, blackAndWhite, chequer) << thumbnail
        << QSize(118, 88) << 2;
    // For 800x600 the height's scale gives 433 * 800 / 600 = 577.3, which as an integer still fits
    // the width, so the whole box is used. The factor is below two.
    QTest::newRow("1-bit, less than twice the box")
        << u"near.png"_s << paletted(QImage::Format_Mono, {800, 600}, blackAndWhite, chequer) << QSize(577, 433)
        << QSize(577, 433) << 24;
    // Smaller than the box, the picture is not scaled, so it must come back pixel for pixel, with
    // a tolerance of 0.
    QTest::newRow("1-bit smaller than the box keeps its pixels")
        << u"small.png"_s << paletted(QImage::Format_Mono, {50, 20}, blackAndWhite, chequer) << thumbnail
        << QSize(50, 20) << 0;
    QTest::newRow("8-bit palette, black band on white")
        << u"band8.png"_s
        << paletted(QImage::Format_Indexed8, {400, 300}, {qRgb(0, 0, 0), qRgb(255, 255, 255), 0}, band) << thumbnail
        << QSize(118, 88) << 40;
    QTest::newRow("8-bit palette, red and blue lines: purple")
        << u"stripes8.png"_s << paletted(QImage::Format_Indexed8, {400, 300}, redAndBlue, stripes) << thumbnail
        << QSize(118, 88) << 4;
}

void TestPictures::palettedPicturesAveraged()
{
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, decoded);
    QFETCH(int, tolerance);

    const QString path = m_dir.filePath(name);
    // QImage::save picks the file format from the suffix of the row's name, so the same kind of
    // picture lands as PNG or BMP.
    QVERIFY(picture.save(path));
    const QImage image = decodeFitted(path, box);
    QCOMPARE(image.size(), decoded);
    // The reference is the same picture made 32-bit. Where it has alpha it is premultiplied, so
    // clear pixels carry no colour into the average when it is smoothly scaled.
    const QImage whole = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                           : QImage::Format_RGB32);
    // When no scaling is expected, the reference is the picture itself, so the rows with a
    // tolerance of 0 compare exact pixels.
    const QImage expected = decoded == whole.size()
                                ? whole
                                : whole.scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int difference = farthest(image, expected);
    QVERIFY2(difference <= tolerance, qPrintable(u"off by %1"_s.arg(difference)));
}

void TestPictures::screenColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColorSpace>("space"); // embedded when written; none when invalid
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<int>("tolerance"); // JPEG's own losses, and scaling while it decodes

    const QSize thumbnail(118, 114);
    const QColorSpace none;
    QTest::newRow("Adobe RGB, PNG, made smaller")
        << u"adobe.png"_s << QColorSpace(QColorSpace::AdobeRgb) << QSize(400, 300) << thumbnail << true << 3;
    // 944x704 is exactly eight times 118x88.
    QTest::newRow("Adobe RGB, JPEG, scaled while decoded")
        << u"adobe.jpg"_s << QColorSpace(QColorSpace::AdobeRgb) << QSize(944, 704) << thumbnail << true << 4;
    QTest::newRow("Display P3, PNG, its own size")
        << u"p3.png"_s << QColorSpace(QColorSpace::DisplayP3) << QSize(100, 60) << thumbnail << true << 1;
    QTest::newRow("ProPhoto RGB, JPEG, its own size")
        << u"prophoto.jpg"_s << QColorSpace(QColorSpace::ProPhotoRgb) << QSize(96, 64) << thumbnail << true << 4;
    QTest::newRow("sRGB primaries with gamma 1.8, PNG")
        << u"gamma.png"_s << QColorSpace(QColorSpace::Primaries::SRgb, 1.8f) << QSize(400, 300) << thumbnail << true
        << 3;
    // When the picture is already sRGB or has no profile, its colours are expected as stored.
    QTest::newRow("sRGB, JPEG") << u"srgb.jpg"_s << QColorSpace(QColorSpace::SRgb) << QSize(944, 704) << thumbnail
                                << false << 4;
    QTest::newRow("no profile, PNG") << u"plain.png"_s << none << QSize(400, 300) << thumbnail << false << 3;
    QTest::newRow("no profile, JPEG") << u"plain.jpg"_s << none << QSize(96, 64) << thumbnail << false << 4;
}

void TestPictures::screenColours()
{
    QFETCH(QString, name);
    QFETCH(QColorSpace, space);
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(bool, converted);
    QFETCH(int, tolerance);

    QImage picture = patches(size);
    // An invalid colour space is never set, so those rows are written without any profile.
    if (space.isValid())
        picture.setColorSpace(space);
    const QString path = m_dir.filePath(name);
    // The writer picks the format from the suffix; quality 95 matters only for the JPEG rows.
    QImageWriter writer(path);
    writer.setQuality(95);
    QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));

    const QImage image = decodeFitted(path, box);
    // The expected size stays unchanged when the picture already fits, for example 100x60.
    // Otherwise it is scaled with its proportions kept, for example 944x704 to 118x88.
    const QSize fitted = size.boundedTo(box) == size ? size : size.scaled(box, Qt::KeepAspectRatio);
    QCOMPARE(image.size(), fitted);
    const QList<QColor> asStored = patchColours(picture);
    // The reference colours in sRGB are converted by Qt from the stored picture. With no profile
    // there is nothing to convert from, so they equal asStored.
    const QList<QColor> inSRgb = patchColours(space.isValid() ? picture.convertedToColorSpace(QColorSpace::SRgb)
                                                              : picture);
    if (converted) // the two outcomes must lie well apart for the check to tell them apart
        QVERIFY(farthest(asStored, inSRgb) > 3 * tolerance);
    const int difference = farthest(patchColours(image), converted ? inSRgb : asStored);
    QVERIFY2(difference <= tolerance, qPrintable(u"off by %1"_s.arg(difference)));
    // A converted picture must also carry sRGB as its colour space.
    if (converted)
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

void TestPictures::unusableProfilesLeftAlone_data()
{
    QTest::addColumn<QByteArray>("profile");

    // Three unusable profiles: a header for CMYK output, bytes that are no profile at all, and the
    // press header cut to 100 bytes, shorter than the 128-byte ICC header.
    QTest::newRow("a CMYK press profile") << pressProfile();
    QTest::newRow("a damaged profile") << QByteArray("not a colour profile at all");
    QTest::newRow("a profile cut short") << pressProfile().left(100);
}

void TestPictures::unusableProfilesLeftAlone()
{
    QFETCH(QByteArray, profile);

    const QImage picture = patches({472, 352});
    const QString path = m_dir.filePath(u"profile.jpg"_s);
    writeFile(path, withProfile(picture, profile));
    // The hand-made segment must not spoil the file: Qt still reads it at its full size.
    QVERIFY(QImage(path).size() == picture.size()); // still a readable JPEG

    const QImage image = decodeFitted(path, {118, 114});
    // 472x352 reduces by exactly four to 118x88.
    QCOMPARE(image.size(), QSize(118, 88));
    // No colour space is attached, and the colours stay within 3 of those stored, so no conversion
    // took place.
    QVERIFY(!image.colorSpace().isValid());
    const int difference = farthest(patchColours(image), patchColours(picture));
    QVERIFY2(difference <= 3, qPrintable(u"off by %1"_s.arg(difference)));
}

// The moc output included after this macro supplies the meta-object code of the Q_OBJECT class
// declared in this .cpp file. Without it, the private slots would not be found as test functions.
ZELT_TEST_MAIN(TestPictures)
#include "test_pictures.moc"
