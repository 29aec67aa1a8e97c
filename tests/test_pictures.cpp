// Pictures decoded at the size they are shown, turned as their orientation tag says, and cached.

#include "support/testsupport.h"

#include "platform/pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void decodedFitted_data();
    void decodedFitted();
    void unreadableFilesNameThemselves();
    void cacheKeysAndBound();
    void decodeAllKeepsTheOrder();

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

    const int none = QImageIOHandler::TransformationNone;
    const int turned = QImageIOHandler::TransformationRotate90;
    QTest::newRow("landscape made smaller") << u"a.jpg"_s << QSize(400, 300) << none << QSize(118, 114)
                                            << QSize(118, 88);
    QTest::newRow("turned by its tag, then fitted") << u"b.jpg"_s << QSize(400, 300) << turned << QSize(118, 114)
                                                    << QSize(85, 114);
    QTest::newRow("turned by its tag, small") << u"c.jpg"_s << QSize(40, 20) << turned << QSize(118, 114)
                                              << QSize(20, 40);
    QTest::newRow("smaller than the box keeps its size") << u"d.png"_s << QSize(50, 20) << none << QSize(118, 114)
                                                         << QSize(50, 20);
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
    writePicture(path, stored, Qt::darkGreen, QImageIOHandler::Transformations(orientation));
    QCOMPARE(decodeFitted(path, box).size(), decoded);
}

void TestPictures::unreadableFilesNameThemselves()
{
    const QString path = m_dir.filePath(u"tekst.jpg"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("to nie jest zdjęcie");
    file.close();
    for (const QString& bad : {path, m_dir.filePath(u"brak.jpg"_s)}) {
        try {
            decodeFitted(bad, {100, 100});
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
    const qsizetype one = QImage(50, 50, QImage::Format_RGB32).sizeInBytes();
    PictureCache cache(2 * one + one / 2); // room for two pictures of 50 by 50

    QCOMPARE(cache.fitted(a, {50, 50}).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(cache.bytes(), one);
    cache.fitted(a, {50, 50});
    QCOMPARE(cache.bytes(), one); // the same path and size: no second entry
    cache.fitted(a, {40, 40});
    QCOMPARE(cache.bytes(), one + QImage(40, 40, QImage::Format_RGB32).sizeInBytes());

    // A file changed in place is decoded anew.
    writePicture(a, {100, 50}, Qt::green);
    QCOMPARE(cache.fitted(a, {50, 50}).size(), QSize(50, 25));
    QCOMPARE(cache.fitted(a, {50, 50}).pixelColor(0, 0), QColor(Qt::green));

    // Over the bound, the entry used longest ago goes.
    const QString c = m_dir.filePath(u"k3.png"_s);
    const QString d = m_dir.filePath(u"k4.png"_s);
    writePicture(c, {100, 100}, Qt::black);
    writePicture(d, {100, 100}, Qt::white);
    cache.clear();
    cache.fitted(b, {50, 50});
    cache.fitted(c, {50, 50});
    cache.fitted(b, {50, 50}); // b used last
    cache.fitted(d, {50, 50});
    QCOMPARE(cache.bytes(), 2 * one);
    cache.forget(c); // the one that went
    QCOMPARE(cache.bytes(), 2 * one);
    cache.forget(b);
    QCOMPARE(cache.bytes(), one);
}

void TestPictures::decodeAllKeepsTheOrder()
{
    QList<PictureJob> jobs;
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < colours.size(); ++i) {
        const QString path = m_dir.filePath(u"job%1.png"_s.arg(i));
        writePicture(path, {60 + i, 40}, colours[i]);
        jobs.append({path, {}, {}});
    }
    jobs.insert(3, {m_dir.filePath(u"none.png"_s), {}, {}});
    PictureCache cache(1 << 20);
    decodeAll(jobs, {30, 30}, cache);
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

ZELT_TEST_MAIN(TestPictures)
#include "test_pictures.moc"
