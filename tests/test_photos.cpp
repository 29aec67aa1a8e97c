// The photo slots: the fill, the pop-up menu, adding, replacing and deleting photos.

#include "support/testsupport.h"

#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/imagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"
#include "register/imageshow.h"
#include "register/main.h"
#include "ui_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// One row to insert into tvr_images for a fill case. Both fields can stand for NULL, so the fill
// can be fed rows a form would never write itself.
struct PhotoRow
{
    QString filename; // a null string stands for NULL
    // A QVariant rather than an int, so that a default QVariant() reaches the database as a NULL
    // image_order next to the out-of-range numbers 0, 13 and -1 in fill_data.
    QVariant slot;
};

// The standard CRC-32 that PNG chunks carry: reflected polynomial 0xEDB88320, register started at
// all ones and complemented at the end. It is computed bit by bit, so no table is needed.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // For each of the eight bits, 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise. The polynomial is therefore XORed in only on a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // The final complement is part of the CRC-32 definition; without it, no PNG reader would
    // accept the chunk's checksum.
    return ~crc;
}

// Builds one PNG chunk: a four-byte big-endian length, the four-byte type, the data, then the CRC.
// For example, chunk("IEND", {}) gives 12 bytes: a zero length, "IEND" and the CRC of "IEND"
// alone.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    // Writes a 32-bit value most significant byte first, taking shifts 24, 16, 8 and 0 in turn, as
    // PNG stores all its integers.
    const auto append32 = [&out](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    };
    // The length counts the data only, never the type or the CRC.
    append32(quint32(data.size()));
    out += type + data;
    // The CRC covers type and data together but not the length field, as PNG requires.
    append32(crc32(type + data));
    return out;
}

// A well-formed PNG whose header declares 30000 by 30000 pixels: far beyond what may be decoded.
QByteArray hugePng()
{
    // Only the first 13 bytes go into the IHDR chunk, which is the fixed size of IHDR data in PNG.
    const QByteArray header = QByteArray::fromHex("0000753000007530080200000000");
    // The signature comes first and an empty IEND closes the stream. Every chunk goes through
    // chunk(), so lengths and checksums agree, and the declared size is what the program has to
    // refuse.
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header.left(13))
           + chunk("IDAT", QByteArray::fromHex("789c63600000000200015e")) + chunk("IEND", {});
}

// What stands at a path, without following a link: its device and inode, or nothing.
QPair<quint64, quint64> identity(const QString& path)
{
    // Zero-initialised, so nothing stale is read if the call fails.
    struct stat status
    {
    };
    // lstat rather than stat, so a symbolic link is identified as itself and not by its target. A
    // dangling link still has an identity. A path with nothing at it gives {0, 0}.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    // The device and inode pair names one filesystem entry. Comparing it before and after an
    // action shows whether the entry at a path was replaced by another one, even when the bytes
    // match.
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// Lowers the file-size limit of the whole test process for as long as it lives.
class FileSizeLimit
{
public:
    // Keeps the hard limit and lowers only the soft one. m_set ends true only when both reading
    // and setting the limit succeeded.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Records whether the old limits were read. If they were not, m_saved stays all zeros.
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        // The && skips setrlimit when getrlimit failed, so the limit is never lowered without the
        // old value to go back to.
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Restores only when the lowering took effect. If getrlimit had failed, restoring the zeroed
    // m_saved would set the limit to 0 bytes. If setrlimit had failed, nothing changed.
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
    }
    // Copies are barred so that exactly one object restores the saved limits.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Tests check this before trusting that the limit is really in force.
    bool isSet() const { return m_set; }

private:
    // The limits as they stood before; the destructor puts them back.
    rlimit m_saved{};
    bool m_set = false;
};

