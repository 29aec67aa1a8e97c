// The photo viewer: one slot at a time, stepping with wrap-around, pictures in the screen's colours.

#include "support/testsupport.h"

#include "platform/imagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"
#include "register/imageshow.h"
#include "register/main.h"
#include "ui_ImageShow.h"

#include <QColorSpace>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

// Each test function starts from a fresh fixture built in init() and torn down in cleanup(), so
// rows one test inserts into tvr_images never reach the next test.
class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formAndFocus();
    void stepping_data();
    void stepping();
    void whatASlotShows_data();
    void whatASlotShows();
    void picturesInScreenColours_data();
    void picturesInScreenColours();

private:
    // Pictures for item 1 sit in this folder, and the missing-file message in whatASlotShows names
    // paths under it.
    QString folder() const { return m_fixture.home().fotoDir() + u"/1"_s; }
    // Boils what the viewer shows down to one word, so data rows can state the expected picture as
    // a string.
    QString shown(const TImageShowForm& viewer) const;

    RegisterFixture m_fixture;
};

void TestViewer::init()
{
    m_fixture.start();
    addItem(m_fixture.db(), u"Rower górski"_s, u"R-1"_s);
    QVERIFY(QDir().mkpath(folder()));
    writePicture(folder() + u"/red.png"_s, {800, 600}, Qt::red);
    writePicture(folder() + u"/green.png"_s, {600, 800}, Qt::green);
    // Clearing the cache makes each test decode its files afresh instead of getting images kept
    // from an earlier test.
    pictureCache().clear();
    // A failed startup would make every later check meaningless, so the test stops here.
    QVERIFY(!m_fixture.startWindow()->startupFailed());
}

void TestViewer::cleanup()
{
    m_fixture.finish();
}

QString TestViewer::shown(const TImageShowForm& viewer) const
{
    const ImageBox* box = viewer.ui->Image1;
    if (box->image().isNull())
        return u"nothing"_s;
    // A slot without a usable photo shows nofo.png from the photo root. It is fetched at the box's
    // decode size because the cache hands out fitted images.
    if (box->image() == pictureCache().fitted(m_fixture.home().fotoDir() + u"/nofo.png"_s, box->decodeSize()))
        return u"placeholder"_s;
    // The test pictures are solid fills, so the centre pixel stands for the whole picture. For
    // example, red.png gives "#ff0000".
    return box->image().pixelColor(box->image().width() / 2, box->image().height() / 2).name();
}

void TestViewer::formAndFocus()
{
    // The photo goes in slot 3 of item 1, so Init(1, 3) opens straight onto red.png.
    m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'red.png', 3)"_s);
    TImageShowForm viewer;
    viewer.Init(1, 3);
    QCOMPARE(viewer.windowTitle(), u"Podgląd zdjęć"_s);
    QCOMPARE(viewer.size(), QSize(883, 582));
    QCOMPARE(viewer.ui->RxLabel1->text(), u"Rower górski"_s);
    QCOMPARE(viewer.ui->GroupBox1->title(), u"Zdjęcie nr: 3"_s);
    // Decoded for the viewer's area, not at the photo's own size.
    QCOMPARE(viewer.ui->Image1->image().size(), QSize(577, 433));
    QCOMPARE(viewer.ui->BTPrev->text(), u"<<<"_s);
    QCOMPARE(viewer.ui->BTNext->text(), u">>>"_s);
    QCOMPARE(viewer.ui->BTClose->text(), u"Zakończ"_s);

    // The lambda runs once the viewer is up as a modal window. steps.ran() afterwards proves it
    // ran at all.
    ModalSteps steps([&](QWidget* modal) {
        QCOMPARE(modal, &viewer);
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        // QTRY is needed because focus lands on ">>>" only after the window becomes active.
        QTRY_COMPARE(QApplication::focusWidget(), viewer.ui->BTNext);
        // Tab goes on to "Zakończ", then round to "<<<".
        QTest::keyClick(viewer.ui->BTNext, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), viewer.ui->BTClose);
        QTest::keyClick(viewer.ui->BTClose, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), viewer.ui->BTPrev);
        // Clicking "Zakończ" closes the dialog, which lets exec() return.
        QTest::mouseClick(viewer.ui->BTClose, Qt::LeftButton);
    });
    viewer.exec();
    QVERIFY(steps.ran());
    QVERIFY(MessageBox::takeShown().isEmpty());
}

void TestViewer::stepping_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("slot");

    QTest::newRow("next") << 3 << u"BTNext"_s << 4;
    QTest::newRow("next from 12 wraps to 1") << 12 << u"BTNext"_s << 1;
    QTest::newRow("previous from 1 wraps to 12") << 1 << u"BTPrev"_s << 12;
    // Slots run from 1 to 12. Stepping forward from outside that range lands on 1.
    QTest::newRow("next from beyond 12 gives 1") << 15 << u"BTNext"_s << 1;
    QTest::newRow("previous from below 1 gives 12") << 0 << u"BTPrev"_s << 12;
    // Stepping back from 15 only subtracts one, so the jump to 12 happens only when going below 1.
    QTest::newRow("previous from beyond 12 gives one less") << 15 << u"BTPrev"_s << 14;
}

