// The start-up sequence of the main window, on the home folders a user may have.

#include "support/testsupport.h"

#include "platform/database.h"
#include "platform/query.h"
#include "register/main.h"
#include "store/funkcje.h"
#include "store/paths.h"
#include "ui_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// How a register is broken before the start: a file with the given bytes written in its place, or a complete
// register with its item table dropped, or one that another connection holds locked.
enum class BrokenBy { Content, ItemsDropped, LockHeld };
} // namespace

// Registering the enum with Qt's meta-type system is what lets QTest::addColumn<BrokenBy> and
// QFETCH carry it as a column of brokenDatabase_data.
Q_DECLARE_METATYPE(BrokenBy)

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStart();
    void secondStartCreatesNothing();
    void missingPlaceholderIsDrawnOnce();
    // Each slot ending in _data builds the table of rows for the slot of the same name, which
    // QTest then runs once per row, with QFETCH reading that row's columns.
    void firstStartInterrupted_data();
    void firstStartInterrupted();
    void plainFileNamedFoto();
    void emptyHomeUsesTemporaryFolder();
    void brokenDatabase_data();
    void brokenDatabase();
    void failingCreationStops_data();
    void failingCreationStops();
    void longTextsAreNotCut();
    void missingHomeFolder();

private:
    static void verifyReadOnly(TForm1& form, bool readOnly);
};

namespace {

// The 19 kinds of a new register in the order the combo box must list them. Every capitalised name
// comes before every lower-case one, as in a plain code-point comparison, and not in the id order
// that seedKinds in the store tests reads back, where Rower is id 1.
const QStringList seedOrder = {
    u"Hulajnoga"_s,
    u"Hulajnoga elektryczna"_s,
    u"Inne"_s,
    u"Komputer"_s,
    u"Laptop"_s,
    u"Motocykl"_s,
    u"Motorower"_s,
    u"Rower"_s,
    u"Rower elektryczny"_s,
    u"Samochód osobowy"_s,
    u"Tablet"_s,
    u"Telefon"_s,
    u"aaa"_s,
    u"aaaa"_s,
    u"bbb"_s,
    u"ccc"_s,
    u"ddd"_s,
    u"qqq"_s,
    u"sdadasd"_s,
};

} // namespace

// Checks one shared read-only state across both memos, the ten line edits Edit2 to Edit11 and the
// combo box's own line edit. The loop uses QVERIFY2 so that a mismatch names the edit by its
// objectName.
void TestStartup::verifyReadOnly(TForm1& form, bool readOnly)
{
    Ui::TForm1& ui = *form.ui;
    QCOMPARE(ui.Memo1->isReadOnly(), readOnly);
    QCOMPARE(ui.Memo2->isReadOnly(), readOnly);
    for (QLineEdit* edit :
         {ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit7, ui.Edit8, ui.Edit9, ui.Edit10, ui.Edit11})
        QVERIFY2(edit->isReadOnly() == readOnly, qPrintable(edit->objectName()));
    // ComboBox1 must be editable here, since QComboBox::lineEdit() returns null for a combo box
    // that is not.
    QCOMPARE(ui.ComboBox1->lineEdit()->isReadOnly(), readOnly);
}

