#pragma once

#include "platform/application.h"
#include "platform/messagebox.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImageIOHandler>
#include <QPointer>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class Connection;
class DataGrid;
class QAbstractItemView;
class QComboBox;
class TForm1;

// An empty home folder for one test function; the environment is put back afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString dataDir() const { return m_dir.path() + QStringLiteral("/zelt"); }
    QString fotoDir() const { return dataDir() + QStringLiteral("/foto"); }
    QString databaseFile() const { return dataDir() + QStringLiteral("/zelt_rovan.db"); }
    QString logFile() const { return dataDir() + QStringLiteral("/zelt.log"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[4];
    bool m_had[4];
};

// The lines of a text file, without their line feeds; none when it is missing.
QStringList readLines(const QString& path);
// The message part of each log line, after "yyyy-mm-dd hh:nn:ss | ".
QStringList logMessages(const QString& path);
// A file's bytes; none when it is missing or cannot be read.
QByteArray fileBytes(const QString& path);
// Writes a file whole, in place of what it held; stops the test program when it cannot, as writePicture does.
void writeFile(const QString& path, const QByteArray& bytes);
// Every entry of a folder by name, hidden ones, links and pipes included: any leftover shows; none when the
// folder is missing.
QStringList entries(const QString& folder);

// A connection of the test's own to a database file, beside the program's two.
class SideConnection
{
public:
    explicit SideConnection(const QString& file);
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    // Runs a statement with positional values; fails the test on an error.
    void exec(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Creates a complete database at the home's usual place, as a first start would.
void createRegister(const TempHome& home);

// Inserts an item with the given name and serial number; returns its id.
qint64 addItem(SideConnection& db, const QString& nazwa, const QString& numerIdent = QStringLiteral("-"));

// Five items, "Przedmiot 1" to "Przedmiot 5" with the serial numbers SN1 to SN5, each with a description and
// a make that carry its id: the rows the tests of the dataset layer read.
void addNumberedItems(SideConnection& db);

// A connection of the program's own kind to the home's register, not yet connected.
std::unique_ptr<Connection> registerConnection(const TempHome& home);

// The main window after its start-up sequence, with message boxes recorded instead of shown.
std::unique_ptr<TForm1> startMainWindow();

// Records message boxes for as long as it lives.
class RecordedBoxes
{
public:
    RecordedBoxes() { MessageBox::startRecording(); }
    ~RecordedBoxes() { MessageBox::stopRecording(); }
    QList<MessageBox::Shown> take() { return MessageBox::takeShown(); }
};

// Writes a picture file of the given size and colour, in the format its extension names; an orientation
// tag turns it when it is read (JPEG only).
void writePicture(const QString& path, QSize size, const QColor& colour,
                  QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone);

// Types text into a widget key by key, as a keyboard would: any letter, a line feed as Return.
void typeText(QWidget* widget, const QString& text);
// Replaces a field's whole text by typing: select all, delete, then the text. A combo box gets it in
// its edit field.
void retype(QWidget* field, const QString& text);

// The texts of a combo box's entries, in their order.
QStringList comboItems(const QComboBox* box);
// Picks the entry of that text in a combo box as its drop-down does: a new index, then the activation.
void pickComboEntry(QComboBox* box, const QString& text);

// Opens the quick-filter drop-down of a grid's column and clicks the entry of that text, as a person would.
void chooseQuickFilter(DataGrid* grid, int column, const QString& entry);

// The colour each row's cell in the column is painted in, beside its text, as the user sees it; invalid for
// a row out of sight.
QList<QColor> cellColours(QAbstractItemView* view, int column);
// Whether two colours look the same: the style may shade a colour by a step or two.
bool sameColour(const QColor& a, const QColor& b);
// The rows whose cell in the column is painted in the view's highlight colour.
QList<int> highlightedRows(QAbstractItemView* view, int column);

// Every seam of the platform layer in its test mode for one test function: message boxes and the
// picture-file dialog are recorded and answered from presets, never shown to a person; addresses and
// documents are recorded, never opened.
void startSeams();
// The shared cleanup: closes modal widgets that a failed test left open, resets every seam, and fails
// the test when a message box, a file dialog or an opening was recorded but never checked, or a file
// dialog was asked for with no file preset.
void finishSeams();

// One test function's register and main window: a fresh home holding a new register, a connection of the
// test's own to it, and every seam in its test mode from before the window starts until after its checks,
// so that a message box or an opening no test looked at fails the test. start() in init(), finish() in
// cleanup(); the window is started by the test once its rows are in place.
class RegisterFixture
{
public:
    RegisterFixture();
    ~RegisterFixture();
    RegisterFixture(const RegisterFixture&) = delete;
    RegisterFixture& operator=(const RegisterFixture&) = delete;

    // The home, its register, the side connection and the seams.
    void start();
    // Starts the main window on the register, closing the one before; the start-up's own failures are the
    // caller's to check.
    TForm1* startWindow();
    // Closes the main window, to change the register beneath it before the next start.
    void closeWindow();
    // Shows the main window; whether it became the active one.
    [[nodiscard]] bool showWindow();
    // Checks the seams (the test fails on anything recorded and never checked), then closes the window,
    // the connection and the home.
    void finish();

    const TempHome& home() const { return *m_home; }
    SideConnection& db() { return *m_db; }
    TForm1* form() const { return m_form.get(); }

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<SideConnection> m_db;
    std::unique_ptr<TForm1> m_form;
};

// Runs steps on the modal widget that the next action opens, inside its event loop, as a person at the
// screen would (a click on a button, keys in a field). The steps must close it; when they do not, or
// when a check among them failed, it is closed and the test fails, so that nothing waits for a person.
class ModalSteps
{
public:
    using Steps = std::function<void(QWidget* modal)>;
    explicit ModalSteps(Steps steps, int timeoutMs = 5000);

    // Whether a modal widget opened and the steps ran on it.
    bool ran() const { return m_ran; }
    // Whether it still looks for a modal widget: neither has one opened nor has the time run out.
    bool waiting() const { return m_timer.isActive(); }

private:
    void poll();

    Steps m_steps;
    QTimer m_timer;
    QElapsedTimer m_waited;
    QPointer<QWidget> m_before;
    int m_timeoutMs;
    bool m_ran = false;
};

// Like QTEST_MAIN, but with the program's own application object, so that an exception no handler
// caught reaches the default error box as it does in the program.
#define ZELT_TEST_MAIN(TestObject)                                                                                     \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