// Whether a slot's hint is the mark of an empty slot. The comparison ignores letter case, matching
// popupEnabling, where "NOFO.png" also counts as empty. A null hint is not the mark.
bool isEmptyHint(const QString& hint)
{
    return hint.compare(u"nofo.png"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

using SlotTexts = QMap<int, QString>;

// Needed so QList<PhotoRow> can serve as a QTest data column in fill_data.
Q_DECLARE_METATYPE(PhotoRow)

class TestPhotos : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before every test function and before every data row. Each case therefore
    // starts with a fresh fixture, items 1 and 2, three pictures in item 1's folder and two
    // outside it.
    void init();
    // Files::reset clears the failures that oldFileCannotBeDeleted and failedMove arm, so they
    // cannot reach the next case.
    void cleanup();

    void fill_data();
    void fill();
    void emptyListKeepsThePhotos();
    void popupEnabling_data();
    void popupEnabling();
    void popupSlotIsTheMenusThumbnail();
    void addPhoto();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void replacePhoto_data();
    void replacePhoto();
    void deletePhoto_data();
    void deletePhoto();
    void pickedFileIsTheDestination_data();
    void pickedFileIsTheDestination();
    void nameAnotherSlotUses_data();
    void nameAnotherSlotUses();
    void notAPicture_data();
    void notAPicture();
    void failedWriteKeepsEverything_data();
    void failedWriteKeepsEverything();
    void failedCopy_data();
    void failedCopy();
    void oldFileCannotBeDeleted();
    void otherCopyChangedIt_data();
    void otherCopyChangedIt();
    void refusedItemShownAsStored_data();
    void refusedItemShownAsStored();
    void failedFillWritesNothing_data();
    void failedFillWritesNothing();
    void takenName_data();
    void takenName();
    void samePictureTwice_data();
    void samePictureTwice();
    void failedMove_data();
    void failedMove();
    void failedRow_data();
    void failedRow();
    void itemDeletedMeanwhile_data();
    void itemDeletedMeanwhile();
    void fileSizeLimit();
    void emptyListWritesNothing_data();
    void emptyListWritesNothing();
    void chkFilename_data();
    void chkFilename();

private:
    // Slot n is the widget named "Image" followed by n + 1. Slots 1 to 12 are therefore Image2 to
    // Image13.
    ImageBox* slotBox(int slot) const
    {
        return m_fixture.form()->findChild<ImageBox*>(u"Image"_s + QString::number(slot + 1));
    }
    // Photos live in one folder per item id under fotoDir; this is item 1's folder. failedCopy and
    // failedMove build item 2's folder the same way.
    QString folder() const { return m_fixture.home().fotoDir() + u"/1"_s; }
    // A path in item 1's photo folder.
    QString inFolder(const QString& name) const { return folder() + u'/' + name; }
    // What a slot shows: "placeholder", "blank", or the colour of the picture's first pixel.
    QString shown(int slot) const;
    // The hints of slots 1 to 12, in slot order. Comparing whole lists shows that no other slot
    // changed.
    QStringList hints() const;
    // Photo rows of one item as "filename@image_order", with item 1 by default.
    QStringList rows(qint64 item = 1);
    QStringList folderFiles() const;
    // Inserts a photo row straight through the fixture's connection, without the form.
    void addRow(const QString& filename, const QVariant& slot, qint64 item = 1);
    // Makes the form fill the slots again from the database for item 1.
    void refill();
    void openMenuOn(int slot);
    // Triggers a menu entry, failing the test if the entry is disabled.
    void choose(QAction* entry);
    // Dodaj (or Zmień when replacing) on the slot, with the file answered in the file dialog, which shows once.
    void pick(int slot, bool replacing, const QString& file);
    // A path in the temporary folder that stands for pictures outside the register.
    QString outside(const QString& name) const { return m_picturesDir->path() + u'/' + name; }

    // The register's form, database and home folders, started in init and finished in cleanup.
    RegisterFixture m_fixture;
    // Made anew in init for each case, so what the previous case picked is gone.
    std::unique_ptr<QTemporaryDir> m_picturesDir;
};

void TestPhotos::init()
{
    m_fixture.start();
    m_picturesDir = std::make_unique<QTemporaryDir>();
    addItem(m_fixture.db(), u"Rower"_s, u"R-1"_s);   // 1
    addItem(m_fixture.db(), u"Telefon"_s, u"T-2"_s); // 2
    QVERIFY(QDir().mkpath(folder()));
    writePicture(inFolder(u"red.png"_s), {40, 30}, Qt::red);
    writePicture(inFolder(u"green.png"_s), {30, 40}, Qt::green);
    writePicture(inFolder(u"blue.png"_s), {20, 20}, Qt::blue);
    writePicture(outside(u"yellow.png"_s), {50, 20}, Qt::yellow);
    writePicture(outside(u"red.png"_s), {40, 30}, Qt::magenta); // same name as a stored photo, other content
    pictureCache().clear();
    QVERIFY(!m_fixture.startWindow()->startupFailed());
}

void TestPhotos::cleanup()
{
    Files::reset();
    m_fixture.finish();
}

// The checks run in a fixed order. A null image means "blank". Next comes the placeholder,
// compared with the cached placeholder fitted to this box's decode size, so a scaled placeholder
// still matches. Anything else is named by its first pixel, e.g. "#ff0000" for red.png.
QString TestPhotos::shown(int slot) const
{
    const QImage& image = slotBox(slot)->image();
    if (image.isNull())
        return u"blank"_s;
    if (image == pictureCache().fitted(m_fixture.home().fotoDir() + u"/nofo.png"_s, slotBox(slot)->decodeSize()))
        return u"placeholder"_s;
    return image.pixelColor(0, 0).name();
}

// Slots start at 1, not 0, matching slotBox's naming.
QStringList TestPhotos::hints() const
{
    QStringList hints;
    for (int slot = 1; slot <= 12; ++slot)
        hints.append(slotBox(slot)->hint());
    return hints;
}

// Runs on the fixture's own connection, so it sees what is stored, not what the form shows. A NULL
// filename reads back as an empty string.
QStringList TestPhotos::rows(qint64 item)
{
    QStringList rows;
    QSqlQuery query(m_fixture.db().db());
    // ORDER BY id lists rows in insertion order. That order lets replacePhoto see rows updated in
    // place, and otherCopyChangedIt see "green.png@3" before a later "yellow.png@2".
    query.prepare(u"SELECT filename, image_order FROM tvr_images WHERE data_id = ? ORDER BY id"_s);
    query.addBindValue(item);
    query.exec();
    while (query.next())
        rows.append(query.value(0).toString() + u'@' + query.value(1).toString());
    return rows;
}

// Hidden files are listed too, and sorted by name, so a leftover copy starting with a dot would
// show up in the comparisons.
QStringList TestPhotos::folderFiles() const
{
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A null QString is written as NULL and an empty one as an empty string. The "no file name" row in
// fill_data needs both.
void TestPhotos::addRow(const QString& filename, const QVariant& slot, qint64 item)
{
    m_fixture.db().exec(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (?, ?, ?)"_s,
                        {item, filename.isNull() ? QVariant() : QVariant(filename), slot});
}

// Moving the list's current row to item 2 and back to item 1 makes the form fill the slots afresh
// for item 1. This needs the two items that init adds.
void TestPhotos::refill()
{
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    m_fixture.form()->ZQuery1->setCurrentRow(0);
}

// Emits the context-menu signal as a right click would. It checks that the menu opened, then hides
// it so the test goes on without the menu's event loop. The entries keep the enabled state set
// when it opened.
void TestPhotos::openMenuOn(int slot)
{
    emit slotBox(slot)->customContextMenuRequested(QPoint(10, 10));
    QVERIFY(m_fixture.form()->PopupMenu1->isVisible());
    m_fixture.form()->PopupMenu1->hide();
}

// Refuses a disabled entry, so a test can never do what the menu would not let a user do.
void TestPhotos::choose(QAction* entry)
{
    QVERIFY(entry->isEnabled());
    entry->trigger();
}

// The answer is queued before the entry is triggered, because the action opens the dialog at once.
// A null file name answers the dialog as cancelled. takeShown both counts and clears the dialogs
// shown.
void TestPhotos::pick(int slot, bool replacing, const QString& file)
{
    openMenuOn(slot);
    FileDialog::setNextFileName(file);
    choose(replacing ? m_fixture.form()->ui->MenuItem7 : m_fixture.form()->ui->MenuItem6);
    QCOMPARE(FileDialog::takeShown().size(), 1);
}

// Keys are slot numbers. fill looks up each of slots 1 to 12 with a default, so only slots that
// differ from an empty one need listing. error names a file expected in the one error box.
void TestPhotos::fill_data()
{
    QTest::addColumn<QList<PhotoRow>>("photoRows");
    QTest::addColumn<SlotTexts>("hintsBySlot"); // the others bear the mark
    QTest::addColumn<SlotTexts>("shownBySlot"); // the others show the placeholder
    QTest::addColumn<QString>("error");

    // Colour names in the form shown() returns, e.g. "#ff0000".
    const QString red = QColor(Qt::red).name();
    const QString green = QColor(Qt::green).name();
    const QString blue = QColor(Qt::blue).name();
    // No rows: every slot bears the mark and shows the placeholder.
    QTest::newRow("no rows") << QList<PhotoRow>{} << SlotTexts{} << SlotTexts{} << QString();
    // Each row lands in the slot its image_order names.
    QTest::newRow("photos in their slots")
        << QList<PhotoRow>{{u"red.png"_s, 1}, {u"green.png"_s, 6}, {u"blue.png"_s, 12}}
        << SlotTexts{{1, u"red.png"_s}, {6, u"green.png"_s}, {12, u"blue.png"_s}}
        << SlotTexts{{1, red}, {6, green}, {12, blue}} << QString();
    // A row whose file is missing leaves its slot looking empty: the mark, the placeholder and no
    // message.
    QTest::newRow("a missing file") << QList<PhotoRow>{{u"gone.png"_s, 3}} << SlotTexts{} << SlotTexts{} << QString();
    // Rows are read in id order and a later row in the same slot overwrites the earlier one.
    QTest::newRow("two rows in one slot: the later wins")
        << QList<PhotoRow>{{u"red.png"_s, 2}, {u"green.png"_s, 2}} << SlotTexts{{2, u"green.png"_s}}
        << SlotTexts{{2, green}} << QString();
    // A later row counts only if its file loads. Otherwise the earlier row's photo stays.
    QTest::newRow("the later row's file missing") << QList<PhotoRow>{{u"red.png"_s, 2}, {u"gone.png"_s, 2}}
                                                  << SlotTexts{{2, u"red.png"_s}} << SlotTexts{{2, red}} << QString();
    // Slots outside 1 to 12, and a NULL slot, are skipped without a message.
    QTest::newRow("slots 0, 13, negative and NULL")
        << QList<PhotoRow>{{u"red.png"_s, 0}, {u"red.png"_s, 13}, {u"red.png"_s, -1}, {u"red.png"_s, QVariant()}}
        << SlotTexts{} << SlotTexts{} << QString();
    // Both a NULL and an empty file name are skipped.
    QTest::newRow("no file name") << QList<PhotoRow>{{QString(), 4}, {u""_s, 5}} << SlotTexts{} << SlotTexts{}
                                  << QString();
    // A photo whose name is the mark in other letters is still shown as the photo (the blue
    // NoFo.PNG written in fill), not as the placeholder.
    QTest::newRow("a photo named NoFo.PNG")
        << QList<PhotoRow>{{u"NoFo.PNG"_s, 7}} << SlotTexts{{7, u"NoFo.PNG"_s}} << SlotTexts{{7, blue}} << QString();
    // A file that is there but will not decode keeps its name as the hint and leaves the box
    // blank. The slots after it still fill, and a single box names the broken file.
    QTest::newRow("an unreadable file between two good ones")
        << QList<PhotoRow>{{u"red.png"_s, 1}, {u"broken.png"_s, 2}, {u"green.png"_s, 3}}
        << SlotTexts{{1, u"red.png"_s}, {2, u"broken.png"_s}, {3, u"green.png"_s}} << SlotTexts{{1, red}, {3, green}}
        << u"broken.png"_s;
}

// Every case gets the same two extra files, so its rows can name them.
void TestPhotos::fill()
{
    QFETCH(QList<PhotoRow>, photoRows);
    QFETCH(SlotTexts, hintsBySlot);
    QFETCH(SlotTexts, shownBySlot);
    QFETCH(QString, error);

    writePicture(inFolder(u"NoFo.PNG"_s), {10, 10}, Qt::blue);
    writeFile(inFolder(u"broken.png"_s), "not a picture");
    for (const PhotoRow& row : photoRows)
        addRow(row.filename, row.slot);
    // Item 2 also has a row in slot 1; item 1's slot 1 must not take it.
    addRow(u"blue.png"_s, 1, 2); // another item's row changes nothing here

    refill();

    for (int slot = 1; slot <= 12; ++slot) {
        // An unlisted slot bears the mark "nofo.png".
        QCOMPARE(slotBox(slot)->hint(), hintsBySlot.value(slot, u"nofo.png"_s));
        QCOMPARE(shown(slot), shownBySlot.value(slot, u"placeholder"_s));
    }
    // Taking the boxes also clears them, so one case's messages never reach the next.
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    if (error.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        // One box for the fill, naming the file.
        QCOMPARE(boxes.size(), 1);
        for (const MessageBox::Shown& box : boxes) {
            QCOMPARE(box.icon, MessageBox::Critical);
            QVERIFY2(box.text.contains(inFolder(error)), qPrintable(box.text));
        }
    }
    // The working query is left closed with the statement it had.
    QVERIFY(!m_fixture.form()->ZQuery2->isOpen());
    QCOMPARE(m_fixture.form()->ZQuery2->sql(), u"SELECT id, nazwa FROM tvr_rodzaj ORDER BY nazwa"_s);
}

// Typing "zzz" into Edit1 leaves the list with no item. The slots then keep item 1's photo and
// marks instead of being reset; emptyListWritesNothing starts from this state.
void TestPhotos::emptyListKeepsThePhotos()
{
    addRow(u"red.png"_s, 1);
    refill();
    m_fixture.form()->ui->Edit1->setText(u"zzz"_s);
    QCOMPARE(shown(1), QColor(Qt::red).name());
    QCOMPARE(slotBox(1)->hint(), u"red.png"_s);
    QCOMPARE(slotBox(2)->hint(), u"nofo.png"_s);
}

// A slot counts as empty only when its hint is the mark in any letter case. Any other hint enables
// the entries that need a photo.
void TestPhotos::popupEnabling_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("filled");

    QTest::newRow("the mark") << u"nofo.png"_s << false;
    QTest::newRow("the mark in other letters") << u"NOFO.png"_s << false;
    QTest::newRow("a photo") << u"red.png"_s << true;
    // Before the first fill a box has a null hint, which is not the mark, so the slot counts as
    // filled.
    QTest::newRow("before the first fill") << QString() << true;
}

// Slot 4 is set by hand, so the menu's state follows from the hint alone, with no fill involved.
void TestPhotos::popupEnabling()
{
    QFETCH(QString, hint);
    QFETCH(bool, filled);

    slotBox(4)->setHint(hint);
    openMenuOn(4);
    // MenuItem9, MenuItem7 and MenuItem11 (Powiększ, Zmień, Usuń) need a photo. MenuItem6 (Dodaj)
    // is enabled exactly when they are not. MenuItem8 is enabled either way.
    QCOMPARE(m_fixture.form()->ui->MenuItem9->isEnabled(), filled);
    QCOMPARE(m_fixture.form()->ui->MenuItem7->isEnabled(), filled);
    QCOMPARE(m_fixture.form()->ui->MenuItem11->isEnabled(), filled);
    QCOMPARE(m_fixture.form()->ui->MenuItem6->isEnabled(), !filled);
    QVERIFY(m_fixture.form()->ui->MenuItem8->isEnabled());
    const QList<QAction*> entries = m_fixture.form()->PopupMenu1->actions();
    // Six entries, the fifth being a separator.
    QCOMPARE(entries.size(), 6);
    QVERIFY(entries[4]->isSeparator());
}

// Slots 5 and 6 both hold photos, so a viewer opened on the wrong slot would show up as image
// order 6.
void TestPhotos::popupSlotIsTheMenusThumbnail()
{
    addRow(u"red.png"_s, 5);
    addRow(u"green.png"_s, 6);
    refill();
    openMenuOn(5);
    // The mouse passing over another thumbnail changes nothing: the menu's own thumbnail counts.
    QTest::mouseMove(slotBox(6));
    // ModalSteps hands the modal widget that opens to the callback. The callback checks that it is
    // the viewer for item 1, slot 5, then closes it so the test can go on.
    ModalSteps viewer([&](QWidget* modal) {
        auto* form = qobject_cast<TImageShowForm*>(modal);
        QVERIFY(form);
        QCOMPARE(form->dataId(), qint64(1));
        QCOMPARE(form->imageOrder(), 5);
        form->close();
    });
    choose(m_fixture.form()->ui->MenuItem9);
    // Shows that the viewer really opened; without this, the checks inside the callback could have
    // been skipped unseen.
    QVERIFY(viewer.ran());
}

// Slot 3 holds a row whose file is gone; Dodaj is available there because the slot looks empty.
void TestPhotos::addPhoto()
{
    addRow(u"gone.png"_s, 3); // a row whose file is missing: the slot looks empty
    refill();
    pick(3, false, outside(u"yellow.png"_s));

    // The new photo takes the place of the row that showed nothing: one row for the one photo shown.
    QCOMPARE(rows(), QStringList{u"yellow.png@3"_s});
    // The picked file is copied into the item's folder under its own name; gone.png never appears,
    // as it was never there.
    QCOMPARE(folderFiles(), (QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s, u"yellow.png"_s}));
    QVERIFY(QFileInfo(outside(u"yellow.png"_s)).isFile()); // the picked file stays
    QCOMPARE(slotBox(3)->hint(), u"yellow.png"_s);
    QCOMPARE(shown(3), QColor(Qt::yellow).name());
    // A fresh fill reads the same name back from the database.
    refill();
    QCOMPARE(slotBox(3)->hint(), u"yellow.png"_s);
}

