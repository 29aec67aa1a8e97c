// The placeholder picture: its geometry, its PNG form and its log lines.

#include "support/testsupport.h"

#include "store/funkcje.h"
#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <optional>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Edges = NoPhotoGeometry::Edges;

using Mountains = QList<QPoint>;

Q_DECLARE_METATYPE(Edges)
Q_DECLARE_METATYPE(std::optional<Mountains>)
Q_DECLARE_METATYPE(std::optional<Edges>)

class TestNoPhoto : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void captionLeftTruncatesTowardZero_data();
    void captionLeftTruncatesTowardZero();
    void pngFormat();
    void drawing();
    void missingFolderIsLogged();
    void fullDiskLeavesNoPartialPicture();
    void unwritableLogLeavesTheRoutine();
};

void TestNoPhoto::geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("inset");
    QTest::addColumn<int>("centreX");
    QTest::addColumn<int>("centreY");
    QTest::addColumn<Edges>("frame");
    QTest::addColumn<std::optional<Mountains>>("mountains"); // none: not checked
    QTest::addColumn<std::optional<Edges>>("sun");           // none: not checked
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("captionTop");
    const std::optional<Mountains> anyMountains;
    const std::optional<Edges> anySun;

    QTest::newRow("the program's size") << 1024 << 682 << 246 << 20 << 512 << 259 << Edges{389, 136, 635, 382}
                                        << std::optional(
                                               Mountains{{409, 362}, {475, 242}, {524, 362}, {581, 291}, {615, 362}})
                                        << std::optional(Edges{553, 181, 603, 230}) << 48 << 423;
    QTest::newRow("taller than wide") << 682 << 1024 << 246 << 20 << 341 << 389 << Edges{218, 266, 464, 512}
                                      << anyMountains << anySun << 72 << 635;
    // 190 x 0.15 with the extended factor lies just above 28.5, so the peak is 29 left of the centre;
    // 190 x 0.35 and 190 x 0.55 come out as exact ties and go to the even 66 and 104.
    QTest::newRow("extended precision") << 1024 << 528 << 190 << 15 << 512 << 201 << Edges{417, 106, 607, 296}
                                        << std::optional(
                                               Mountains{{432, 281}, {483, 187}, {522, 281}, {565, 225}, {592, 281}})
                                        << std::optional(Edges{544, 140, 582, 178}) << 37 << 327;
    // An odd side: the frame is one pixel narrower, since half the side is truncated.
    QTest::newRow("odd side") << 1024 << 681 << 245 << 20 << 512 << 259 << Edges{390, 137, 634, 381} << anyMountains
                              << anySun << 48 << 422;
    // 250 x 0.25 = 62.5 goes to the even 62.
    QTest::newRow("sun tie to even") << 1024 << 694 << 250 << 20 << 512 << 264 << Edges{387, 139, 637, 389}
                                     << anyMountains << std::optional(Edges{555, 184, 605, 234}) << 49 << 430;
}

void TestNoPhoto::geometry()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, side);
    QFETCH(int, inset);
    QFETCH(int, centreX);
    QFETCH(int, centreY);
    QFETCH(Edges, frame);
    QFETCH(std::optional<Mountains>, mountains);
    QFETCH(std::optional<Edges>, sun);
    QFETCH(int, fontSize);
    QFETCH(int, captionTop);

    const NoPhotoGeometry g = noPhotoGeometry(width, height);
    QCOMPARE(g.side, side);
    QCOMPARE(g.inset, inset);
    QCOMPARE(g.centreX, centreX);
    QCOMPARE(g.centreY, centreY);
    QVERIFY(g.frame == frame);
    QVERIFY(g.inner == (Edges{frame.left + inset, frame.top + inset, frame.right - inset, frame.bottom - inset}));
    if (mountains)
        QCOMPARE(Mountains(g.mountains.begin(), g.mountains.end()), *mountains);
    if (sun)
        QVERIFY(g.sun == *sun);
    QCOMPARE(g.fontPointSize, fontSize);
    QCOMPARE(g.captionTop, captionTop);
}

void TestNoPhoto::captionLeftTruncatesTowardZero_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("captionWidth");
    QTest::addColumn<int>("left");
    QTest::newRow("centred") << 1024 << 400 << 312;
    QTest::newRow("odd remainder") << 1024 << 401 << 311;
    QTest::newRow("wider than the picture") << 101 << 302 << -100;
    QTest::newRow("negative odd") << 100 << 303 << -101;
}

void TestNoPhoto::captionLeftTruncatesTowardZero()
{
    QFETCH(int, width);
    QFETCH(int, captionWidth);
    QFETCH(int, left);
    QCOMPARE(noPhotoGeometry(width, 100).captionLeft(width, captionWidth), left);
}

namespace {

struct Chunk
{
    QByteArray type;
    QByteArray data;
};

QList<Chunk> pngChunks(const QByteArray& file)
{
    QList<Chunk> chunks;
    if (!file.startsWith("\x89PNG\r\n\x1a\n"))
        return chunks;
    qsizetype pos = 8;
    while (pos + 12 <= file.size()) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + pos);
        chunks.append({file.mid(pos + 4, 4), file.mid(pos + 8, length)});
        pos += 12 + length;
    }
    return chunks;
}

QString pictureIn(const TempHome& home)
{
    QDir().mkpath(home.fotoDir());
    DataDir = home.dataDir();
    return home.fotoDir() + u"/nofo.png"_s;
}

} // namespace

