// The main window's outward links, the manual and the about box, opened as the user opens them.

#include "support/testsupport.h"

#include "platform/imagebox.h"
#include "platform/linklabel.h"
#include "platform/opener.h"
#include "register/addresses.h"
#include "register/help.h"
#include "register/main.h"
#include "register/opro.h"
#include "ui_help.h"
#include "ui_main.h"
#include "ui_opro.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// What a browser is handed for the online manual: Qt writes the escapes in capitals.
const QByteArray encodedManualUrl = "https://kwarvel.example/%F0%9F%93%A6-zelt-rovan-instrukcja-obslugi/";

// How the help folder's index.html is laid out: a plain file, a folder of that name, nothing at
// all, or a symbolic link to a file or to a folder.
enum LocalManual { ManualFile, ManualFolder, NoManual, LinkToFile, LinkToFolder };

} // namespace

// Registered so that a QTest data column can hold a LocalManual.
Q_DECLARE_METATYPE(LocalManual)

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void manual_data();
    void manual();
    void picturesAndLinkOpenTheSite_data();
    void picturesAndLinkOpenTheSite();
    void aNearMissIsNoClick_data();
    void aNearMissIsNoClick();
    void aboutBoxLayout();
    void linkLabelHover();
    void aboutBoxFreshEachTime_data();
    void aboutBoxFreshEachTime();
    void hiddenInstanceGetsItsCursors();
    void helpFormDescription();
    void manualBesideTheBuiltProgram();
    void openerRecordsAndAnswers();
    void imageBoxAlignment_data();
    void imageBoxAlignment();

private:
    // Opens the about box through "Pomoc" > "O programie" and runs steps on it.
    bool withAboutBox(const std::function<void(TOProgramie*)>& steps);
    void triggerMenuEntry(QMenu* menu, QAction* entry);

    RegisterFixture m_fixture;
};

void TestAbout::init()
{
    m_fixture.start();
    // Each test starts from a window that came up without a failure and is active, since clicks
    // and key presses need an active window.
    QVERIFY(!m_fixture.startWindow()->startupFailed());
    QVERIFY(m_fixture.showWindow());
}

void TestAbout::cleanup()
{
    m_fixture.finish();
}

void TestAbout::triggerMenuEntry(QMenu* menu, QAction* entry)
{
    // Checking that the entry sits in the menu and is enabled makes the test fail when a user
    // could not reach the entry, instead of triggering it anyway.
    QVERIFY(menu->actions().contains(entry));
    QVERIFY(entry->isEnabled());
    entry->trigger();
}

bool TestAbout::withAboutBox(const std::function<void(TOProgramie*)>& steps)
{
    // Created before the trigger, so the widget it remembers is the modal one open before the
    // about box.
    ModalSteps modal([&](QWidget* widget) {
        auto* about = qobject_cast<TOProgramie*>(widget);
        // A failed QVERIFY leaves only this lambda; ModalSteps then closes the box and the failure
        // stands.
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));
        steps(about);
    });
    // The result is read right after the trigger, so the box must have opened and been handled
    // while the trigger ran.
    triggerMenuEntry(m_fixture.form()->ui->MenuItem2, m_fixture.form()->ui->MenuItem4);
    return modal.ran();
}

void TestAbout::manual_data()
{
    // handlerFound false makes the opener answer the next opening as failed; opensLocal tells
    // whether the local document or the online address is expected.
    QTest::addColumn<LocalManual>("local");
    QTest::addColumn<bool>("handlerFound");
    QTest::addColumn<bool>("opensLocal");

    QTest::newRow("local file") << ManualFile << true << true;
    // Even when nothing can open the local file, the address is not tried as well: one opening
    // only.
    QTest::newRow("local file, no handler") << ManualFile << false << true;
    // A folder that bears the manual's name is not taken as the manual, so the address is opened.
    QTest::newRow("folder named index.html") << ManualFolder << true << false;
    QTest::newRow("no help folder") << NoManual << true << false;
    QTest::newRow("no help folder, no browser") << NoManual << false << false;
    QTest::newRow("link to a file") << LinkToFile << true << true;
    QTest::newRow("link to a folder") << LinkToFolder << true << false;
}