// On a home with nothing in it, one start makes the data and photo folders, draws the placeholder,
// creates the register and opens on it without a single message box.
void TestStartup::firstStart()
{
    TempHome home;
    RecordedBoxes boxes;
    auto form = startMainWindow();

    QCOMPARE(DataDir, home.dataDir());
    QCOMPARE(FotoDir, home.fotoDir());
    QVERIFY(QFileInfo(home.fotoDir()).isDir());
    QVERIFY(QFileInfo(home.fotoDir() + u"/nofo.png"_s).isFile());
    QVERIFY(QFileInfo(home.databaseFile()).isFile());
    // Exactly two log lines, placeholder first and register second, the placeholder's with its
    // trailing blank; any extra or reordered line fails the comparison.
    QCOMPARE(logMessages(home.logFile()), (QStringList{u"Wygenerowano ["_s + home.fotoDir() + u"/nofo.png] "_s,
                                                       u"Baza danych ["_s + home.databaseFile() + u"] utworzona."_s}));
    QVERIFY(boxes.take().isEmpty());
    QVERIFY(!form->startupFailed());

    // The item query is open even though the new register holds no items, so the grid shows zero
    // rows.
    QVERIFY(form->ZQuery1->isOpen());
    QCOMPARE(form->ZQuery1->sql(), u"SELECT * FROM tvr_data"_s);
    QCOMPARE(form->ui->RxDBGrid1->model()->rowCount(), 0);

    QCOMPARE(comboItems(form->ui->ComboBox1), seedOrder);
    // With no kind chosen the index is -1, and the edit text shows the prompt instead of the first
    // seed kind.
    QCOMPARE(form->ui->ComboBox1->currentIndex(), -1);
    QCOMPARE(form->ui->ComboBox1->currentText(), u"Wybierz rodzaj"_s);

    // After a start that reached its end, both buttons are off and every field is read-only;
    // brokenDatabase expects writable fields when the start stops early.
    QVERIFY(!form->ui->Button2->isEnabled());
    QVERIFY(!form->ui->Button3->isEnabled());
    verifyReadOnly(*form, true);
    QCOMPARE(form->ui->Image1->cursor().shape(), Qt::PointingHandCursor);

    // Only ZConnection1 is left connected; ZConnectionUpdate is set to the same sqlite file but
    // stays unconnected after the start.
    QVERIFY(form->ZConnection1->isConnected());
    QVERIFY(!form->ZConnectionUpdate->isConnected());
    for (Connection* connection : {form->ZConnection1.get(), form->ZConnectionUpdate.get()}) {
        QCOMPARE(connection->protocol(), u"sqlite"_s);
        QCOMPARE(connection->database(), home.databaseFile());
    }
    // The two property lists differ only in Undefined_Varchar_AsString_Length, which ZConnection1
    // alone carries; longTextsAreNotCut checks that texts longer than 255 characters still come
    // back whole.
    QCOMPARE(form->ZConnection1->properties(),
             (QStringList{u"RawStringEncoding=DB_CP"_s, u"Undefined_Varchar_AsString_Length=255"_s}));
    QCOMPARE(form->ZConnectionUpdate->properties(), QStringList{u"RawStringEncoding=DB_CP"_s});

    // The window as the user meets it: its caption, a size of its own, the logo.
    QCOMPARE(form->windowTitle(), u"Kwarvel – ZELT"_s);
    // Equal minimum and maximum sizes make the window fixed-size.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    form->show();
    // Geometry is measured only after the window has been shown and exposed, once its layout has
    // given the widgets their final sizes.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->centralWidget()->width(), 1332);
    QCOMPARE(form->ui->Image1->image().size(), QSize(1980, 611));
    QVERIFY(form->ui->Image1->image().hasAlphaChannel());
    QCOMPARE(form->ui->StatusBar1->height(), 18);
    // QRect::bottom() is top plus height minus one, so adding one turns the span into a height.
    // From the central widget's top to the status bar's last row is 628 pixels, 18 of them the
    // status bar's.
    QCOMPARE(form->ui->StatusBar1->geometry().bottom() - form->centralWidget()->geometry().top() + 1, 628);
}

// The first start is destroyed at once by reset(), so its window is gone before the second start
// runs against what it left on disk.
void TestStartup::secondStartCreatesNothing()
{
    TempHome home;
    RecordedBoxes boxes;
    startMainWindow().reset();
    const QByteArray log = fileBytes(home.logFile());
    const QByteArray picture = fileBytes(home.fotoDir() + u"/nofo.png"_s);
    const QByteArray database = fileBytes(home.databaseFile());
    // The picture's modification time is kept as well as its bytes, because rewriting it with the
    // same bytes would pass the byte check alone.
    const QDateTime pictureTime = QFileInfo(home.fotoDir() + u"/nofo.png"_s).lastModified();

    auto form = startMainWindow();
    QVERIFY(!form->startupFailed());
    QCOMPARE(fileBytes(home.logFile()), log);
    QCOMPARE(fileBytes(home.fotoDir() + u"/nofo.png"_s), picture);
    QCOMPARE(QFileInfo(home.fotoDir() + u"/nofo.png"_s).lastModified(), pictureTime);
    QCOMPARE(fileBytes(home.databaseFile()), database);
    // 19 is the number of seed kinds, the length of seedOrder.
    QCOMPARE(form->ui->ComboBox1->count(), 19);
    QVERIFY(boxes.take().isEmpty());
}