void TestNoPhoto::pngFormat()
{
    TempHome home;
    const QString file = pictureIn(home);
    QVERIFY(GenerateNoPhotoImage(file, 1024, 682));

    QFile png(file);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QList<Chunk> chunks = pngChunks(png.readAll());
    QVERIFY(!chunks.isEmpty());
    QCOMPARE(chunks.first().type, QByteArray("IHDR"));
    const QByteArray& ihdr = chunks.first().data;
    QCOMPARE(qFromBigEndian<quint32>(ihdr.constData()), 1024u);
    QCOMPARE(qFromBigEndian<quint32>(ihdr.constData() + 4), 682u);
    QCOMPARE(int(ihdr[8]), 16); // bits per sample
    QCOMPARE(int(ihdr[9]), 2);  // truecolour without alpha
    QCOMPARE(int(ihdr[10]), 0);
    QCOMPARE(int(ihdr[11]), 0);
    QCOMPARE(int(ihdr[12]), 0); // no interlace
    QCOMPARE(chunks.last().type, QByteArray("IEND"));
    for (const Chunk& chunk : chunks) {
        for (const char* forbidden : {"PLTE", "tRNS", "tEXt", "zTXt", "iTXt"})
            QVERIFY2(chunk.type != forbidden, forbidden);
    }

    QCOMPARE(logMessages(home.logFile()), QStringList{u"Wygenerowano ["_s + file + u"] "_s});
}

void TestNoPhoto::drawing()
{
    TempHome home;
    const QString file = pictureIn(home);
    QVERIFY(GenerateNoPhotoImage(file, 1024, 682));
    QImage image(file);
    QCOMPARE(image.size(), QSize(1024, 682));
    image = image.convertToFormat(QImage::Format_RGBX64);

    const auto sample = [&image](int x, int y) {
        const QRgba64 c = reinterpret_cast<const QRgba64*>(image.constScanLine(y))[x];
        return QList<int>{c.red(), c.green(), c.blue()};
    };
    const QList<int> white{0xFFFF, 0xFFFF, 0xFFFF};
    const QList<int> grey{0x8080, 0x8080, 0x8080};

    for (const QPoint corner : {QPoint(0, 0), QPoint(1023, 0), QPoint(0, 681), QPoint(1023, 681)})
        QCOMPARE(sample(corner.x(), corner.y()), white);
    QCOMPARE(sample(389, 259), grey);  // left edge of the frame
    QCOMPARE(sample(635, 259), grey);  // right edge
    QCOMPARE(sample(512, 136), grey);  // top edge
    QCOMPARE(sample(512, 382), grey);  // bottom edge
    QCOMPARE(sample(578, 205), grey);  // the sun
    QCOMPARE(sample(475, 300), grey);  // the higher mountain
    QCOMPARE(sample(430, 200), white); // sky inside the frame
    QCOMPARE(sample(512, 100), white); // above the frame

    // The caption's line starts at its top, 423: nothing between the frame and it, grey within it.
    const auto greyInRows = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 1024; ++x)
                if (sample(x, y) != white)
                    return true;
        return false;
    };
    QVERIFY(!greyInRows(390, 423));
    QVERIFY(greyInRows(423, 423 + 64));
    QVERIFY(!greyInRows(423 + 90, 682));
}

void TestNoPhoto::missingFolderIsLogged()
{
    TempHome home;
    QDir().mkpath(home.dataDir());
    DataDir = home.dataDir();
    const QString file = home.fotoDir() + u"/nofo.png"_s;

    QVERIFY(!GenerateNoPhotoImage(file, 1024, 682));
    QVERIFY(!QFileInfo::exists(file));
    const QStringList messages = logMessages(home.logFile());
    QCOMPARE(messages.size(), 1);
    const QString expected = u"GenerateNoPhotoImage ERROR ["_s + file + u"]: Unable to create file \""_s + file
                             + u"\": "_s;
    QVERIFY2(messages.first().startsWith(expected) && messages.first().size() > expected.size(),
             qPrintable(messages.first()));
}

namespace {

// Files of this process may grow to limit bytes, no further, while it lives: as on a disk that fills up.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the test
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit lowered{limit, m_old.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

void TestNoPhoto::fullDiskLeavesNoPartialPicture()
{
    TempHome home;
    const QString file = pictureIn(home);
    {
        // The picture takes some 16 KiB; the log line fits.
        FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        QVERIFY(!GenerateNoPhotoImage(file, 1024, 682));
    }
    const QStringList messages = logMessages(home.logFile());
    QCOMPARE(messages.size(), 1);
    const QString expected = u"GenerateNoPhotoImage ERROR ["_s + file + u"]: Unable to write file \""_s + file
                             + u"\": "_s;
    QVERIFY2(messages.first().startsWith(expected), qPrintable(messages.first()));
    // Neither the real name nor a temporary one holds a piece of the picture.
    QCOMPARE(QDir(home.fotoDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // With room again, the next try writes it whole.
    QVERIFY(GenerateNoPhotoImage(file, 1024, 682));
    QCOMPARE(QImage(file).size(), QSize(1024, 682));
}

void TestNoPhoto::unwritableLogLeavesTheRoutine()
{
    TempHome home;
    QDir().mkpath(home.path() + u"/pictures"_s);
    DataDir = home.dataDir(); // never made: the log cannot be written
    const QString file = home.path() + u"/pictures/nofo.png"_s;

    QVERIFY_THROWS_EXCEPTION(IoError, GenerateNoPhotoImage(file, 64, 48));
    QVERIFY(QFileInfo(file).isFile()); // the picture itself was written before the log failed
}

ZELT_TEST_MAIN(TestNoPhoto)
#include "test_nophoto.moc"