void TestAbout::manual()
{
    QFETCH(LocalManual, local);
    QFETCH(bool, handlerFound);
    QFETCH(bool, opensLocal);

    // The program's folder is a folder of the test's own, never the test binary's.
    QTemporaryDir program;
    // The manual's expected place is help/index.html under the program folder.
    const QString help = program.path() + u"/help"_s;
    const QString manual = help + u"/index.html"_s;
    const QString elsewhere = program.path() + u"/elsewhere"_s;
    // The page and the folder exist in every row, so the links have targets, while a copy, folder
    // or link at the manual's place comes only from the switch.
    QVERIFY(QDir().mkpath(elsewhere + u"/folder"_s));
    const QString page = elsewhere + u"/page.html"_s;
    writeFile(page, "<html lang=\"pl\"></html>");
    // For NoManual even the help folder is left missing.
    if (local != NoManual)
        QVERIFY(QDir().mkpath(help));
    switch (local) {
    case ManualFile:
        QVERIFY(QFile::copy(page, manual));
        break;
    case ManualFolder:
        QVERIFY(QDir().mkpath(manual));
        break;
    case LinkToFile:
        QVERIFY(QFile::link(page, manual));
        break;
    case LinkToFolder:
        QVERIFY(QFile::link(elsewhere + u"/folder"_s, manual));
        break;
    case NoManual:
        break;
    }
    // Set only once the files are in place; finishSeams puts the program folder back to empty.
    setProgramFolder(program.path());
    if (!handlerFound)
        Opener::setNextResult(false);

    triggerMenuEntry(m_fixture.form()->ui->MenuItem2, m_fixture.form()->ui->MenuItem3);

    // One opening and nothing else: no browser beside the document, no box when nothing could open it.
    const QList<Opener::Opened> opened = Opener::takeOpened();
    // Exactly one opening, whether the handler answered yes or no.
    QCOMPARE(opened.size(), 1);
    if (opensLocal) {
        QCOMPARE(opened[0].kind, Opener::Document);
        QCOMPARE(opened[0].url, QUrl::fromLocalFile(manual));
    } else {
        QCOMPARE(opened[0].kind, Opener::Address);
        // The encoded bytes are compared because QUrl equality would not show how the escapes are
        // written.
        QCOMPARE(opened[0].url.toEncoded(), encodedManualUrl);
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestAbout::picturesAndLinkOpenTheSite_data()
{
    QTest::addColumn<bool>("inAboutBox");
    QTest::addColumn<QString>("widget");

    QTest::newRow("main window's logo") << false << u"Image1"_s;
    QTest::newRow("illustration") << true << u"Image1"_s;
    QTest::newRow("about box's logo") << true << u"Image2"_s;
    QTest::newRow("link label") << true << u"KLinkLabel1"_s;
}

void TestAbout::picturesAndLinkOpenTheSite()
{
    QFETCH(bool, inAboutBox);
    QFETCH(QString, widget);

    const auto clickIt = [&](QWidget* form) {
        auto* target = form->findChild<QWidget*>(widget);
        QVERIFY(target);
        QVERIFY(target->isVisible());
        // The pointing-hand cursor is part of what is checked, as the user's cue that the widget
        // is a link.
        QCOMPARE(target->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(target, Qt::LeftButton);
        const QList<Opener::Opened> opened = Opener::takeOpened();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].kind, Opener::Address);
        QCOMPARE(opened[0].url, QUrl(SiteUrl));
        QCOMPARE(opened[0].url.host(), u"kwarvel.example"_s);
    };
    // The main window's logo row needs no about box.
    if (!inAboutBox) {
        clickIt(m_fixture.form());
        return;
    }
    // Two checks run inside the box: the click opens the address, and the box stays open.
    QVERIFY(withAboutBox([&](TOProgramie* about) {
        clickIt(about);
        // The site opens beside the box, which stays until the user closes it.
        QVERIFY(about->isVisible());
        // The steps close the box themselves, as ModalSteps requires.
        QTest::mouseClick(about->ui->Button1, Qt::LeftButton);
    }));
}

void TestAbout::aNearMissIsNoClick_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("illustration") << u"Image1"_s;
    QTest::newRow("link label") << u"KLinkLabel1"_s;
}