// Slot 2 is empty, so it offers Dodaj; slot 1 holds red.png, so it offers Zmień.
void TestPhotos::cancelChangesNothing_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("replacing");
    QTest::newRow("Dodaj") << 2 << false;
    QTest::newRow("Zmień") << 1 << true;
}

// Slot 1 holds red.png for both rows of the table.
void TestPhotos::cancelChangesNothing()
{
    QFETCH(int, slot);
    QFETCH(bool, replacing);

    addRow(u"red.png"_s, 1);
    refill();
    const QStringList before = hints();
    // A null file name is the dialog cancelled: hints, rows and files all stay as they were.
    pick(slot, replacing, QString());
    QCOMPARE(hints(), before);
    QCOMPARE(rows(), QStringList{u"red.png@1"_s});
    QCOMPARE(folderFiles(), (QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s}));
}

// Rows are written as "name@slot". picked is a file outside the register, stored is the name the
// photo gets in the folder, and colour is the first pixel shown in slot 1 afterwards.
void TestPhotos::replacePhoto_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("colour");

    // red.png loses its only row, so its file is deleted.
    QTest::newRow("old file deleted") << QStringList{u"red.png@1"_s} << u"yellow.png"_s << u"yellow.png"_s
                                      << QStringList{u"yellow.png@1"_s}
                                      << QStringList{u"blue.png"_s, u"green.png"_s, u"yellow.png"_s}
                                      << QColor(Qt::yellow).name();
    // Slot 4 still names red.png, so the file stays.
    QTest::newRow("old file another slot names stays")
        << QStringList{u"red.png@1"_s, u"red.png@4"_s} << u"yellow.png"_s << u"yellow.png"_s
        << QStringList{u"yellow.png@1"_s, u"red.png@4"_s}
        << QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s, u"yellow.png"_s} << QColor(Qt::yellow).name();
    // The old file stays under its name until the new row is written, so the new one takes a free name.
    QTest::newRow("same own name from another folder gets a free name, the old file goes")
        << QStringList{u"red.png@1"_s} << u"red.png"_s << u"red (2).png"_s << QStringList{u"red (2).png@1"_s}
        << QStringList{u"blue.png"_s, u"green.png"_s, u"red (2).png"_s} << QColor(Qt::magenta).name();
    // Zmień rewrites every row of the slot, including the one whose file was missing; the two rows
    // stay in their order.
    QTest::newRow("every row of the slot")
        << QStringList{u"gone.png@1"_s, u"red.png@1"_s} << u"yellow.png"_s << u"yellow.png"_s
        << QStringList{u"yellow.png@1"_s, u"yellow.png@1"_s}
        << QStringList{u"blue.png"_s, u"green.png"_s, u"yellow.png"_s} << QColor(Qt::yellow).name();
}

// Rows go in directly and a fill shows them; then Zmień on slot 1 picks a file from outside.
void TestPhotos::replacePhoto()
{
    QFETCH(QStringList, before);
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    QFETCH(QStringList, after);
    QFETCH(QStringList, files);
    QFETCH(QString, colour);

    // section splits "red.png@1" into the name and the slot.
    for (const QString& row : before)
        addRow(row.section(u'@', 0, 0), row.section(u'@', 1).toInt());
    refill();
    pick(1, true, outside(picked));

    // A replacement that goes through shows no message.
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(rows(), after);
    QCOMPARE(folderFiles(), files);
    QCOMPARE(slotBox(1)->hint(), stored);
    QCOMPARE(shown(1), colour);
    refill(); // what is stored shows the same
    QCOMPARE(shown(1), colour);
}

// Usuń takes every row of slot 1, including the dangling gone.png row. The file is deleted only
// when no other row still names it.
void TestPhotos::deletePhoto_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("file deleted") << QStringList{u"red.png@1"_s, u"gone.png@1"_s, u"green.png@2"_s}
                                  << QStringList{u"green.png@2"_s} << QStringList{u"blue.png"_s, u"green.png"_s};
    QTest::newRow("file another slot names stays")
        << QStringList{u"red.png@1"_s, u"red.png@9"_s} << QStringList{u"red.png@9"_s}
        << QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s};
}

// After Usuń the slot must behave as an empty one.
void TestPhotos::deletePhoto()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, files);

    for (const QString& row : before)
        addRow(row.section(u'@', 0, 0), row.section(u'@', 1).toInt());
    refill();
    openMenuOn(1);
    choose(m_fixture.form()->ui->MenuItem11);

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(rows(), after);
    QCOMPARE(folderFiles(), files);
    QCOMPARE(slotBox(1)->hint(), u"nofo.png"_s);
    QCOMPARE(shown(1), u"placeholder"_s);
    // The emptied slot offers Dodaj again and no longer offers Usuń.
    openMenuOn(1);
    QVERIFY(m_fixture.form()->ui->MenuItem6->isEnabled());
    QVERIFY(!m_fixture.form()->ui->MenuItem11->isEnabled());
}