void TestViewer::stepping()
{
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(int, slot);

    // Only slot 1 holds a photo, so every other target slot must show the placeholder.
    m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'red.png', 1)"_s);
    TImageShowForm viewer;
    viewer.Init(1, start);
    QTest::mouseClick(viewer.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(viewer.imageOrder(), slot);
    QCOMPARE(viewer.ui->GroupBox1->title(), u"Zdjęcie nr: "_s + QString::number(slot));
    QCOMPARE(shown(viewer), slot == 1 ? QColor(Qt::red).name() : u"placeholder"_s);
    QVERIFY(MessageBox::takeShown().isEmpty());
}

void TestViewer::whatASlotShows_data()
{
    QTest::addColumn<QStringList>("rows"); // file names in slot 2, in the order added
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("message");

    QTest::newRow("no row") << QStringList{} << u"placeholder"_s << QString();
    QTest::newRow("its photo") << QStringList{u"green.png"_s} << QColor(Qt::green).name() << QString();
    QTest::newRow("two rows: the later, as the thumbnail")
        << QStringList{u"red.png"_s, u"green.png"_s} << QColor(Qt::green).name() << QString();
    // When the later row's file is missing, the earlier row's picture is shown and no message
    // appears.
    QTest::newRow("two rows, the later's file missing: the thumbnail's")
        << QStringList{u"red.png"_s, u"gone.png"_s} << QColor(Qt::red).name() << QString();
    // A missing file leaves the box empty and reports the full path once.
    QTest::newRow("a missing file") << QStringList{u"gone.png"_s} << u"nothing"_s << u"/gone.png"_s;
    // An empty name still builds a path, the folder plus "/", and reports it the same way.
    QTest::newRow("an empty file name") << QStringList{u""_s} << u"nothing"_s << u"/"_s;
}

void TestViewer::whatASlotShows()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, picture);
    QFETCH(QString, message);

    for (const QString& name : rows)
        m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, ?, 2)"_s, {name});
    // A row for item 2 in the same slot must not reach item 1's viewer. It also accounts for the
    // +1 in the final row count.
    m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (2, 'red.png', 2)"_s);
    TImageShowForm viewer;
    viewer.Init(1, 2);

    QCOMPARE(viewer.ui->GroupBox1->title(), u"Zdjęcie nr: 2"_s);
    QCOMPARE(shown(viewer), picture);
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    if (message.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, u"Brak pliku: "_s + folder() + message);
        QCOMPARE(boxes[0].icon, MessageBox::NoIcon);
    }
    // The viewer only reads.
    QCOMPARE(m_fixture.db().scalar(u"SELECT count(*) FROM tvr_images"_s).toInt(), rows.size() + 1);
}

void TestViewer::picturesInScreenColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QColor>("expected"); // every pixel shown
    QTest::addColumn<int>("tolerance");

    QImage chequer(800, 600, QImage::Format_Mono);
    // Index 0 is black and 1 is white. Alternating on (x + y) makes neighbouring pixels differ in
    // both directions.
    chequer.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < chequer.height(); ++y) {
        for (int x = 0; x < chequer.width(); ++x)
            chequer.setPixel(x, y, uint((x + y) & 1));
    }
    QImage adobe(800, 600, QImage::Format_RGB32);
    adobe.fill(QColor(200, 40, 30));
    // Setting the colour space tags the pixels without changing their values. The copy below keeps
    // the same values with no profile.
    adobe.setColorSpace(QColorSpace::AdobeRgb);
    QImage plain = adobe;
    plain.setColorSpace(QColorSpace());

    // Qt's smooth scaling by less than two leaves a faint pattern; dots would be off by half the range.
    QTest::newRow("a 1-bit fine chequer: grey, not dots") << u"chequer.png"_s << chequer << QColor(128, 128, 128) << 32;
    // The expected colour comes from Qt's own conversion of one pixel. The tolerance of 1 absorbs
    // rounding differences.
    const QColor inSRgb = adobe.copy(0, 0, 1, 1).convertedToColorSpace(QColorSpace::SRgb).pixelColor(0, 0);
    QTest::newRow("Adobe RGB: in sRGB") << u"adobe.png"_s << adobe << inSRgb << 1;
    QTest::newRow("no profile: as stored") << u"plain.png"_s << plain << QColor(200, 40, 30) << 0;
}

void TestViewer::picturesInScreenColours()
{
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);

    // The check relies on the saved PNG carrying the image's colour space, so the viewer sees the
    // profile when it reads the file.
    QVERIFY(picture.save(folder() + u'/' + name));
    m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, ?, 5)"_s, {name});
    TImageShowForm viewer;
    viewer.Init(1, 5);

    // Converting to RGB32 lets pixel() give comparable values whatever format the viewer decoded
    // into.
    const QImage shown = viewer.ui->Image1->image().convertToFormat(QImage::Format_RGB32);
    // The 800x600 source fits the viewer's area at 577 wide. Keeping 4:3 gives 577 × 0.75 =
    // 432.75, rounded to 433.
    QCOMPARE(shown.size(), QSize(577, 433));
    // Holds the largest single-channel difference over all pixels. A tolerance of 0 therefore
    // demands the stored values exactly.
    int farthest = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            farthest = std::max({farthest, std::abs(qRed(pixel) - expected.red()),
                                 std::abs(qGreen(pixel) - expected.green()), std::abs(qBlue(pixel) - expected.blue())});
        }
    }
    QVERIFY2(farthest <= tolerance, qPrintable(u"off by %1"_s.arg(farthest)));
    // A file that decodes must not raise any message box.
    QVERIFY(MessageBox::takeShown().isEmpty());
}

ZELT_TEST_MAIN(TestViewer)
#include "test_viewer.moc"