void TestAbout::aNearMissIsNoClick()
{
    QFETCH(QString, widget);
    QVERIFY(withAboutBox([&](TOProgramie* about) {
        auto* target = about->findChild<QWidget*>(widget);
        QVERIFY(target);
        // The centre of the widget, where every press and release below lands except the one meant
        // to end outside it.
        const QPoint inside = target->rect().center();
        // The right button, and a left press that ends beside the widget, open nothing.
        QTest::mouseClick(target, Qt::RightButton, {}, inside);
        QTest::mousePress(target, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(target->width() + 5, inside.y()));
        QVERIFY(Opener::takeOpened().isEmpty());
        // A release without its press is no click either; the next whole click is.
        QTest::mouseRelease(target, Qt::LeftButton, {}, inside);
        QVERIFY(Opener::takeOpened().isEmpty());
        QTest::mouseClick(target, Qt::LeftButton, {}, inside);
        // One whole left click inside the widget opens the site exactly once.
        QCOMPARE(Opener::takeOpened().size(), 1);
        QTest::mouseClick(about->ui->Button1, Qt::LeftButton);
    }));
}

void TestAbout::aboutBoxLayout()
{
    QVERIFY(withAboutBox([&](TOProgramie* about) {
        Ui::TOProgramie* ui = about->ui.get();
        QCOMPARE(about->windowTitle(), u"O Programie"_s);
        QCOMPARE(about->size(), QSize(498, 570));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QVERIFY(about->isModal());
        QCOMPARE(QApplication::activeModalWidget(), about);

        // Geometry is relative to each widget's parent: both images sit at (0, 0) inside their
        // panels.
        const QList<std::pair<QWidget*, QRect>> places = {
            {ui->Panel1, {8, 32, 480, 320}}, {ui->Image1, {0, 0, 480, 321}},         {ui->Panel2, {176, 368, 160, 49}},
            {ui->Image2, {0, 0, 160, 48}},   {ui->KLinkLabel1, {104, 424, 299, 22}}, {ui->Button1, {192, 512, 135, 40}},
        };
        for (const auto& [widget, place] : places)
            QVERIFY2(widget->geometry() == place, qPrintable(widget->objectName()));
        QCOMPARE(ui->Image1->parentWidget(), ui->Panel1);
        QCOMPARE(ui->Image2->parentWidget(), ui->Panel2);
        QCOMPARE(ui->RxLabel1->pos(), QPoint(200, 448));
        QCOMPARE(ui->RxLabel2->pos(), QPoint(232, 464));

        // The illustration fills the width from the top left corner; the logo stands in the middle.
        QCOMPARE(ui->Image1->image().size(), QSize(1536, 1024));
        // 1536 x 1024 scaled to the width of 480 gives a height of 320 exactly (1024 × 480 /
        // 1536), placed top left in a widget one row taller.
        QCOMPARE(ui->Image1->pictureRect(), QRect(0, 0, 480, 320));
        QCOMPARE(ui->Image2->image().size(), QSize(1980, 611));
        QVERIFY(ui->Image2->image().hasAlphaChannel());
        // 1980 x 611 scaled to a height of 48 is about 155 wide, less than the 160 of its widget.
        const QRect logo = ui->Image2->pictureRect();
        QCOMPARE(logo.height(), 48);
        QVERIFY(logo.width() < 160);
        // Centred when left + right equals width − 1 within one: a logo 155 wide from x = 2 ends
        // at 156, and 2 + 156 = 158 against 159 passes.
        QVERIFY(qAbs((logo.left() + logo.right()) - (ui->Image2->width() - 1)) <= 1);

        LinkLabel* link = ui->KLinkLabel1;
        QVERIFY(!link->text().isEmpty());
        QVERIFY(link->font().bold());
        QCOMPARE(link->font().pixelSize(), 15);
        // The text fits the label's width, so no part of it is cut off.
        QVERIFY(link->fontMetrics().horizontalAdvance(link->text()) <= link->width());
        QCOMPARE(link->url(), SiteUrl);
        QCOMPARE(link->toolTip(), SiteUrl);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // The link is drawn in the palette's active Highlight colour, both as its link colour and
        // as its text colour.
        const QColor activeCaption = about->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(link->linkColor(), activeCaption);
        QCOMPARE(link->palette().color(QPalette::WindowText), activeCaption);
        // Red is the colour while hovered, tested below.
        QCOMPARE(link->hoverColor(), QColor(Qt::red));

        QCOMPARE(ui->RxLabel1->text(), u"Kwarvel – ZELT"_s);
        QVERIFY(ui->RxLabel1->font().bold());
        QCOMPARE(ui->RxLabel2->text(), u"wer. 1.1.0"_s);
        QVERIFY(!ui->RxLabel2->font().bold());
        for (QLabel* label : {ui->RxLabel1, ui->RxLabel2}) {
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        }
        QCOMPARE(ui->Button1->text(), u"OK"_s);
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
        QVERIFY(!about->isVisible());
    }));
}