// The picked file already lies in the item's own folder, so the row names it as it is and nothing
// is copied.
void TestPhotos::pickedFileIsTheDestination_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QStringList>("after");

    // Dodaj of red.png, which slot 1 already uses, gives slot 2 a second row naming the same file.
    QTest::newRow("Dodaj of another slot's own file") << 2 << false << QStringList{u"red.png@1"_s, u"red.png@2"_s};
    // Zmień to the slot's own file leaves the single row as it was.
    QTest::newRow("Zmień to the slot's own file") << 1 << true << QStringList{u"red.png@1"_s};
    // blue.png is in the folder with no row naming it, so it gets a row under its own name.
    QTest::newRow("Zmień to a file of the folder no row names") << 1 << true << QStringList{u"blue.png@1"_s};
}

// The expected rows are read back through rows(), which the form's write must match.
void TestPhotos::pickedFileIsTheDestination()
{
    QFETCH(int, slot);
    QFETCH(bool, replacing);
    QFETCH(QStringList, after);

    addRow(u"red.png"_s, 1);
    refill();
    // The picked name is taken from the first expected row: red.png, red.png and blue.png for the
    // three cases.
    const QString picked = after.first().section(u'@', 0, 0);
    // The bytes are recorded first; an empty read would mean the picture was never there.
    const QByteArray content = fileBytes(inFolder(picked));
    QVERIFY(!content.isEmpty());
    pick(slot, replacing, inFolder(picked));

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(rows(), after);
    QCOMPARE(fileBytes(inFolder(picked)), content); // whole, never copied onto itself
    // The names are joined into one string, so a single contains catches ".tmp" in any name.
    QVERIFY(!folderFiles().join(u' ').contains(u".tmp"_s));
}

// Slot 1 names red.png, and slot 2 gets a Dodaj. The stored name tells whether the picked file was
// shared, renamed or copied.
void TestPhotos::nameAnotherSlotUses_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<bool>("otherFileMissing");
    QTest::addColumn<QString>("stored");

    // The outside red.png is magenta, unlike the folder's red.png, so it must not overwrite it and
    // takes the first free numbered name.
    QTest::newRow("other content gets a free name") << u"red.png"_s << false << u"red (2).png"_s;
    // Even with slot 1's file gone from the folder, the name slot 1's row uses still counts as
    // taken.
    QTest::newRow("also when the other slot's file is missing") << u"red.png"_s << true << u"red (2).png"_s;
    // copy/red.png holds the same bytes as the stored red.png, so slot 2 shares the file under its
    // name.
    QTest::newRow("same content is shared") << u"copy/red.png"_s << false << u"red.png"_s;
    // A picture named like the mark is never stored under that name, in any letter case, so the
    // slot is never taken for empty; it gets "(2)".
    QTest::newRow("a file named as the mark") << u"NOFO.png"_s << false << u"NOFO (2).png"_s;
}

// The outside files are made here, and slot 1's row is added before the fill.
void TestPhotos::nameAnotherSlotUses()
{
    QFETCH(QString, picked);
    QFETCH(bool, otherFileMissing);
    QFETCH(QString, stored);

    QVERIFY(QDir().mkpath(outside(u"copy"_s)));
    // A byte-for-byte copy of the stored red.png, for the shared-content case.
    QVERIFY(QFile::copy(inFolder(u"red.png"_s), outside(u"copy/red.png"_s)));
    // Named as the mark in other letters, with content of its own.
    writePicture(outside(u"NOFO.png"_s), {10, 10}, Qt::cyan);
    addRow(u"red.png"_s, 1);
    if (otherFileMissing)
        QVERIFY(QFile::remove(inFolder(u"red.png"_s)));
    writePicture(inFolder(u"red (3).png"_s), {5, 5}, Qt::black); // taken by a file: "(2)" is the first free
    refill();
    // Slot 1's file as it stands before the pick, to show the pick never writes into it.
    const QByteArray firstBefore = fileBytes(inFolder(u"red.png"_s));

    pick(2, false, outside(picked));

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(rows(), (QStringList{u"red.png@1"_s, stored + u"@2"_s}));
    QCOMPARE(slotBox(2)->hint(), stored);
    QVERIFY(QFileInfo(inFolder(stored)).isFile());
    // The other slot's photo is the same as before.
    QCOMPARE(fileBytes(inFolder(u"red.png"_s)), firstBefore);
    openMenuOn(2);
    // Usuń is enabled, so the slot holding "NOFO (2).png" counts as filled.
    QVERIFY(m_fixture.form()->ui->MenuItem11->isEnabled()); // never counted as an empty slot
}

// What stands at the path picked in the file dialog.
enum class Picked { File, Pipe, Device, Folder };

// content is used only by the plain-file cases. The others make their entry at the path, or use
// another path.
void TestPhotos::notAPicture_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<QByteArray>("content"); // of a file

    // A text file named .jpg; the name alone does not make it a picture.
    QTest::newRow("a text file named .jpg") << int(Picked::File) << QByteArray("Lista zakupów: chleb, mleko\n");
    QTest::newRow("a zero-byte .jpg") << int(Picked::File) << QByteArray();
    // The 30000 by 30000 PNG from hugePng, well formed but refused for its size.
    QTest::newRow("a PNG of 30000 by 30000 pixels") << int(Picked::File) << hugePng();
    // Opening a pipe would wait for a writer, and a device may never end: neither is read.
    QTest::newRow("a named pipe") << int(Picked::Pipe) << QByteArray();
    // /dev/null is used as the device.
    QTest::newRow("a device") << int(Picked::Device) << QByteArray();
    QTest::newRow("a folder") << int(Picked::Folder) << QByteArray();
}

// Each case tries Dodaj on empty slot 2, then Zmień on slot 1. Both must fail with the same
// message naming the path.
void TestPhotos::notAPicture()
{
    QFETCH(int, picked);
    QFETCH(QByteArray, content);

    QString path = outside(u"zdjecie.jpg"_s);
    switch (Picked(picked)) {
    case Picked::File:
        writeFile(path, content);
        break;
    case Picked::Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        break;
    case Picked::Device:
        // The device is an existing path, so nothing is made for it.
        path = u"/dev/null"_s;
        break;
    case Picked::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    }
    addRow(u"red.png"_s, 1);
    refill();
    // Dodaj goes to empty slot 2 and Zmień to slot 1, which holds red.png.
    for (const bool replacing : {false, true}) {
        pick(replacing ? 1 : 2, replacing, path);
        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, MessageBox::Critical);
        // The message starts with the Polish text for "Cannot read image" and the path in quotes;
        // whatever follows it is not checked.
        QVERIFY2(boxes[0].text.startsWith(u"Nie można odczytać obrazu \""_s + path + u'"'), qPrintable(boxes[0].text));
    }
    // After both refusals the rows, the folder and the hints are as before either try.
    QCOMPARE(rows(), QStringList{u"red.png@1"_s});
    QCOMPARE(entries(folder()), (QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s}));
    QCOMPARE(slotBox(1)->hint(), u"red.png"_s);
    QCOMPARE(slotBox(2)->hint(), u"nofo.png"_s);
}

// Entries are named by object name, so the test can find the QAction with findChild.
void TestPhotos::failedWriteKeepsEverything_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Dodaj") << u"MenuItem6"_s;
    QTest::newRow("Zmień") << u"MenuItem7"_s;
    QTest::newRow("Usuń") << u"MenuItem11"_s;
}

// A write lock taken on the fixture's connection makes the form's write fail with "database is
// locked".
void TestPhotos::failedWriteKeepsEverything()
{
    QFETCH(QString, entry);

    addRow(u"red.png"_s, 1);
    refill();
    // Dodaj goes to empty slot 2; Zmień and Usuń go to slot 1, which holds red.png.
    const int slot = entry == u"MenuItem6"_s ? 2 : 1;
    openMenuOn(slot);
    // Usuń opens no file dialog, so no name is queued for it.
    if (entry != u"MenuItem11"_s)
        FileDialog::setNextFileName(outside(u"yellow.png"_s));
    // BEGIN IMMEDIATE takes the write lock at once and holds it while the entry runs. The ROLLBACK
    // after the action releases it, so the checks below can read.
    m_fixture.db().exec(u"BEGIN IMMEDIATE"_s);
    choose(m_fixture.form()->findChild<QAction*>(entry));
    m_fixture.db().exec(u"ROLLBACK"_s);

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(u"database is locked"_s), qPrintable(boxes[0].text));
    // Dodaj and Zmień did get as far as the dialog before the write failed.
    QCOMPARE(FileDialog::takeShown().size(), entry == u"MenuItem11"_s ? 0 : 1);
    QCOMPARE(rows(), QStringList{u"red.png@1"_s});
    QCOMPARE(folderFiles(), (QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s})); // no copy left over
    QCOMPARE(slotBox(1)->hint(), u"red.png"_s);
    QCOMPARE(shown(1), QColor(Qt::red).name());
    QCOMPARE(slotBox(2)->hint(), u"nofo.png"_s);
}