// With the placeholder and the log removed and the register left in place, the next start redraws
// only the picture: the fresh log holds the picture's line and no created line for the register.
void TestStartup::missingPlaceholderIsDrawnOnce()
{
    TempHome home;
    RecordedBoxes boxes;
    startMainWindow().reset();
    QVERIFY(QFile::remove(home.fotoDir() + u"/nofo.png"_s));
    // The log is removed so that the check below sees the second start's lines alone.
    QFile::remove(home.logFile());

    auto form = startMainWindow();
    QVERIFY(QFileInfo(home.fotoDir() + u"/nofo.png"_s).isFile());
    QCOMPARE(logMessages(home.logFile()), QStringList{u"Wygenerowano ["_s + home.fotoDir() + u"/nofo.png] "_s});
}

namespace {

// A whole register made away from the home's data folder, and the journal of a transaction under way on it.
struct MadeAside
{
    // The bytes of a complete, freshly created register.
    QByteArray database;
    // The bytes of r.db-journal as they stood while an UPDATE was still uncommitted.
    QByteArray journal;
};

// Gives firstStartInterrupted real register and journal bytes without touching the home's data
// folder. It creates r.db in an aside folder and copies it, then opens a transaction whose UPDATE
// makes SQLite write a rollback journal. It copies that journal, rolls back, restores DataDir and
// deletes the folder.
MadeAside registerMadeAside(const TempHome& home)
{
    const QString folder = home.path() + u"/aside"_s;
    QDir().mkpath(folder);
    const QString saved = DataDir;
    // DataDir is global, so it is pointed at the aside folder for the creation and set back
    // afterwards; whatever CreateDatabase writes under it goes away with the folder.
    DataDir = folder;
    MadeAside made;
    {
        Connection connection(u"aside"_s);
        connection.setProtocol(u"sqlite"_s);
        if (!CreateDatabase(connection, folder + u"/r.db"_s))
            qFatal("could not create a register aside");
        made.database = fileBytes(folder + u"/r.db"_s);
        SideConnection db(folder + u"/r.db"_s);
        db.exec(u"BEGIN"_s);
        db.exec(u"UPDATE tvr_rodzaj SET opis = 'zmieniony'"_s);
        // The journal is read while the transaction is open, because SQLite removes it at ROLLBACK
        // in its default journal mode.
        made.journal = fileBytes(folder + u"/r.db-journal"_s);
        db.exec(u"ROLLBACK"_s);
    }
    DataDir = saved;
    QDir(folder).removeRecursively();
    // An empty copy would leave the hot-journal row testing a journal with nothing in it, so the
    // run stops here.
    if (made.journal.isEmpty())
        qFatal("no journal while a transaction was under way");
    return made;
}

} // namespace

void TestStartup::firstStartInterrupted_data()
{
    // Where the first start was killed, in the order of its writes; what the kill left is made below.
    QTest::addColumn<QString>("killedAt");
    QTest::addColumn<int>("createdLines"); // in the whole log after the next start

    QTest::newRow("before anything") << u"nothing"_s << 1;
    QTest::newRow("data folder made") << u"data folder"_s << 1;
    QTest::newRow("photo folder made") << u"photo folder"_s << 1;
    // Under QSaveFile's temporary name, where the file system cannot keep it unnamed until it is whole.
    QTest::newRow("placeholder half written") << u"partial placeholder"_s << 1;
    QTest::newRow("placeholder whole, before its log line") << u"placeholder"_s << 1;
    QTest::newRow("new database reserved, still empty") << u"empty database"_s << 1;
    QTest::newRow("new database half written, journal beside it") << u"hot journal"_s << 1;
    QTest::newRow("new database half written, no journal") << u"partial database"_s << 1;
    QTest::newRow("new database whole, before the move") << u"whole database"_s << 1;
    // Here the register already stands whole at its final name, so the next start finds it and
    // logs no created line; every earlier row expects exactly one.
    QTest::newRow("database in place, before its log line") << u"database in place"_s << 0;
}

