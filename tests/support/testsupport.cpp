/*
 * Builds the isolated setting each GUI test runs in and the helpers its checks use. TempHome
 * points HOME at a temporary folder and puts the environment back afterwards. createRegister makes
 * a new SQLite register there, and SideConnection lets the test read and write it beside the
 * program. startSeams and finishSeams put message boxes, file dialogs and openings into recording
 * mode and fail the test on records left unchecked. RegisterFixture runs these in order: home,
 * register, side connection, seams; it checks the seams before closing the window, connection and
 * home. ModalSteps polls for a newly opened modal widget; the other helpers read files, type keys
 * and sample painted cell colours.
 */
#include "testsupport.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/datagrid.h"
#include "platform/filedialog.h"
#include "platform/gridfilter.h"
#include "platform/opener.h"
#include "register/addresses.h"
#include "register/main.h"
#include "store/funkcje.h"
#include "store/paths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// The variables TempHome saves and puts back; index i here matches index i of its m_had and
// m_saved arrays. Only HOME is set, but all four are restored, so a change a test makes to any of
// them does not reach the next test.
const char* const homeVariables[4] = {"HOME", "TEMP", "TMP", "TMPDIR"};
}

TempHome::TempHome()
{
    // Whether a variable is set is kept apart from its value, because an unset variable and an
    // empty one differ, and the destructor must bring back whichever it was.
    for (int i = 0; i < 4; ++i) {
        m_had[i] = qEnvironmentVariableIsSet(homeVariables[i]);
        m_saved[i] = qgetenv(homeVariables[i]);
    }
    qputenv("HOME", m_dir.path().toUtf8());
    // The data and picture folders are cleared so that no folder of an earlier test's home carries
    // over into this one.
    DataDir.clear();
    FotoDir.clear();
}