// Both Dodaj and Zmień copy the picked file into the item's folder, so both meet the same failure.
void TestPhotos::failedCopy_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("Dodaj") << false;
    QTest::newRow("Zmień") << true;
}

// Item 2's photo folder cannot be made, because a plain file stands at its path.
void TestPhotos::failedCopy()
{
    QFETCH(bool, replacing);

    // Item 2's folder cannot be made: a file stands in its place.
    writeFile(m_fixture.home().fotoDir() + u"/2"_s, {});
    // A row for item 2's slot 1, which the fill cannot show with the folder path taken by a file.
    addRow(u"red.png"_s, 1, 2);
    // Row 1 of the list is item 2.
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    // The hint is set by hand so that Zmień is enabled on slot 1.
    slotBox(1)->setHint(u"red.png"_s); // as if its file were shown
    pick(replacing ? 1 : 2, replacing, outside(u"yellow.png"_s));

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    // The Polish text for "Failed to copy the file", with no icon.
    QCOMPARE(boxes[0].text, u"Nie udało się skopiować pliku"_s);
    QCOMPARE(boxes[0].icon, MessageBox::NoIcon);
    QCOMPARE(rows(2), QStringList{u"red.png@1"_s}); // no row names a file that is not there
    QCOMPARE(slotBox(1)->hint(), u"red.png"_s);
}

// Files::failRemovalOf makes deleting these two files fail. Both the Zmień that drops red.png and
// the Usuń that drops green.png therefore meet a file they cannot delete.
void TestPhotos::oldFileCannotBeDeleted()
{
    addRow(u"red.png"_s, 1);
    addRow(u"green.png"_s, 2);
    refill();
    Files::failRemovalOf({inFolder(u"red.png"_s), inFolder(u"green.png"_s)});

    pick(1, true, outside(u"yellow.png"_s));
    openMenuOn(2);
    choose(m_fixture.form()->ui->MenuItem11);

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    // One box per action, in the order the actions ran. Each names the file that could not be
    // deleted, with the Polish "Brak pliku" ("No file").
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, u"Brak pliku red.png"_s);
    QCOMPARE(boxes[1].text, u"Brak pliku green.png"_s);
    // The edits themselves went through.
    QCOMPARE(rows(), QStringList{u"yellow.png@1"_s});
    QCOMPARE(slotBox(1)->hint(), u"yellow.png"_s);
    QCOMPARE(slotBox(2)->hint(), u"nofo.png"_s);
}

// The statements in otherCopy run on the fixture's connection after the fill and before the photo
// edit, as another copy of the program would. The form must notice and refuse whenever the slot or
// the item it shows is no longer what is stored.
void TestPhotos::otherCopyChangedIt_data()
{
    QTest::addColumn<QString>("entry"); // "Dodaj", "Zmień" or "Usuń"
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("otherCopy"); // what another copy of the program wrote after this one's fill
    QTest::addColumn<QString>("message");       // none: the edit goes through
    QTest::addColumn<QStringList>("rowsAfter"); // of the item with id 1
    QTest::addColumn<QString>("hintAfter");     // of the edited slot

    const QString photoChanged = u"Nie zapisano zmian: to zdjęcie zostało w międzyczasie zmienione."_s;
    const QString itemChanged = u"Nie zapisano zmian: ten przedmiot został w międzyczasie zmieniony."_s;
    const QString itemGone = u"Nie zapisano zmian: tego przedmiotu nie ma już w bazie danych."_s;
    // Slot 1 now names blue.png instead of red.png.
    const QString replaced = u"UPDATE tvr_images SET filename = 'blue.png' WHERE data_id = 1 AND image_order = 1"_s;
    // Slot 1's row is gone.
    const QString removed = u"DELETE FROM tvr_images WHERE data_id = 1 AND image_order = 1"_s;
    // Item 1 and its photo rows are deleted, and a new item takes id 1. The id is the same but the
    // row is not, so this counts as changed, not gone, and no photo rows remain.
    const QStringList idTaken = {u"DELETE FROM tvr_images WHERE data_id = 1"_s, u"DELETE FROM tvr_data WHERE id = 1"_s,
                                 u"INSERT INTO tvr_data (id, nazwa, numer_ident) VALUES (1, 'Telefon C', 'T-3')"_s};

    // The slot as shown is no longer stored: nothing is written, and the slots show what is stored now.
    for (const QString& entry : {u"Zmień"_s, u"Usuń"_s}) {
        // The slot now shows the other copy's photo, so the next try acts on blue.png.
        QTest::addRow("%s, the other copy replaced the photo", qPrintable(entry))
            << entry << 1 << QStringList{replaced} << photoChanged << QStringList{u"blue.png@1"_s} << u"blue.png"_s;
        // The slot is empty now, so the next try is a Dodaj.
        QTest::addRow("%s, the other copy removed the photo", qPrintable(entry))
            << entry << 1 << QStringList{removed} << photoChanged << QStringList() << u"nofo.png"_s;
        // The slot holds green.png instead.
        QTest::addRow("%s, the other copy put another photo there", qPrintable(entry))
            << entry << 1
            << QStringList{removed, u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, "
                                    "'green.png', 1)"_s}
            << photoChanged << QStringList{u"green.png@1"_s} << u"green.png"_s;
    }
    // Dodaj on slot 2 meets a photo that got there first.
    QTest::newRow("Dodaj, the other copy added a photo there first")
        << u"Dodaj"_s << 2
        << QStringList{u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'green.png', 2)"_s}
        << photoChanged << QStringList{u"red.png@1"_s, u"green.png@2"_s} << u"green.png"_s;

    // The item is no longer the one shown: nothing is written, and the slots keep showing it.
    for (const auto& [entry, slot] : {std::pair{u"Dodaj"_s, 2}, {u"Zmień"_s, 1}, {u"Usuń"_s, 1}}) {
        // The slot keeps what it showed before: red.png in slot 1, the mark in slot 2.
        const QString hint = slot == 1 ? u"red.png"_s : u"nofo.png"_s;
        // A change to the item's own fields refuses every photo edit on it.
        QTest::addRow("%s, the other copy changed the item", qPrintable(entry))
            << entry << slot << QStringList{u"UPDATE tvr_data SET kolor = 'czarny' WHERE id = 1"_s} << itemChanged
            << QStringList{u"red.png@1"_s} << hint;
        // Deleting the item gives its own message, not the one for a changed item.
        QTest::addRow("%s, the other copy deleted the item", qPrintable(entry))
            << entry << slot << QStringList{u"DELETE FROM tvr_data WHERE id = 1"_s} << itemGone
            << QStringList{u"red.png@1"_s} << hint;
        // The id is the same but the item is not, so this counts as changed, not gone.
        QTest::addRow("%s, a new item took the deleted item's id", qPrintable(entry))
            << entry << slot << idTaken << itemChanged << QStringList() << hint;
    }

    // What the other copy changed elsewhere does not stand in the way.
    const QString otherSlot = u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (1, 'green.png', 3)"_s;
    // A change in another slot does not block the edit. Rows come back in id order, so green's
    // slot 3 row precedes the new slot 2 row.
    QTest::newRow("Dodaj, another slot changed")
        << u"Dodaj"_s << 2 << QStringList{otherSlot} << QString()
        << QStringList{u"red.png@1"_s, u"green.png@3"_s, u"yellow.png@2"_s} << u"yellow.png"_s;
    // Zmień rewrites slot 1 in place, so its row keeps its place before the other copy's slot 3
    // row.
    QTest::newRow("Zmień, another slot changed") << u"Zmień"_s << 1 << QStringList{otherSlot} << QString()
                                                 << QStringList{u"yellow.png@1"_s, u"green.png@3"_s} << u"yellow.png"_s;
    // A change to another item does not block Usuń.
    QTest::newRow("Usuń, another item changed")
        << u"Usuń"_s << 1 << QStringList{u"UPDATE tvr_data SET kolor = 'czarny' WHERE id = 2"_s} << QString()
        << QStringList() << u"nofo.png"_s;
}

