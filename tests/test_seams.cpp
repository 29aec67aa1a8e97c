// The seams to the person at the screen: uncaught errors, message boxes, the file dialog and the
// steps run on a modal widget.

#include "support/testsupport.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/filedialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

// Each slot gets its own temporary home, created in init and destroyed in cleanup.
class TestSeams : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uncaughtExceptionIsShownAndEndsOnlyTheAction();
    void realBoxThroughTheWrapper();
    void realBoxFitsTheScreen_data();
    void realBoxFitsTheScreen();
    void recordedBoxes();
    void fileDialogPreset();
    void modalSteps();

private:
    std::unique_ptr<TempHome> m_home;
};

void TestSeams::init()
{
    m_home = std::make_unique<TempHome>();
}

void TestSeams::cleanup()
{
    m_home.reset();
}

namespace {

// Throws a DatabaseError from inside event dispatch for QEvent::User, and passes every other event
// on to QObject.
class Throwing : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw DatabaseError(u"database is locked"_s);
        return QObject::event(event);
    }
};

// A plain std::runtime_error, not a DatabaseError, so the guarded path is shown to report the
// what() of any such exception.
struct IoErrorLike : std::runtime_error
{
    IoErrorLike()
        : std::runtime_error("zapis nieudany")
    {
    }
};

} // namespace

void TestSeams::uncaughtExceptionIsShownAndEndsOnlyTheAction()
{
    // boxes.take() yields the boxes shown since the last take. The second take below therefore
    // holds only the guarded handler's box.
    RecordedBoxes boxes;
    Throwing target;
    QEvent event(QEvent::User);
    // sendEvent returning false shows that the exception did not leave the event dispatch and the
    // event counted as not handled. One critical box carries the error's text.
    QVERIFY(!QCoreApplication::sendEvent(&target, &event));
    QList<MessageBox::Shown> shown = boxes.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, MessageBox::Critical);
    QCOMPARE(shown.first().text, u"database is locked"_s);

    // The same for an action run as a guarded handler.
    guarded([] { throw IoErrorLike(); });
    shown = boxes.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, u"zapis nieudany"_s);
}

void TestSeams::realBoxThroughTheWrapper()
{
    struct Seen
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool noIsDefault = false;
    } seen;
    // The steps run on the modal box the wrapper opens. They copy what it shows, then click Yes,
    // which ends its loop.
    ModalSteps steps([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                box->defaultButton() == box->button(QMessageBox::No)};
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // No is passed as the default, so an answer of Yes can only come from the click in the steps.
    const QMessageBox::StandardButton answer = MessageBox::show(nullptr, MessageBox::Question, u"Usuwanie rekordu"_s,
                                                                u"Czy na pewno usunąć: \"Rower\" ?"_s,
                                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    QVERIFY(steps.ran());
    QCOMPARE(seen.title, u"Usuwanie rekordu"_s);
    QCOMPARE(seen.text, u"Czy na pewno usunąć: \"Rower\" ?"_s);
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(seen.noIsDefault);
    QCOMPARE(answer, QMessageBox::Yes);
}

void TestSeams::realBoxFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("scrolls");

    // 10,000 letters with no blank to break at, too wide for one line and too long to wrap into
    // the screen.
    const QString name(10'000, u'R');
    const QString question = u"Skasować Rower wraz ze zdjęciami?"_s;
    QTest::newRow("short text") << question << question << false;
    const QString longQuestion = u"Skasować "_s + name + u" wraz ze zdjęciami?"_s;
    QTest::newRow("10,000 letters without a blank") << longQuestion << longQuestion << true;
    const QString lines = QString(u"Rower górski\n"_s).repeated(500);
    QTest::newRow("500 lines") << lines << lines << true;
    const QString huge = u"Skasować "_s + QString(1'000'000, u'R') + u" wraz ze zdjęciami?"_s;
    // Of 1,000,009 + 19 characters, the box shows the first 11,000 (the 9 of "Skasować " and
    // 10,991 R's), then " … ", then the last 1,000 (981 R's and the 19-character tail).
    QTest::newRow("a million letters: the middle left out")
        << huge << huge.left(11'000) + u" … "_s + huge.right(1'000) << true;
    // Tags and an entity that rich text would render must be shown as typed.
    const QString markup = u"Skasować <b>Rower</b> &amp; <img src=\"nofo.png\"> wraz ze zdjęciami?"_s;
    QTest::newRow("markup shown as typed") << markup << markup << false;
}

void TestSeams::realBoxFitsTheScreen()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, scrolls);

    // What Qt's own box makes of the same text, shown and measured the same way.
    QSize plainSize;
    // Only for boxes that fit: a plain Qt QMessageBox with the same text gives the size the
    // wrapper's box must match.
    if (!scrolls) {
        QMessageBox plain(QMessageBox::Question, u"Usuwanie"_s, text, QMessageBox::Yes | QMessageBox::No);
        plain.setTextFormat(Qt::PlainText);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        plainSize = plain.size();
    }

    struct Seen
    {
        QRect frame, screen;
        QSize size;
        QList<QRect> buttons;
        bool scrolled = false;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    } seen;
    ModalSteps steps([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        seen.size = box->size();
        // Only visible buttons, each mapped into the box's own coordinates so it can be checked
        // against the box size.
        for (QAbstractButton* button : box->buttons()) {
            if (button->isVisible())
                seen.buttons.append(QRect(button->mapTo(box, QPoint(0, 0)), button->size()));
        }
        // A scroll area inside the box is how an overlong text shows.
        seen.scrolled = box->findChild<QScrollArea*>() != nullptr;
        // qt_msgbox_label is the object name QMessageBox gives its text label.
        if (auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s)) {
            seen.text = label->text().remove(QChar(0x200B)); // the breaks it may wrap at
            seen.format = label->textFormat();
        }
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    const QMessageBox::StandardButton answer = MessageBox::show(nullptr, MessageBox::Question, u"Usuwanie"_s, text,
                                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);

    QVERIFY(steps.ran());
    QCOMPARE(answer, QMessageBox::Yes); // the click reached the button
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.format, Qt::PlainText);
    // The whole frame, title bar included, must lie within the screen's available area.
    QVERIFY2(seen.screen.contains(seen.frame), qPrintable(u"box %1x%2 at %3,%4"_s.arg(seen.frame.width())
                                                              .arg(seen.frame.height())
                                                              .arg(seen.frame.x())
                                                              .arg(seen.frame.y())));
    QCOMPARE(seen.buttons.size(), 2);
    for (const QRect& button : std::as_const(seen.buttons))
        QVERIFY(QRect(QPoint(0, 0), seen.size).contains(button));
    QCOMPARE(seen.scrolled, scrolls);
    if (!scrolls)
        QCOMPARE(seen.size, plainSize);
}