TempHome::~TempHome()
{
    // A variable that was unset before the test is removed again, not set to an empty value.
    for (int i = 0; i < 4; ++i) {
        if (m_had[i])
            qputenv(homeVariables[i], m_saved[i]);
        else
            qunsetenv(homeVariables[i]);
    }
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file ending in a line feed splits into one extra empty element, which is dropped: "a\nb\n"
    // gives {"a", "b"}, while an inner empty line of "a\n\nb" is kept; a carriage return stays on
    // its line.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList logMessages(const QString& path)
{
    // Static, so the pattern is compiled once for all calls; it matches only a stamp at the very
    // start of a line.
    static const QRegularExpression stamp(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\| "_s);
    QStringList messages;
    for (const QString& line : readLines(path)) {
        const QRegularExpressionMatch match = stamp.match(line);
        // A line without the stamp is kept, marked, rather than dropped, so a check on the
        // messages sees it: "x" becomes "(unstamped) x".
        messages.append(match.hasMatch() ? line.mid(match.capturedLength()) : u"(unstamped) "_s + line);
    }
    return messages;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write or a failed flush counts as a failure too; qFatal ends the whole test program,
    // not only the current test.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
}

QStringList entries(const QString& folder)
{
    // Sorted by name so that two listings of the same folder compare equal whatever order the file
    // system gives.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

SideConnection::SideConnection(const QString& file)
    : m_name(u"side-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The UUID in the connection name keeps each SideConnection's registration apart from the
    // program's connections and from any other SideConnection alive at the same time.
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    m_db.setDatabaseName(file);
    // A busy timeout of zero makes a statement on a locked database fail at once instead of
    // waiting, so contention with the program's connections shows up as an immediate error.
    m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
    if (!m_db.open())
        qFatal("cannot open %s: %s", qPrintable(file), qPrintable(m_db.lastError().text()));
}

SideConnection::~SideConnection()
{
    // The handle is emptied before removeDatabase because Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void SideConnection::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        qFatal("prepare %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

QVariant SideConnection::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // The first column of the first row; an invalid QVariant when the statement gives no row.
    return query.next() ? query.value(0) : QVariant();
}

void createRegister(const TempHome& home)
{
    // DataDir is set to the home's data folder before the register is made, and the folder exists
    // by then.
    QDir().mkpath(home.dataDir());
    DataDir = home.dataDir();
    // A connection of its own, used only for creation and gone when this function returns.
    Connection connection(u"create-register"_s);
    connection.setProtocol(u"sqlite"_s);
    if (!CreateDatabase(connection, home.databaseFile()))
        qFatal("could not create the register");
    // The log is removed so that a test's log checks see only what happens after the register
    // exists.
    QFile::remove(home.logFile());
}

qint64 addItem(SideConnection& db, const QString& nazwa, const QString& numerIdent)
{
    db.exec(u"INSERT INTO tvr_data (nazwa, numer_ident) VALUES (?, ?)"_s, {nazwa, numerIdent});
    // last_insert_rowid is per connection, so on this same connection it gives the id of the row
    // just inserted.
    return db.scalar(u"SELECT last_insert_rowid()"_s).toLongLong();
}

void addNumberedItems(SideConnection& db)
{
    for (int i = 1; i <= 5; ++i)
        addItem(db, u"Przedmiot %1"_s.arg(i), u"SN%1"_s.arg(i));
    // Every row of tvr_data is updated, not only the five just added: the row with id 3 gets opis
    // "opis 3" and marka "Marka 3".
    db.exec(u"UPDATE tvr_data SET opis = 'opis ' || id, marka = 'Marka ' || id"_s);
}

std::unique_ptr<Connection> registerConnection(const TempHome& home)
{
    auto connection = std::make_unique<Connection>(u"test-connection"_s);
    connection->setProtocol(u"sqlite"_s);
    connection->setDatabase(home.databaseFile());
    return connection;
}

std::unique_ptr<TForm1> startMainWindow()
{
    // Form1 is set so that code reaching the main window through that global finds this one.
    std::unique_ptr<TForm1> form(createForm<TForm1>());
    Form1 = form.get();
    return form;
}

void startSeams()
{
    // Recording starts before any window exists, so boxes and openings during a window's start-up
    // are recorded too.
    MessageBox::startRecording();
    FileDialog::startRecording();
    Opener::startRecording();
    // A test that wants a local manual gives the program a folder of its own; none lies at the default.
    setProgramFolder(u"/nonexistent/zelt-program"_s);
}

namespace {

// Each box becomes "title": "text", joined with commas, for a failure message.
QString describe(const QList<MessageBox::Shown>& boxes)
{
    QStringList texts;
    for (const MessageBox::Shown& box : boxes)
        texts.append(u'"' + box.title + u"\": \""_s + box.text + u'"');
    return texts.join(u", "_s);
}

void closeModalWidgets()
{
    // Several rounds because closing one modal widget can leave another beneath it active; ten
    // rounds bound the loop when a widget will not go.
    for (int tries = 0; tries < 10; ++tries) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // close() can be refused, so a widget still visible afterwards is hidden.
        modal->close();
        if (modal->isVisible())
            modal->hide();
        // Processing events lets the closed widget's own event loop return before the next one is
        // looked at.
        QCoreApplication::processEvents();
    }
}

} // namespace

void finishSeams()
{
    // Taken before the modal widgets are closed, so a leftover one is still reported even though
    // it is gone by the time of the checks.
    const bool modalLeft = QApplication::activeModalWidget() != nullptr;
    closeModalWidgets();
    // Records are taken before recording stops, so nothing recorded is lost.
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    const QList<FileDialog::Shown> dialogs = FileDialog::takeShown();
    const QList<Opener::Opened> opened = Opener::takeOpened();
    MessageBox::stopRecording();
    // The seams are reset even when the test has already failed, so the next test starts from its
    // own clean state.
    FileDialog::reset();
    Opener::reset();
    setProgramFolder({});

    if (QTest::currentTestFailed())
        return; // the first failure is the one worth reading
    // Checks go from the most telling to the least; QFAIL returns at the first one that fires.
    if (modalLeft)
        QFAIL("a modal widget was left open");
    if (!boxes.isEmpty())
        QFAIL(qPrintable(u"message boxes recorded and never checked: "_s + describe(boxes)));
    // The missing-preset check comes before the general one so that the more specific message is
    // the one shown.
    for (const FileDialog::Shown& dialog : dialogs) {
        if (!dialog.preset)
            QFAIL(qPrintable(u"a file dialog was asked for with no file preset: "_s + dialog.title));
    }
    if (!dialogs.isEmpty())
        QFAIL("file dialogs recorded and never checked");
    // Only the first unchecked opening's address is named in the message.
    if (!opened.isEmpty())
        QFAIL(qPrintable(u"opened and never checked: "_s + QString::fromUtf8(opened.first().url.toEncoded())));
}

RegisterFixture::RegisterFixture() = default;

RegisterFixture::~RegisterFixture() = default;

void RegisterFixture::start()
{
    // Order matters: the home first, so createRegister has a folder; the side connection once the
    // database file exists; the seams last, before any window starts.
    m_home = std::make_unique<TempHome>();
    createRegister(*m_home);
    m_db = std::make_unique<SideConnection>(m_home->databaseFile());
    startSeams();
}

TForm1* RegisterFixture::startWindow()
{
    // The previous window is destroyed before the next is made, so two main windows never live at
    // once.
    m_form.reset();
    m_form = startMainWindow();
    return m_form.get();
}

void RegisterFixture::closeWindow()
{
    m_form.reset();
}

bool RegisterFixture::showWindow()
{
    m_form->show();
    return QTest::qWaitForWindowActive(m_form.get());
}

void RegisterFixture::finish()
{
    finishSeams();
    // Seams are checked while the window still lives, so its modal widgets can be found and
    // closed; then teardown runs in reverse order, the home last since the database file lies in
    // it.
    m_form.reset();
    m_db.reset();
    m_home.reset();
}

// The modal widget open at construction is remembered, so only one opened later counts as the new
// one.
ModalSteps::ModalSteps(Steps steps, int timeoutMs)
    : m_steps(std::move(steps))
    , m_before(QApplication::activeModalWidget())
    , m_timeoutMs(timeoutMs)
{
    // The timer fires only while an event loop runs, such as the one of the dialog the next action
    // opens, so the steps run inside that loop every 5 ms until a widget appears.
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_waited.start();
    m_timer.start();
}

void ModalSteps::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // After the timeout the timer stops for good: waiting() turns false and ran() stays false.
    if (!modal || modal == m_before) {
        if (m_waited.elapsed() > m_timeoutMs)
            m_timer.stop();
        return;
    }
    // Stopped before the steps run, so an event loop inside the steps cannot re-enter poll and run
    // them a second time.
    m_timer.stop();
    m_ran = true;
    // The steps may close and delete the widget; the guard becomes null then, and the checks below
    // skip it.
    const QPointer<QWidget> guard(modal);
    m_steps(modal);
    if (guard && guard->isVisible()) {
        guard->close();
        if (guard && guard->isVisible())
            guard->hide();
        // An earlier failure, such as a check among the steps, is kept as the one reported.
        if (!QTest::currentTestFailed())
            QFAIL("the steps left the modal widget open");
    }
}

QList<QColor> cellColours(QAbstractItemView* view, int column)
{
    // One grab of the viewport serves every row, so all rows are measured on the same painting.
    const QImage shot = view->viewport()->grab().toImage();
    QList<QColor> colours;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        // Clipped to the grabbed image: a row partly out of view keeps its visible part, and a row
        // wholly out of view gets an empty rect and so an invalid colour.
        const QRect cell = view->visualRect(view->model()->index(row, column)) & shot.rect();
        // Beside the text and inside the focus frame.
        const QPoint at(cell.right() - 3, cell.center().y());
        colours.append(cell.isEmpty() || !shot.rect().contains(at) ? QColor() : shot.pixelColor(at));
    }
    return colours;
}