// A field edit is left under way before the other copy writes. The field must survive the refusal,
// and a second try must act on what is shown afterwards.
void TestPhotos::otherCopyChangedIt()
{
    QFETCH(QString, entry);
    QFETCH(int, slot);
    QFETCH(QStringList, otherCopy);
    QFETCH(QString, message);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QString, hintAfter);

    addRow(u"red.png"_s, 1);
    refill();
    // An edit of the item's fields under way, which no photo edit may undo.
    m_fixture.form()->ui->ECSwitch1->setChecked(true);
    retype(m_fixture.form()->ui->Edit5, u"zielony"_s);
    // The folder's entries before the edit; a refused edit must leave exactly these.
    const QStringList entriesBefore = entries(folder());
    for (const QString& sql : otherCopy)
        m_fixture.db().exec(sql);

    if (entry == u"Usuń"_s) {
        openMenuOn(slot);
        choose(m_fixture.form()->ui->MenuItem11);
    } else {
        pick(slot, entry == u"Zmień"_s, outside(u"yellow.png"_s));
    }

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(rows(), rowsAfter);
    QCOMPARE(slotBox(slot)->hint(), hintAfter);
    QCOMPARE(m_fixture.form()->ui->Edit5->text(), u"zielony"_s);
    if (message.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, message);
    QCOMPARE(boxes[0].icon, MessageBox::Critical);
    // No copy of the picked file, no temporary one, and no stored photo removed; no transaction left open.
    QCOMPARE(entries(folder()), entriesBefore);
    // An exclusive transaction can begin only when no other connection holds a lock. Beginning and
    // ending one probes that the refusal left no transaction of the form open.
    m_fixture.db().exec(u"BEGIN EXCLUSIVE"_s);
    m_fixture.db().exec(u"ROLLBACK"_s);
    // The next try acts on what is shown now.
    if (message == u"Nie zapisano zmian: to zdjęcie zostało w międzyczasie zmienione."_s) {
        // Dodaj if the slot now bears the mark, Zmień if it shows a photo, so the second try
        // matches what is shown.
        pick(slot, !isEmptyHint(slotBox(slot)->hint()), outside(u"yellow.png"_s));
        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(slotBox(slot)->hint(), u"yellow.png"_s);
        // The exact row string, e.g. "yellow.png@2", must be among the item's rows.
        QVERIFY(rows().contains(u"yellow.png@"_s + QString::number(slot)));
    }
}

// Here no field edit is under way, so after a refusal the form may reload. The item current
// afterwards and its colour field are checked.
void TestPhotos::refusedItemShownAsStored_data()
{
    QTest::addColumn<QString>("otherCopy");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("shownId"); // the item current afterwards
    QTest::addColumn<QString>("colour"); // its colour field

    // Item 1 is still there, now with kolor 'czarny', so it stays current and shows the new
    // colour.
    QTest::newRow("changed") << u"UPDATE tvr_data SET kolor = 'czarny' WHERE id = 1"_s
                             << u"Nie zapisano zmian: ten przedmiot został w międzyczasie zmieniony."_s << qint64(1)
                             << u"czarny"_s;
    // Item 1 is gone, so the reloaded list holds only item 2, whose colour field is empty.
    QTest::newRow("deleted") << u"DELETE FROM tvr_data WHERE id = 1"_s
                             << u"Nie zapisano zmian: tego przedmiotu nie ma już w bazie danych."_s << qint64(2)
                             << QString();
}

// Unlike otherCopyChangedIt, no field edit is started, so the refusal may reload the list.
void TestPhotos::refusedItemShownAsStored()
{
    QFETCH(QString, otherCopy);
    QFETCH(QString, message);
    QFETCH(qint64, shownId);
    QFETCH(QString, colour);

    addRow(u"red.png"_s, 1);
    refill();
    m_fixture.db().exec(otherCopy);
    openMenuOn(1);
    choose(m_fixture.form()->ui->MenuItem11);

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, message);
    QCOMPARE(rows(), QStringList{u"red.png@1"_s});
    // With no edit under way, the list and the item are shown as stored now, so the next try can act.
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), shownId);
    QCOMPARE(m_fixture.form()->ui->Edit5->text(), colour);
    // Item 1 is still current and shown as stored, so the second Usuń goes through and leaves no
    // rows.
    if (shownId == 1) {
        QCOMPARE(slotBox(1)->hint(), u"red.png"_s);
        openMenuOn(1);
        choose(m_fixture.form()->ui->MenuItem11);
        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(rows(), QStringList());
    } else {
        // The deleted item has dropped out: only item 2 remains in the list.
        QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 1);
    }
}

// entry is an action or button by object name. slot 0 means one that is not on a slot. The two
// statements run on the fixture's connection on either side of the fill.
void TestPhotos::failedFillWritesNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("slot");
    // What makes the fill fail, and what ends that, as the side connection's statements; and the message.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("message");

    // An exclusive lock on the side connection stops even the form's reads, so the whole fill
    // fails.
    const QString lock = u"BEGIN EXCLUSIVE"_s;
    const QString locked = u"database is locked"_s;
    // The item's row is read, its photo rows are not.
    const QString hidePhotos = u"ALTER TABLE tvr_images RENAME TO tvr_images_hidden"_s;
    const QString showPhotos = u"ALTER TABLE tvr_images_hidden RENAME TO tvr_images"_s;
    const QString noTable = u"no such table"_s;
    // Each entry is tried after a fill that failed because the register was locked.
    QTest::newRow("locked, Dodaj") << u"MenuItem6"_s << 1 << lock << u"ROLLBACK"_s << locked;
    QTest::newRow("locked, item Usuń") << u"MenuItemUsun"_s << 0 << lock << u"ROLLBACK"_s << locked;
    QTest::newRow("locked, ✔ Zapisz") << u"Button2"_s << 0 << lock << u"ROLLBACK"_s << locked;
    // The item's row is read but its photo rows are not.
    QTest::newRow("photo rows unread, Dodaj") << u"MenuItem6"_s << 1 << hidePhotos << showPhotos << noTable;
    QTest::newRow("photo rows unread, item Usuń") << u"MenuItemUsun"_s << 0 << hidePhotos << showPhotos << noTable;
    QTest::newRow("photo rows unread, ✔ Zapisz") << u"Button2"_s << 0 << hidePhotos << showPhotos << noTable;
}

// The fill for item 2 fails, and then the cause is undone at once. Any refusal that follows comes
// from the failed fill's state, not from a lock or a missing table.
void TestPhotos::failedFillWritesNothing()
{
    QFETCH(QString, entry);
    QFETCH(int, slot);
    QFETCH(QString, cause);
    QFETCH(QString, undo);
    QFETCH(QString, message);

    // Item 2 has a photo in slot 1; the fill fails when it is chosen.
    const QString itemFolder = m_fixture.home().fotoDir() + u"/2"_s;
    QVERIFY(QDir().mkpath(itemFolder));
    writePicture(itemFolder + u"/blue.png"_s, {20, 20}, Qt::blue);
    addRow(u"blue.png"_s, 1, 2);
    // The cause is set up before the list moves to item 2, so that move's fill fails.
    m_fixture.db().exec(cause);
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    // Undone before any action, so a write would succeed if the form attempted one.
    m_fixture.db().exec(undo);
    QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(message), qPrintable(boxes[0].text));
    // Nothing of the item shows: the fields and the slots are as on an empty list.
    QCOMPARE(m_fixture.form()->ui->Memo1->text(), QString());
    QCOMPARE(m_fixture.form()->ui->Edit6->text(), QString());
    // All twelve slots bear the mark, as on an empty list.
    QCOMPARE(hints(), QStringList(12, u"nofo.png"_s));

    TForm1* form = m_fixture.form();
    // Zapisz is reached the way a user would: editing on, both fields retyped, then a click.
    if (entry == u"Button2"_s) {
        form->ui->ECSwitch1->setChecked(true);
        retype(form->ui->Memo1, u"Inna nazwa"_s);
        retype(form->ui->Edit6, u"X-1"_s);
        QTest::mouseClick(form->ui->Button2, Qt::LeftButton);
    } else if (slot > 0) {
        // The slot looks empty: the menu offers nothing but Dodaj on it.
        openMenuOn(slot);
        QVERIFY(!form->ui->MenuItem7->isEnabled());
        QVERIFY(!form->ui->MenuItem11->isEnabled());
        choose(form->findChild<QAction*>(entry));
    } else {
        // The item's Usuń is not a slot entry, so it is triggered directly, without a context
        // menu.
        form->findChild<QAction*>(entry)->trigger();
    }

    boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    // The same refusal as on an empty list, the Polish "Brak zaznaczonego rekordu." ("No record
    // selected").
    QCOMPARE(boxes[0].text, u"Brak zaznaczonego rekordu."_s);
    QCOMPARE(FileDialog::takeShown().size(), 0);
    QCOMPARE(rows(2), QStringList{u"blue.png@1"_s});
    QCOMPARE(entries(itemFolder), QStringList{u"blue.png"_s});
    // Item 2's name in the database is still "Telefon", so Zapisz wrote nothing.
    QCOMPARE(m_fixture.db().scalar(u"SELECT nazwa FROM tvr_data WHERE id = 2"_s).toString(), u"Telefon"_s);

    // Once a fill goes through, the item is there to act on again.
    refill();
    // After a good fill of item 1, moving to item 2 fills it properly, and its photo can be
    // removed.
    m_fixture.form()->ZQuery1->setCurrentRow(1);
    QCOMPARE(slotBox(1)->hint(), u"blue.png"_s);
    openMenuOn(1);
    choose(form->ui->MenuItem11);
    QCOMPARE(rows(2), QStringList());
}