void TestSeams::recordedBoxes()
{
    RecordedBoxes boxes;
    // This call alone gives a title of "Błąd", a warning icon and an Ok button.
    MessageBox::warning(nullptr, u"Wpisz nazwę przedmiotu."_s);
    // A preset answer serves one confirm only. The second confirm gets the default, No.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(MessageBox::confirm(nullptr, u"Usuwanie rekordu"_s, u"?"_s));
    QVERIFY(!MessageBox::confirm(nullptr, u"Usuwanie rekordu"_s, u"?"_s)); // unanswered: the default, No

    const QList<MessageBox::Shown> shown = boxes.take();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].title, u"Błąd"_s);
    QCOMPARE(shown[0].icon, MessageBox::Warning);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // shown[1] is the first confirm: Yes and No buttons with No as the default.
    QCOMPARE(shown[1].defaultButton, QMessageBox::No);
    QCOMPARE(shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestSeams::fileDialogPreset()
{
    // Presets are used in order; an empty name stands for a cancelled dialog.
    FileDialog::setNextFileName(u"/zdjecia/rower.jpg"_s);
    FileDialog::setNextFileName(QString());
    QCOMPARE(FileDialog::getOpenPictureName(nullptr), u"/zdjecia/rower.jpg"_s);
    QCOMPARE(FileDialog::getOpenPictureName(nullptr), QString()); // cancelled
    const QList<FileDialog::Shown> shown = FileDialog::takeShown();
    QCOMPARE(shown.size(), 2);
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp"})
        QVERIFY2(shown[0].filter.contains(QLatin1String(pattern)), pattern);
    QVERIFY(shown[0].filter.endsWith(u"Wszystkie pliki (*)"_s));
    FileDialog::reset();

    // While recording, a dialog that nobody preset cancels at once and is kept as such.
    FileDialog::startRecording();
    FileDialog::setNextFileName(u"/zdjecia/kask.png"_s);
    QCOMPARE(FileDialog::getOpenPictureName(nullptr, u"Wybierz"_s), u"/zdjecia/kask.png"_s);
    QCOMPARE(FileDialog::getOpenPictureName(nullptr, u"Wybierz"_s), QString());
    const QList<FileDialog::Shown> recorded = FileDialog::takeShown();
    QCOMPARE(recorded.size(), 2);
    QVERIFY(recorded[0].preset);
    QVERIFY(!recorded[1].preset);
    QCOMPARE(recorded[1].title, u"Wybierz"_s);
    FileDialog::reset();
    // reset also ends recording.
    QVERIFY(!FileDialog::isRecording());
}

void TestSeams::modalSteps()
{
    // The steps run inside the dialog's own event loop, on the dialog that the action opened.
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    // ModalSteps is armed before exec, so the steps find the dialog once its own event loop runs.
    // accept ends that loop with Accepted.
    ModalSteps steps([&](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        typeText(field, u"żółw"_s);
        dialog.accept();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(steps.ran());
    QCOMPARE(field->text(), u"żółw"_s);

    // An action that opens nothing leaves the steps unrun.
    ModalSteps none([](QWidget*) {}, 50);
    QVERIFY(none.waiting());
    QTRY_VERIFY(!none.waiting());
    QVERIFY(!none.ran());
}

ZELT_TEST_MAIN(TestSeams)
#include "test_seams.moc"