void TestAbout::linkLabelHover()
{
    QVERIFY(withAboutBox([&](TOProgramie* about) {
        LinkLabel* link = about->ui->KLinkLabel1;
        // The text colour at rest, against which the colours after the hover and after the outside
        // palette change are compared.
        const QColor resting = link->palette().color(QPalette::WindowText);
        QVERIFY(resting != QColor(Qt::red));
        const QPointF inside(link->rect().center());
        // Enter and leave events are sent directly, so the result does not depend on where the
        // real pointer is.
        QEnterEvent enter(inside, link->mapTo(about, inside), link->mapToGlobal(inside));
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->isHovered());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::red));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->isHovered());
        QCOMPARE(link->palette().color(QPalette::WindowText), resting);
        // A font colour set from outside does not hide the link colour.
        QPalette grey = link->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        link->setPalette(grey);
        QCOMPARE(link->palette().color(QPalette::WindowText), resting);
        QTest::mouseClick(about->ui->Button1, Qt::LeftButton);
    }));
}

void TestAbout::aboutBoxFreshEachTime_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << u"click"_s;
    QTest::newRow("Enter on OK") << u"enter"_s;
    QTest::newRow("window's close button") << u"frame"_s;
}

void TestAbout::aboutBoxFreshEachTime()
{
    QFETCH(QString, how);

    const char* const mark = "zeltUsedBefore";
    // Two uses: a box left over from the first would come back in the second still carrying the
    // mark.
    for (int use = 0; use < 2; ++use) {
        QPointer<TOProgramie> seen;
        QVERIFY(withAboutBox([&](TOProgramie* about) {
            seen = about;
            // A dynamic property set on the first box, so a reused object is told apart from a new
            // one.
            QVERIFY2(!about->property(mark).toBool(), "the about box of the last use came back");
            about->setProperty(mark, true);
            // The main window cannot be used meanwhile.
            QVERIFY(!m_fixture.form()->isActiveWindow());
            if (how == u"frame"_s) {
                QVERIFY(about->close());
            } else if (how == u"enter"_s) {
                // The one button holds the focus, and Enter presses it.
                QTRY_COMPARE(QApplication::focusWidget(), about->ui->Button1);
                QTest::keyClick(about->ui->Button1, Qt::Key_Return);
            } else {
                QTest::mouseClick(about->ui->Button1, Qt::LeftButton);
            }
        }));
        // QPointer becomes null once the object is deleted, so a null pointer here means the box
        // was freed when it closed.
        QVERIFY2(seen.isNull(), "the about box was not freed");
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TOProgramie*>(widget));
    }
}