// Rebuilds on disk what a first start killed at killedAt would have left, then runs one more
// start. That start must end with a sound register and placeholder, keep the old log lines and
// leave every stray file where it was.
void TestStartup::firstStartInterrupted()
{
    QFETCH(QString, killedAt);
    QFETCH(int, createdLines);

    TempHome home;
    const QString picture = home.fotoDir() + u"/nofo.png"_s;
    // A temporary name of the shape anotherStartIsQuicker checks for: the register's path, a dot,
    // a token and .tmp.
    const QString temporaryDatabase = home.databaseFile() + u".5f3a9c01d2e4b687.tmp"_s;
    const QStringList order = {u"nothing"_s,        u"data folder"_s,      u"photo folder"_s, u"partial placeholder"_s,
                               u"placeholder"_s,    u"empty database"_s,   u"hot journal"_s,  u"partial database"_s,
                               u"whole database"_s, u"database in place"_s};
    // indexOf gives -1 for a name missing from order, which the QVERIFY below turns into a failure
    // instead of a row that builds nothing.
    const qsizetype step = order.indexOf(killedAt);
    QVERIFY(step >= 0);
    const MadeAside aside = registerMadeAside(home);

    QStringList strayData, strayPhotos; // what the killed start left under names of its own
    // The steps accumulate: because positions are compared in order, a kill at any later step also
    // leaves every folder made before it.
    if (step >= order.indexOf(u"data folder"_s))
        QVERIFY(QDir().mkpath(home.dataDir()));
    if (step >= order.indexOf(u"photo folder"_s))
        QVERIFY(QDir().mkpath(home.fotoDir()));
    if (killedAt == u"partial placeholder") {
        // The length is passed explicitly because the literal holds NUL bytes, and the C-string
        // constructor would stop at the first of them.
        writeFile(picture + u".aB3dE9"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        // Stray names are expected to survive the next start, which must not delete files it did
        // not make itself.
        strayPhotos << u"nofo.png.aB3dE9"_s;
    }
    if (step >= order.indexOf(u"placeholder"_s)) {
        DataDir = home.dataDir();
        // The size 1024 by 682 is checked at the end for every row, so where the test made no
        // picture the next start must draw one of that same size.
        QVERIFY(GenerateNoPhotoImage(picture, 1024, 682));
    }
    if (killedAt == u"empty database") {
        writeFile(temporaryDatabase, QByteArray());
    } else if (killedAt == u"hot journal") {
        // Half a register with a journal beside it under the temporary name. Only the journal's
        // name is added here; the temporary file's own name is added below, along with the other
        // variants.
        writeFile(temporaryDatabase, aside.database.left(aside.database.size() / 2));
        writeFile(temporaryDatabase + u"-journal"_s, aside.journal);
        strayData << QFileInfo(temporaryDatabase).fileName() + u"-journal"_s;
    } else if (killedAt == u"partial database") {
        // Only the first 4096 bytes of a whole register, with no journal.
        writeFile(temporaryDatabase, aside.database.left(4096));
    } else if (killedAt == u"whole database") {
        writeFile(temporaryDatabase, aside.database);
    } else if (killedAt == u"database in place") {
        writeFile(home.databaseFile(), aside.database);
    }
    // Each variant that wrote the temporary file, the empty one included, expects it still there
    // after the next start.
    if (QFileInfo::exists(temporaryDatabase))
        strayData << QFileInfo(temporaryDatabase).fileName();
    // Taken before the start, so the check below can show the earlier lines kept, in order, at the
    // head of the log.
    const QStringList logBefore = logMessages(home.logFile());

    RecordedBoxes boxes;
    auto form = startMainWindow();
    QVERIFY2(!form->startupFailed(), qPrintable(form->startupFailure()));
    QVERIFY(boxes.take().isEmpty());
    QVERIFY(form->ZQuery1->isOpen());
    QCOMPARE(comboItems(form->ui->ComboBox1), seedOrder);
    form.reset();

    {
        // The scope closes this connection before the placeholder and the log are read.
        SideConnection db(home.databaseFile());
        // All 19 kinds and a passing integrity check show that the register in place is whole,
        // whichever leftovers stood beside it.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM tvr_rodzaj"_s).toInt(), 19);
        QCOMPARE(db.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    }
    const QImage placeholder(picture);
    QCOMPARE(placeholder.size(), QSize(1024, 682));

    const QStringList log = logMessages(home.logFile());
    QCOMPARE(log.mid(0, logBefore.size()), logBefore);
    // Counts the created line over the whole log, so a second created line, or a missing one,
    // fails the row.
    QCOMPARE(log.count(u"Baza danych ["_s + home.databaseFile() + u"] utworzona."_s), createdLines);

    // The next start leaves nothing half-made of its own, and takes nothing that is not its own.
    QStringList data = strayData;
    // foto is listed because the photo folder sits inside the data folder; the list is sorted to
    // match entries().
    data << u"foto"_s << u"zelt.log"_s << u"zelt_rovan.db"_s;
    data.sort();
    QCOMPARE(entries(home.dataDir()), data);
    QStringList photos = strayPhotos;
    photos << u"nofo.png"_s;
    photos.sort();
    QCOMPARE(entries(home.fotoDir()), photos);
}

// A plain file stands where the photo folder belongs, so drawing the placeholder fails on both
// starts. The register is still made on the first start, and the rest of each start goes on.
void TestStartup::plainFileNamedFoto()
{
    TempHome home;
    RecordedBoxes boxes;
    QDir().mkpath(home.dataDir());
    writeFile(home.fotoDir(), {});

    const QString picture = home.fotoDir() + u"/nofo.png"_s;
    // The expected start of each failure line: the placeholder's path in brackets, then a reason
    // that names the same path.
    const QString failure = u"GenerateNoPhotoImage ERROR ["_s + picture + u"]: Unable to create file \""_s + picture;
    for (int start = 1; start <= 2; ++start) {
        auto form = startMainWindow();
        QVERIFY(!form->startupFailed());
        QVERIFY(form->ZQuery1->isOpen()); // the rest of the start-up went on
        QCOMPARE(form->ui->ComboBox1->count(), 19);
        const QStringList messages = logMessages(home.logFile());
        QStringList failures;
        for (const QString& message : messages) {
            if (message.startsWith(u"GenerateNoPhotoImage"_s)) {
                QVERIFY2(message.startsWith(failure), qPrintable(message));
                failures.append(message);
            }
        }
        // Each start logs two placeholder failures, so the counts are 2 and then 4. The message
        // totals, 3 and then 5, add the single created line from the first start.
        QCOMPARE(failures.size(), 2 * start);
        QCOMPARE(messages.size(), 2 * start + 1); // and the database's line, once
    }
    // The plain file is still a file after both starts; nothing turned it into a folder.
    QVERIFY(QFileInfo(home.fotoDir()).isFile());
    QVERIFY(boxes.take().isEmpty());
}

// With HOME set but empty, the data folder falls back to TEMP plus /zelt, and the register, the
// placeholder and the log are all made there.
void TestStartup::emptyHomeUsesTemporaryFolder()
{
    TempHome home;
    RecordedBoxes boxes;
    const QString temp = home.path() + u"/temp"_s;
    QDir().mkpath(temp);
    qputenv("HOME", "");
    qputenv("TEMP", temp.toUtf8());

    auto form = startMainWindow();
    QCOMPARE(DataDir, temp + u"/zelt"_s);
    QVERIFY(QFileInfo(temp + u"/zelt/zelt_rovan.db"_s).isFile());
    QVERIFY(QFileInfo(temp + u"/zelt/foto/nofo.png"_s).isFile());
    // Two lines: the placeholder's and the register's.
    QCOMPARE(logMessages(temp + u"/zelt/zelt.log"_s).size(), 2);
}

// kinds is the combo box's expected count: 19 only in the kinds only row, where tvr_rodzaj
// survives, and 0 wherever the register cannot be read at all.
void TestStartup::brokenDatabase_data()
{
    QTest::addColumn<BrokenBy>("brokenBy");
    QTest::addColumn<QByteArray>("content"); // of the database file, when it is written
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kinds");

    QTest::newRow("not a database") << BrokenBy::Content
                                    << QByteArray("To nie jest baza danych, tylko zwykły tekst.\n").repeated(40)
                                    << u"file is not a database"_s << 0;
    // SQLite opens an empty file as an empty database, so the failure shows up only at the first
    // table read, tvr_rodzaj.
    QTest::newRow("empty file") << BrokenBy::Content << QByteArray() << u"no such table: tvr_rodzaj"_s << 0;
    // With tvr_data dropped the kinds still load, so the combo box holds all 19 while the items
    // fail.
    QTest::newRow("kinds only") << BrokenBy::ItemsDropped << QByteArray() << u"no such table: tvr_data"_s << 19;
    // The lock is an exclusive transaction that the side connection below holds open.
    QTest::newRow("locked by another program") << BrokenBy::LockHeld << QByteArray() << u"database is locked"_s << 0;
}

void TestStartup::brokenDatabase()
{
    QFETCH(BrokenBy, brokenBy);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(int, kinds);

    TempHome home;
    // The side connection lives until the test ends, so the dropped table or the held lock stays
    // in force for the whole start.
    std::unique_ptr<SideConnection> holder;
    if (brokenBy == BrokenBy::Content) {
        QDir().mkpath(home.dataDir());
        writeFile(home.databaseFile(), content);
    } else {
        createRegister(home);
        holder = std::make_unique<SideConnection>(home.databaseFile());
        if (brokenBy == BrokenBy::ItemsDropped)
            holder->exec(u"DROP TABLE tvr_data"_s);
        else
            holder->exec(u"BEGIN EXCLUSIVE"_s);
    }
    // The start must not write to a broken register; these bytes are compared again at the end.
    const QByteArray before = fileBytes(home.databaseFile());

    RecordedBoxes boxes;
    auto form = startMainWindow();
    const QList<MessageBox::Shown> shown = boxes.take();
    // Exactly one critical box, offering only OK, whose text must contain the row's SQLite error.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, MessageBox::Critical);
    QVERIFY2(shown.first().text.contains(error), qPrintable(shown.first().text));
    QCOMPARE(shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The window opens in the state reached: no items, writable fields, no save or discard.
    QVERIFY(!form->startupFailed());
    QVERIFY(!form->ZQuery1->isOpen());
    QCOMPARE(form->ui->RxDBGrid1->model()->rowCount(), 0);
    QCOMPARE(form->ui->ComboBox1->count(), kinds);
    QVERIFY(!form->ui->Button2->isEnabled());
    QVERIFY(!form->ui->Button3->isEnabled());
    // Unlike after a complete start, the fields are left writable here.
    verifyReadOnly(*form, false);
    QCOMPARE(fileBytes(home.databaseFile()), before);
}

void TestStartup::failingCreationStops_data()
{
    QTest::addColumn<bool>("folderAtTarget"); // else the new file's journal cannot be made
    QTest::newRow("a folder where the file should be") << true;
    QTest::newRow("the journal cannot be made") << false;
}

// When creating the register fails, the start logs it and sets startupFailed, shows no box and
// leaves no half-made file behind. In the journal case a later start must then succeed.
void TestStartup::failingCreationStops()
{
    QFETCH(bool, folderAtTarget);

    TempHome home;
    RecordedBoxes boxes;
    QString journalBlocker;
    if (folderAtTarget) {
        QDir().mkpath(home.databaseFile());
    } else {
        // At the Reserved step the observer makes a folder under the journal's name beside the
        // reserved temporary file, so SQLite cannot make its journal there; the isEmpty test makes
        // it act only once.
        setCreationObserver([&](CreationStep step, const QString& file) {
            if (step == CreationStep::Reserved && journalBlocker.isEmpty()) {
                journalBlocker = file + u"-journal"_s;
                QVERIFY(QDir().mkdir(journalBlocker));
            }
        });
    }

    auto form = startMainWindow();
    // Cleared right after the start, so the retry below runs unobstructed.
    setCreationObserver({});
    QVERIFY(form->startupFailed());
    const QString prefix = u"Błąd tworzenia bazy ["_s + home.databaseFile() + u"]: "_s;
    QVERIFY2(form->startupFailure().startsWith(prefix), qPrintable(form->startupFailure()));
    // The placeholder was drawn before the failure, and the failure text itself is the last log
    // line; no created line appears.
    QCOMPARE(logMessages(home.logFile()),
             (QStringList{u"Wygenerowano ["_s + home.fotoDir() + u"/nofo.png] "_s, form->startupFailure()}));
    QVERIFY(boxes.take().isEmpty());
    QVERIFY(!form->ZQuery1->isOpen());
    QCOMPARE(form->ui->ComboBox1->count(), 0);
    // In the first row, the folder made at the register's path still stands; in the second,
    // nothing stands there.
    QCOMPARE(QFileInfo::exists(home.databaseFile()), folderAtTarget);
    // Only what was there, the log and the photo folder: no half-made file under any name.
    QStringList names = QDir(home.dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Where no blocker was made the name is empty and nothing is removed.
    names.removeOne(QFileInfo(journalBlocker).fileName());
    QCOMPARE(names, folderAtTarget ? (QStringList{u"foto"_s, u"zelt.log"_s, u"zelt_rovan.db"_s})
                                   : (QStringList{u"foto"_s, u"zelt.log"_s}));
    // Neither connection reaches a register, rather than an empty database of the driver's own.
    for (Connection* connection : {form->ZConnection1.get(), form->ZConnectionUpdate.get()})
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection->connect());
    form.reset();

    if (!folderAtTarget) {
        // Nothing half-made stands in the way of the next start.
        QVERIFY(QDir().rmdir(journalBlocker));
        form = startMainWindow();
        QVERIFY(!form->startupFailed());
        QCOMPARE(form->ui->ComboBox1->count(), 19);
        QVERIFY(boxes.take().isEmpty());
    }
}

// The name, six characters plus 600 of ą, is 606 characters and 1206 bytes in UTF-8. That is
// longer than the 255 set in ZConnection1's properties, yet it must come back whole through the
// query, the field and the grid.
void TestStartup::longTextsAreNotCut()
{
    TempHome home;
    createRegister(home);
    const QString name = u"Rower "_s + QString(600, u'ą');
    const QString description = QString(5000, u'x') + u"\nkoniec"_s;
    {
        SideConnection db(home.databaseFile());
        db.exec(u"INSERT INTO tvr_data (nazwa, opis, numer_ident) VALUES (?, ?, ?)"_s, {name, description, u"SN"_s});
    }
    RecordedBoxes boxes;
    auto form = startMainWindow();
    QCOMPARE(form->ZQuery1->rowCount(), 1);
    QCOMPARE(form->ZQuery1->fieldAsString(u"nazwa"_s), name);
    QCOMPARE(form->ZQuery1->fieldAsString(u"opis"_s), description);
    // Column 1 of the grid shows nazwa.
    QCOMPARE(form->ui->RxDBGrid1->model()->index(0, 1).data().toString(), name);

    // The fields take texts of any length, as the columns do.
    const QString serial = QString(40000, u'7');
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // Only the form's own Edit fields are set; other line edits, such as the combo box's, are
        // skipped.
        if (!edit->objectName().startsWith(u"Edit"_s))
            continue;
        edit->setText(serial);
        QVERIFY2(edit->text() == serial, qPrintable(edit->objectName()));
    }
}

void TestStartup::missingHomeFolder()
{
    // The data folder cannot be made: the placeholder's log line is the first thing that fails, and the
    // window still opens, without a register behind it.
    TempHome home;
    // HOME names a folder that does not exist. The start must not make it, and the log path the
    // box reports lies under home/nie-ma/zelt.
    qputenv("HOME", (home.path() + u"/nie-ma"_s).toUtf8());
    RecordedBoxes boxes;
    auto form = startMainWindow();
    const QList<MessageBox::Shown> shown = boxes.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, MessageBox::Critical);
    QVERIFY2(shown.first().text.contains(home.path() + u"/nie-ma/zelt/zelt.log"_s), qPrintable(shown.first().text));
    QVERIFY(!form->startupFailed());
    QVERIFY(!form->ZQuery1->isOpen());
    // No part of the missing home was created.
    QVERIFY(!QFileInfo::exists(home.path() + u"/nie-ma"_s));
}

ZELT_TEST_MAIN(TestStartup)
#include "test_startup.moc"
