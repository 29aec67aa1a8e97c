// The picture box: fitting a picture and refusing files that are none.

#include "support/testsupport.h"

#include "platform/imagebox.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

class TestImageBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void imageBoxFitsAndCentres();
    void imageBoxRejectsUnreadableFiles();

private:
    std::unique_ptr<TempHome> m_home;
};

void TestImageBox::init()
{
    m_home = std::make_unique<TempHome>();
}

void TestImageBox::cleanup()
{
    m_home.reset();
}

void TestImageBox::imageBoxFitsAndCentres()
{
    ImageBox box;
    box.resize(118, 114);
    QVERIFY(box.pictureRect().isNull());
    QImage wide(1024, 682, QImage::Format_RGB32);
    wide.fill(Qt::red);
    box.setImage(wide);
    // Scaled down to the full width, proportions kept, centred in height.
    QCOMPARE(box.pictureRect(), QRect(0, 18, 118, 78));
    QImage small(10, 20, QImage::Format_RGB32);
    box.setImage(small);
    // Scaled up to the full height.
    QCOMPARE(box.pictureRect(), QRect(30, 0, 57, 114));

    box.setHint(u"nofo.png"_s);
    QCOMPARE(box.hint(), u"nofo.png"_s);
    QVERIFY(box.toolTip().isEmpty()); // the hint is slot state, never shown
    box.clear();
    QVERIFY(!box.hasImage());
}

void TestImageBox::imageBoxRejectsUnreadableFiles()
{
    const QString notAPicture = m_home->path() + u"/zdjecie.jpg"_s;
    writeFile(notAPicture, "to nie jest obraz");

    ImageBox box;
    QImage before(4, 4, QImage::Format_RGB32);
    box.setImage(before);
    for (const QString& path : QStringList{notAPicture, m_home->path() + u"/brak.png"_s}) {
        try {
            box.loadFromFile(path);
            QFAIL("no error");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
        QCOMPARE(box.image().size(), QSize(4, 4)); // the picture shown stays
    }
}

ZELT_TEST_MAIN(TestImageBox)
#include "test_imagebox.moc"