void TestAbout::hiddenInstanceGetsItsCursors()
{
    // As the program's entry makes it: created, its creation handler run, never shown.
    const std::unique_ptr<TOProgramie> about(createForm<TOProgramie>());
    QVERIFY(!about->isVisible());
    QCOMPARE(about->ui->Image1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(about->ui->Image2->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(about->ui->Image1->hasImage());
    QVERIFY(about->ui->Image2->hasImage());
}

void TestAbout::helpFormDescription()
{
    // Nothing in the program makes one: the stored description alone is there.
    for (QWidget* widget : QApplication::allWidgets())
        QVERIFY(!qobject_cast<THelpForm*>(widget));

    // Constructed directly, since the program makes none.
    THelpForm form;
    QCOMPARE(form.windowTitle(), u"Instrukcja"_s);
    auto* memo = form.findChild<QTextEdit*>(u"RichMemo1"_s);
    QVERIFY(memo);
    QVERIFY(memo->acceptRichText());
    QVERIFY(qobject_cast<QGroupBox*>(memo->parentWidget()));
    // One button only, with a non-empty text.
    const QList<QPushButton*> buttons = form.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QVERIFY(!buttons[0]->text().isEmpty());
    // Its button has no handler: a click leaves the window as it was.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QVERIFY(form.isVisible());
}

void TestAbout::manualBesideTheBuiltProgram()
{
    // ./run.sh starts the program from its build folder: the manual must lie beside it, as in the source.
    QFile built(QStringLiteral(ZELT_BUILT_MANUAL));
    QFile source(QStringLiteral(ZELT_SOURCE_MANUAL));
    QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray text = source.readAll();
    QCOMPARE(built.readAll(), text);
    QVERIFY(text.contains("<html lang=\"pl\">"));
    QVERIFY(text.contains("<meta charset=\"utf-8\">"));
}

void TestAbout::openerRecordsAndAnswers()
{
    // Recording is on through startSeams in init.
    QVERIFY(Opener::isRecording());
    // The false answer covers only the next opening: the two after it succeed.
    Opener::setNextResult(false);
    QVERIFY(!Opener::openUrl(QUrl(u"https://kwarvel.example/a"_s)));
    // A local path becomes a file URL, its space written as %20.
    QVERIFY(Opener::openDocument(u"/tmp/zelt manual.html"_s));
    QVERIFY(Opener::openUrl(QUrl(u"https://kwarvel.example/b"_s)));
    const QList<Opener::Opened> opened = Opener::takeOpened();
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].kind, Opener::Address);
    QCOMPARE(opened[1].kind, Opener::Document);
    QCOMPARE(opened[1].url.toEncoded(), QByteArray("file:///tmp/zelt%20manual.html"));
    QCOMPARE(opened[2].url, QUrl(u"https://kwarvel.example/b"_s));
    // takeOpened empties the record, so a second call finds nothing.
    QVERIFY(Opener::takeOpened().isEmpty());
}

void TestAbout::imageBoxAlignment_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRect>("expected");

    // A box of 100 x 100: a wide picture leaves room above and below, a tall one beside it.
    const QSize wide(200, 100);
    const QSize tall(100, 200);
    // 200 x 100 in a box of 100 x 100 scales to 100 x 50; centred, it leaves (100 − 50) / 2 = 25
    // above, so the picture starts at y = 25.
    QTest::newRow("wide, centred") << wide << int(Qt::AlignCenter) << QRect(0, 25, 100, 50);
    QTest::newRow("wide, top left") << wide << int(Qt::AlignLeft | Qt::AlignTop) << QRect(0, 0, 100, 50);
    QTest::newRow("wide, bottom") << wide << int(Qt::AlignBottom | Qt::AlignHCenter) << QRect(0, 50, 100, 50);
    QTest::newRow("tall, centred") << tall << int(Qt::AlignCenter) << QRect(25, 0, 50, 100);
    QTest::newRow("tall, top left") << tall << int(Qt::AlignLeft | Qt::AlignTop) << QRect(0, 0, 50, 100);
    QTest::newRow("tall, right") << tall << int(Qt::AlignRight | Qt::AlignVCenter) << QRect(50, 0, 50, 100);
}

void TestAbout::imageBoxAlignment()
{
    QFETCH(QSize, picture);
    QFETCH(int, alignment);
    QFETCH(QRect, expected);

    ImageBox box;
    // Centred is the default before any alignment is set.
    QCOMPARE(box.alignment(), Qt::Alignment(Qt::AlignCenter));
    box.resize(100, 100);
    // A solid dark blue picture, so any pixel of it can be told from the box's background.
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    box.setImage(image);
    box.setAlignment(Qt::Alignment(alignment));
    QCOMPARE(box.pictureRect(), expected);

    // What is painted is where pictureRect says.
    const QImage painted = box.grab().toImage();
    QCOMPARE(painted.pixelColor(expected.center()), QColor(Qt::darkBlue));
    // The four strips around the picture: above, below, left and right of it.
    const QList<QRect> room = {
        QRect(QPoint(0, 0), QPoint(99, expected.top() - 1)),
        QRect(QPoint(0, expected.bottom() + 1), QPoint(99, 99)),
        QRect(QPoint(0, 0), QPoint(expected.left() - 1, 99)),
        QRect(QPoint(expected.right() + 1, 0), QPoint(99, 99)),
    };
    // A strip with no room is invalid and skipped: when the picture starts at y = 0 the top strip
    // ends at y = −1; wide and centred, the top strip spans rows 0 to 24, and its centre must not
    // be dark blue.
    for (const QRect& spare : room) {
        if (spare.isValid())
            QVERIFY(painted.pixelColor(spare.center()) != QColor(Qt::darkBlue));
    }
}

ZELT_TEST_MAIN(TestAbout)
#include "test_about.moc"