// Something already stands at yellow.png in the item's folder. Only a regular file with identical
// bytes is reused; anything else pushes the photo to "yellow (2).png".
void TestPhotos::takenName_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QString>("standing"); // what stands at the picked file's own name in the item's folder
    QTest::addColumn<QString>("stored");

    for (const bool replacing : {false, true}) {
        const char* entry = replacing ? "Zmień" : "Dodaj";
        QTest::addRow("%s, a folder", entry) << replacing << u"folder"_s << u"yellow (2).png"_s;
        QTest::addRow("%s, a dangling link", entry) << replacing << u"link"_s << u"yellow (2).png"_s;
        QTest::addRow("%s, a named pipe", entry) << replacing << u"pipe"_s << u"yellow (2).png"_s;
        QTest::addRow("%s, a file no row names, other bytes", entry)
            << replacing << u"other file"_s << u"yellow (2).png"_s;
        QTest::addRow("%s, a file no row names, the same bytes", entry)
            << replacing << u"same file"_s << u"yellow.png"_s;
    }
}

// Each kind of entry is made at the taken name before the fill, then Dodaj or Zmień picks the
// outside yellow.png.
void TestPhotos::takenName()
{
    QFETCH(bool, replacing);
    QFETCH(QString, standing);
    QFETCH(QString, stored);

    const QString taken = inFolder(u"yellow.png"_s);
    if (standing == u"folder"_s)
        QVERIFY(QDir().mkdir(taken));
    else if (standing == u"link"_s)
        QVERIFY(QFile::link(inFolder(u"nowhere.png"_s), taken));
    else if (standing == u"pipe"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(taken).constData(), 0644), 0);
    else if (standing == u"other file"_s)
        writePicture(taken, {5, 5}, Qt::black);
    else
        QVERIFY(QFile::copy(outside(u"yellow.png"_s), taken));
    // The entry's identity before the pick, compared at the end to show it was neither replaced
    // nor written.
    const QPair<quint64, quint64> takenBefore = identity(taken);
    // Bytes are recorded only for the two file cases, whose names end in "file".
    const QByteArray takenBytes = standing.endsWith(u"file"_s) ? fileBytes(taken) : QByteArray();
    addRow(u"red.png"_s, 1);
    refill();

    const int slot = replacing ? 1 : 2;
    pick(slot, replacing, outside(u"yellow.png"_s));

    QVERIFY(MessageBox::takeShown().isEmpty());
    const QStringList after = replacing ? QStringList{stored + u"@1"_s} : QStringList{u"red.png@1"_s, stored + u"@2"_s};
    QCOMPARE(rows(), after);
    QCOMPARE(slotBox(slot)->hint(), stored);
    QCOMPARE(shown(slot), QColor(Qt::yellow).name());
    QCOMPARE(fileBytes(inFolder(stored)), fileBytes(outside(u"yellow.png"_s)));
    // What stood there is the same entry as before, never replaced nor copied onto.
    QCOMPARE(identity(taken), takenBefore);
    if (standing.endsWith(u"file"_s))
        QCOMPARE(fileBytes(taken), takenBytes);
    // Zmień drops red.png, which no other row names, so its file goes; after Dodaj it stays.
    QCOMPARE(QFileInfo::exists(inFolder(u"red.png"_s)), !replacing);
    // No temporary copy is left in the folder.
    QVERIFY(entries(folder()).filter(u".tmp"_s).isEmpty());
    refill(); // what is stored shows the same
    QCOMPARE(slotBox(slot)->hint(), stored);
    QCOMPARE(shown(slot), QColor(Qt::yellow).name());
}

// The same outside picture is added to slots 2 and 3 in turn. The second pick must find the file
// the first one stored and reuse it.
void TestPhotos::samePictureTwice_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("under its own name") << u"yellow.png"_s << u"yellow.png"_s
                                        << QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s, u"yellow.png"_s};
    // The outside red.png is magenta, while the folder's red.png is red, so the first pick stores
    // "red (2).png" and the second pick finds it.
    QTest::newRow("its own name held by other bytes")
        << u"red.png"_s << u"red (2).png"_s
        << QStringList{u"blue.png"_s, u"green.png"_s, u"red (2).png"_s, u"red.png"_s};
}

// The refill runs with no rows added, so slots 2 and 3 start empty.
void TestPhotos::samePictureTwice()
{
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    QFETCH(QStringList, files);

    refill();
    QPair<quint64, quint64> first;
    for (const int slot : {2, 3}) {
        pick(slot, false, outside(picked));
        // The stored file's identity right after the first pick.
        if (slot == 2)
            first = identity(inFolder(stored));
    }

    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(rows(), (QStringList{stored + u"@2"_s, stored + u"@3"_s}));
    QCOMPARE(slotBox(2)->hint(), stored);
    QCOMPARE(slotBox(3)->hint(), stored);
    // One file for both slots: the second pick copied nothing.
    QCOMPARE(folderFiles(), files);
    // The same entry as after the first pick, so the second pick wrote nothing new.
    QCOMPARE(identity(inFolder(stored)), first);
    QCOMPARE(fileBytes(inFolder(stored)), fileBytes(outside(picked)));
}

// Item 2 has no photo folder at first, so Dodaj on it must make one. item is the id of the item
// edited.
void TestPhotos::failedMove_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<qint64>("item");

    QTest::newRow("Dodaj") << false << qint64(1);
    QTest::newRow("Dodaj into a folder made for it") << false << qint64(2);
    QTest::newRow("Zmień") << true << qint64(1);
}

// Files::failMovesTo makes a move onto the final name fail. The copy has already been written
// under a temporary name by then, and the failure must remove it.
void TestPhotos::failedMove()
{
    QFETCH(bool, replacing);
    QFETCH(qint64, item);

    const QString itemFolder = m_fixture.home().fotoDir() + u'/' + QString::number(item);
    addRow(u"red.png"_s, 1);
    refill();
    // List row item - 1 is the item with that id, given the two items from init.
    m_fixture.form()->ZQuery1->setCurrentRow(int(item - 1));
    const QStringList rowsBefore = rows(item);
    const QStringList entriesBefore = entries(itemFolder);
    const QStringList hintsBefore = hints();
    const int slot = replacing ? 1 : 2;
    const QString shownBefore = shown(slot);
    // Only the move onto this exact path fails.
    Files::failMovesTo({itemFolder + u"/yellow.png"_s});

    pick(slot, replacing, outside(u"yellow.png"_s));

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    // The same message as a failed copy, with no icon.
    QCOMPARE(boxes[0].text, u"Nie udało się skopiować pliku"_s);
    QCOMPARE(boxes[0].icon, MessageBox::NoIcon);
    QCOMPARE(rows(item), rowsBefore);
    QCOMPARE(entries(itemFolder), entriesBefore); // the temporary copy is gone too
    // A folder this edit made for item 2 is removed again; item 1's folder stays.
    QCOMPARE(QFileInfo(itemFolder).isDir(), item == 1);
    QCOMPARE(hints(), hintsBefore);
    QCOMPARE(shown(slot), shownBefore);
}

// sideSql runs on the fixture's connection: a trigger that aborts the form's insert or update with
// its own message, or an exclusive lock.
void TestPhotos::failedRow_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("dangling"); // the slot holds a row whose file is missing, which the photo replaces
    QTest::addColumn<QString>("sideSql");
    QTest::addColumn<QString>("text");

    // RAISE(ABORT, ...) makes the write fail with the given text, which must reach the box.
    const QString stopInsert =
        u"CREATE TRIGGER stop BEFORE INSERT ON tvr_images BEGIN SELECT RAISE(ABORT, 'zapis wstrzymany'); END"_s;
    const QString stopUpdate =
        u"CREATE TRIGGER stop BEFORE UPDATE ON tvr_images BEGIN SELECT RAISE(ABORT, 'zapis wstrzymany'); END"_s;
    // The trigger aborts Dodaj's insert.
    QTest::newRow("Dodaj, the insert fails") << false << false << stopInsert << u"zapis wstrzymany"_s;
    // The trigger aborts Zmień's update.
    QTest::newRow("Zmień, the update fails") << true << false << stopUpdate << u"zapis wstrzymany"_s;
    // Slot 2 holds a gone.png row whose file is missing, and Dodaj over it still fails on the
    // insert.
    QTest::newRow("Dodaj over a row whose file is missing, the insert fails")
        << false << true << stopInsert << u"zapis wstrzymany"_s;
    // Held exclusively, the register cannot even be read for the names in use.
    QTest::newRow("Dodaj, the register locked") << false << false << u"BEGIN EXCLUSIVE"_s << u"database is locked"_s;
    // The same lock before Zmień.
    QTest::newRow("Zmień, the register locked") << true << false << u"BEGIN EXCLUSIVE"_s << u"database is locked"_s;
}