bool sameColour(const QColor& a, const QColor& b)
{
    // Up to 4 apart in each channel: (48, 140, 198) and (51, 138, 198) match. An invalid colour
    // never matches, not even another invalid one.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4
           && std::abs(a.blue() - b.blue()) <= 4;
}

QList<int> highlightedRows(QAbstractItemView* view, int column)
{
    // The Active group's highlight, so the comparison expects the view's window to be the active
    // one.
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    const QList<QColor> colours = cellColours(view, column);
    QList<int> rows;
    for (int row = 0; row < colours.size(); ++row) {
        if (sameColour(colours[row], highlight))
            rows.append(row);
    }
    return rows;
}

void typeText(QWidget* widget, const QString& text)
{
    // Each character goes as its own press and release, so characters outside Latin-1 arrive as
    // typed text.
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // QTest's own key clicks take Latin-1 only; a key event with its text reaches every letter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void retype(QWidget* field, const QString& text)
{
    if (auto* box = qobject_cast<QComboBox*>(field))
        field = box->lineEdit();
    field->setFocus();
    // Ctrl+A selects the whole text and Delete clears it, so the typing replaces the text instead
    // of adding to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

void pickComboEntry(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which is the signal a pick from the drop-down
    // sends, so it is emitted here by hand.
    emit box->activated(index);
}

void chooseQuickFilter(DataGrid* grid, int column, const QString& entry)
{
    QuickFilterBox* box = grid->filterHeader()->box(column);
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QuickFilterPopup* popup = box->popup();
    // The popup can appear after the click returns, so this waits for it within QTRY_VERIFY's
    // timeout.
    QTRY_VERIFY(popup->isVisible());
    QListView* list = popup->list();
    // The first exact match of the display text, searched from row 0.
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, entry, 1,
                                                       Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(entry));
    // Scrolling first puts the entry in view, so the centre of its visual rect is a point on
    // screen that the click can reach.
    list->scrollTo(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
}

void writePicture(const QString& path, QSize size, const QColor& colour, QImageIOHandler::Transformations orientation)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(path);
    // The orientation is stored as a tag in the file, not applied to the pixels, so only a reader
    // that honours the tag sees the picture turned.
    writer.setTransformation(orientation);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
}