// After the failure, rows, files, hints and the shown picture must all be as before the pick.
void TestPhotos::failedRow()
{
    QFETCH(bool, replacing);
    QFETCH(bool, dangling);
    QFETCH(QString, sideSql);
    QFETCH(QString, text);

    addRow(u"red.png"_s, 1);
    // Slot 2 gets a row whose file is missing, so it looks empty and offers Dodaj.
    if (dangling)
        addRow(u"gone.png"_s, 2);
    refill();
    const QStringList rowsBefore = rows();
    const QStringList hintsBefore = hints();
    const int slot = replacing ? 1 : 2;
    const QString shownBefore = shown(slot);
    m_fixture.db().exec(sideSql);

    pick(slot, replacing, outside(u"yellow.png"_s));
    // Only a side transaction needs ending; a trigger has nothing to roll back.
    if (sideSql.startsWith(u"BEGIN"_s))
        m_fixture.db().exec(u"ROLLBACK"_s);

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(text), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].icon, MessageBox::NoIcon);
    QCOMPARE(rows(), rowsBefore);
    // No new file, no temporary one, and the old photo is still there.
    QCOMPARE(entries(folder()), (QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s}));
    QCOMPARE(hints(), hintsBefore);
    QCOMPARE(shown(slot), shownBefore);
}

// Item 2 is deleted by another copy between its fill and the edit. The columns say whether its
// folder existed before, whether the deletion also took its rows and folder, and whether the
// folder exists afterwards.
void TestPhotos::itemDeletedMeanwhile_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("folderBefore");    // item 2's folder, with a file no row names, before the edit
    QTest::addColumn<bool>("rowsAndFolderGo"); // the deletion also takes its photo rows and folder
    QTest::addColumn<bool>("folderAfter");

    // The folder this edit made is removed again.
    QTest::newRow("Dodaj, its folder made by this edit") << false << false << false << false;
    // A folder that was there before stays, with its file.
    QTest::newRow("Dodaj, its folder there before") << false << true << false << true;
    // Item 2's red.png row survives the item's deletion.
    QTest::newRow("Zmień, its photo rows left behind") << true << true << false << true;
    // Here the other copy takes the photo rows and the folder too.
    QTest::newRow("Zmień, its photo rows and folder gone") << true << true << true << false;
}

// Every case must end with the item-gone message, nothing written, and the list reloaded as
// stored.
void TestPhotos::itemDeletedMeanwhile()
{
    QFETCH(bool, replacing);
    QFETCH(bool, folderBefore);
    QFETCH(bool, rowsAndFolderGo);
    QFETCH(bool, folderAfter);

    const QString itemFolder = m_fixture.home().fotoDir() + u"/2"_s;
    if (folderBefore) {
        QVERIFY(QDir().mkdir(itemFolder));
        // A file in item 2's folder, so the folder is there and not empty.
        QVERIFY(QFile::copy(inFolder(u"red.png"_s), itemFolder + u"/red.png"_s));
    }
    if (replacing)
        addRow(u"red.png"_s, 1, 2);
    // With the list ordered as in init, row 1 is item 2.
    m_fixture.form()->ZQuery1->setCurrentRow(1); // item 2, the last, is shown
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), qint64(2));
    const int slot = replacing ? 1 : 2;
    // Slot 1 shows red.png when item 2 has a row there; otherwise the slot to receive Dodaj bears
    // the mark.
    QCOMPARE(slotBox(slot)->hint(), replacing ? u"red.png"_s : u"nofo.png"_s);

    // Another copy of the program deletes it.
    if (rowsAndFolderGo) {
        m_fixture.db().exec(u"DELETE FROM tvr_images WHERE data_id = ?"_s, {2});
        QVERIFY(QDir(itemFolder).removeRecursively());
    }
    // The item row goes last, after its photos, as a full delete would do.
    m_fixture.db().exec(u"DELETE FROM tvr_data WHERE id = ?"_s, {2});
    const QStringList rowsBefore = rows(2);
    const QStringList entriesBefore = entries(itemFolder);

    pick(slot, replacing, outside(u"yellow.png"_s));

    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Nie zapisano zmian: tego przedmiotu nie ma już w bazie danych."_s);
    QCOMPARE(boxes[0].icon, MessageBox::Critical);
    QCOMPARE(rows(2), rowsBefore);
    QCOMPARE(entries(itemFolder), entriesBefore);
    // True only when the folder existed before and the other copy did not remove it.
    QCOMPARE(QFileInfo(itemFolder).isDir(), folderAfter);
    // The list as stored now: item 1 alone, shown with its own photos.
    QCOMPARE(m_fixture.form()->ZQuery1->rowCount(), 1);
    QCOMPARE(m_fixture.form()->ZQuery1->fieldAsInteger(u"id"_s), qint64(1));
    QCOMPARE(m_fixture.form()->ui->Memo1->text(), u"Rower"_s);
    // Item 1 has no photo rows in this test, so every slot bears the mark.
    QCOMPARE(hints(), QStringList(12, u"nofo.png"_s));
    // The next new item takes the id again, and finds no photo of this edit.
    QCOMPARE(addItem(m_fixture.db(), u"Laptop"_s), qint64(2));
    QVERIFY(!rows(2).contains(u"yellow.png@"_s + QString::number(slot)));
}

void TestPhotos::fileSizeLimit()
{
    // Noise does not compress: the picture is far larger than the limit.
    constexpr rlim_t limit = 64 * 1024;
    // Random pixels barely compress, so the saved PNG is large.
    QImage noise(400, 400, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same file size, on every run.
    QRandomGenerator generator(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, generator.generate());
    }
    QVERIFY(noise.save(outside(u"szum.png"_s)));
    // The picture is more than four times the 64 KiB limit, so the copy cannot get far before the
    // limit stops it.
    QVERIFY(QFileInfo(outside(u"szum.png"_s)).size() > qint64(4 * limit));
    addRow(u"red.png"_s, 1);
    refill();

    openMenuOn(2);
    // The name is queued before the limit is lowered; only the action itself runs under the limit.
    FileDialog::setNextFileName(outside(u"szum.png"_s));
    {
        // The limit holds only inside this block and is restored before any check below.
        FileSizeLimit lowered(limit);
        QVERIFY(lowered.isSet());
        choose(m_fixture.form()->ui->MenuItem6);
    }

    QCOMPARE(FileDialog::takeShown().size(), 1);
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Nie udało się skopiować pliku"_s);
    QCOMPARE(rows(), QStringList{u"red.png@1"_s});
    // No partial copy and no temporary file remain.
    QCOMPARE(entries(folder()), (QStringList{u"blue.png"_s, u"green.png"_s, u"red.png"_s}));
    QCOMPARE(slotBox(2)->hint(), u"nofo.png"_s);
}

// Powiększ, Dodaj, Zmień and Usuń, each tried while the list shows no item.
void TestPhotos::emptyListWritesNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Powiększ") << u"MenuItem9"_s;
    QTest::newRow("Dodaj") << u"MenuItem6"_s;
    QTest::newRow("Zmień") << u"MenuItem7"_s;
    QTest::newRow("Usuń") << u"MenuItem11"_s;
}

// The slots still show item 1, but with the list empty every entry is refused before anything is
// written.
void TestPhotos::emptyListWritesNothing()
{
    QFETCH(QString, entry);

    addRow(u"red.png"_s, 1);
    refill();
    m_fixture.form()->ui->Edit1->setText(u"zzz"_s); // the slots keep showing item 1
    // Dodaj is tried on empty slot 2, the others on slot 1, which holds red.png.
    openMenuOn(entry == u"MenuItem6"_s ? 2 : 1);
    choose(m_fixture.form()->findChild<QAction*>(entry));
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Brak zaznaczonego rekordu."_s);
    QCOMPARE(rows(), QStringList{u"red.png@1"_s});
    // No row is written under id 0.
    QCOMPARE(rows(0), QStringList());
    // No photo folder is made for id 0.
    QVERIFY(!QFileInfo::exists(m_fixture.home().fotoDir() + u"/0"_s));
}

// chkFilename(item, slot, name) is true when another slot of the same item names the file, with
// letter case counting. The fixture has red.png in item 1's slot 2 and blue.png in item 2's slot
// 3.
void TestPhotos::chkFilename_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("named");

    // Asked from slot 1, red.png is named by slot 2.
    QTest::newRow("another slot names it") << 1 << u"red.png"_s << true;
    // Slot 2 is the only one naming red.png, and a slot's own row does not count.
    QTest::newRow("only the asked slot names it") << 2 << u"red.png"_s << false;
    // The comparison is case sensitive, so "Red.png" is not named.
    QTest::newRow("letter case differs") << 1 << u"Red.png"_s << false;
    // blue.png is named only by item 2's row, and item 1 is the one asked about.
    QTest::newRow("another item's row") << 1 << u"blue.png"_s << false;
}

void TestPhotos::chkFilename()
{
    QFETCH(int, slot);
    QFETCH(QString, name);
    QFETCH(bool, named);

    addRow(u"red.png"_s, 2);
    addRow(u"blue.png"_s, 3, 2);
    // The first argument is the item id, here 1.
    QCOMPARE(m_fixture.form()->chkFilename(1, slot, name), named);
}

ZELT_TEST_MAIN(TestPhotos)
#include "test_photos.moc"
