// The twelve photo slots of the main window: the fill, the pop-up menu and the photo edits.

#include "main.h"

#include "ui_main.h"

#include "imageshow.h"
#include "items.h"

#include "platform/application.h"

#include "platform/database.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/imagebox.h"
#include "platform/messagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"
#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString emptyMark = u"nofo.png"_s;

const QString photoChangedMessage = u"Nie zapisano zmian: to zdjęcie zostało w międzyczasie zmienione."_s;

// The placeholder at the size of the slots it fills.
QImage placeholderPicture(QSize size)
{
    return pictureCache().fitted(noPhotoPath(), size);
}

bool isEmptyMark(const QString& hint)
{
    return hint.compare(emptyMark, Qt::CaseInsensitive) == 0;
}

// The part of a path after its last slash or backslash.
QString ownName(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!first.atEnd()) {
        if (first.read(chunk) != second.read(chunk))
            return false;
    }
    return true;
}

// Whether anything at all stands at a path: a file, a folder, a pipe, a link, even a dangling one.
bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The names that the item's photo rows hold, whatever their slot.
QStringList namesOfItem(Query* query, qint64 id)
{
    query->close();
    query->clearParams();
    query->setSql(u"SELECT filename FROM tvr_images WHERE data_id = :data_id"_s);
    query->setParam(u"data_id"_s, id);
    query->open();
    QStringList names;
    for (int row = 0; row < query->rowCount(); ++row)
        names.append(query->value(row, u"filename"_s).toString());
    query->close();
    return names;
}

// A picked picture on its way into the item's folder: copied beside its place under a temporary name, then
// moved to a name where nothing stands. Until kept, all that it put there goes again when it does: the
// temporary copy, the placed file and the item folder made for it. A kill leaves at worst a file that no
// row names.
class PhotoCopy
{
public:
    PhotoCopy(const QString& folder, bool folderIsNew)
        : m_folder(folder)
        , m_folderIsNew(folderIsNew)
    {
    }
    ~PhotoCopy()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
        if (m_kept)
            return;
        if (!m_placed.isEmpty())
            QFile::remove(m_placed);
        if (m_folderIsNew)
            QDir().rmdir(m_folder); // only when empty
    }
    PhotoCopy(const PhotoCopy&) = delete;
    PhotoCopy& operator=(const PhotoCopy&) = delete;

    bool isMade() const { return !m_temporary.isEmpty(); }

    bool make(const QString& picked)
    {
        const QString temporary = m_folder + u"/.zelt-"_s + QUuid::createUuid().toString(QUuid::Id128) + u".tmp"_s;
        if (!Files::copyToNew(picked, temporary))
            return false;
        m_temporary = temporary;
        return true;
    }

    Files::Moved place(const QString& target)
    {
        const Files::Moved moved = Files::moveWithoutReplacing(m_temporary, target);
        if (moved == Files::Moved::IntoPlace) {
            m_temporary.clear();
            m_placed = target;
        }
        return moved;
    }

    // The photo's row is written: what was placed stays.
    void keep() { m_kept = true; }

private:
    QString m_folder;
    bool m_folderIsNew;
    QString m_temporary;
    QString m_placed;
    bool m_kept = false;
};

} // namespace

std::array<ImageBox*, 12> TForm1::thumbnails() const
{
    return {ui->Image2, ui->Image3, ui->Image4,  ui->Image5,  ui->Image6,  ui->Image7,
            ui->Image8, ui->Image9, ui->Image10, ui->Image11, ui->Image12, ui->Image13};
}

QString TForm1::itemFolder(qint64 id)
{
    return pathIn(FotoDir, QString::number(id));
}

void TForm1::WypelnijZdjecia()
{
    if (const std::optional<SlotFill> fill = readSlots())
        showSlots(*fill);
}

std::optional<TForm1::SlotFill> TForm1::readSlots()
{
    if (ZQuery1->isEmpty())
        return std::nullopt;
    SlotFill fill;
    fill.id = ZQuery1->fieldAsInteger(u"id"_s);
    const QString folder = itemFolder(fill.id);

    const QString saved = ZQuery2->sql();
    ZQuery2->close();
    ZQuery2->clearParams();
    ZQuery2->setSql(u"SELECT * FROM tvr_images WHERE data_id = :data_id"_s);
    ZQuery2->setParam(u"data_id"_s, fill.id);
    ZQuery2->open();
    for (int row = 0; row < ZQuery2->rowCount(); ++row) {
        const int slot = ZQuery2->value(row, u"image_order"_s).toInt();
        if (slot < 1 || slot > 12)
            continue;
        const QString filename = ZQuery2->value(row, u"filename"_s).toString();
        fill.rows[slot - 1].append({ZQuery2->value(row, u"id"_s).toLongLong(), filename});
        const QString path = pathIn(folder, filename);
        if (QFileInfo(path).isFile())
            fill.photos.append({slot, path});
    }
    ZQuery2->close();
    ZQuery2->setSql(saved);
    for (QList<PhotoRow>& rows : fill.rows)
        std::sort(rows.begin(), rows.end(), [](const PhotoRow& a, const PhotoRow& b) { return a.id < b.id; });
    return fill;
}

void TForm1::showSlots(const SlotFill& fill)
{
    const std::array<ImageBox*, 12> boxes = thumbnails();
    for (ImageBox* box : boxes)
        box->clear();
    const QSize size = boxes[0]->decodeSize();
    QStringList failures;
    // Without its placeholder an empty slot stays blank; what the slots hold is still shown.
    QImage placeholder;
    try {
        placeholder = placeholderPicture(size);
    } catch (const PictureError& error) {
        failures.append(QString::fromUtf8(error.what()));
    }
    showEmptySlots(placeholder);

    // Decoded side by side, applied in the order of the rows, so that the later row of a slot wins.
    QList<PictureJob> jobs;
    for (const SlotFill::Photo& photo : fill.photos)
        jobs.append({photo.path, {}, {}});
    decodeAll(jobs, size, pictureCache());
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const SlotFill::Photo& photo = fill.photos[i];
        ImageBox* box = boxes[photo.slot - 1];
        // An unreadable photo still names its slot, so that it can be replaced or removed.
        box->setImage(jobs[i].image.isNull() ? placeholder : jobs[i].image);
        box->setHint(photo.path.mid(photo.path.lastIndexOf(u'/') + 1));
        if (jobs[i].image.isNull())
            failures.append(jobs[i].error);
    }
    // The photo edits act on the slots as read, and on this item only.
    if (m_shown && m_shown->id == fill.id) {
        m_shown->slotRows = fill.rows;
        m_shown->photosShown = true;
    }
    if (!failures.isEmpty())
        throw PictureError(failures.join(u'\n'));
}

void TForm1::showEmptySlots(const QImage& placeholder)
{
    for (ImageBox* box : thumbnails()) {
        box->setImage(placeholder);
        box->setHint(emptyMark);
    }
}

void TForm1::forgetShownPhotos()
{
    // A placeholder that cannot be read leaves the slots blank; they still count as empty.
    QImage placeholder;
    try {
        placeholder = placeholderPicture(thumbnails()[0]->decodeSize());
    } catch (const PictureError&) {
    }
    showEmptySlots(placeholder);
}

ImageBox* TForm1::popupThumbnail() const
{
    return qobject_cast<ImageBox*>(m_popupControl.data());
}

int TForm1::popupSlot() const
{
    if (!m_popupControl)
        return 0;
    const QString name = m_popupControl->objectName();
    for (int slot = 1; slot <= 12; ++slot) {
        if (name == u"Image"_s + QString::number(slot + 1))
            return slot;
    }
    return 0;
}

void TForm1::PopupMenu1Popup()
{
    const ImageBox* box = popupThumbnail();
    if (!box)
        return;
    const bool empty = isEmptyMark(box->hint());
    ui->MenuItem9->setEnabled(!empty);
    ui->MenuItem7->setEnabled(!empty);
    ui->MenuItem11->setEnabled(!empty);
    ui->MenuItem6->setEnabled(empty);
}

void TForm1::MenuItem9Click()
{
    const int slot = popupSlot();
    if (slot == 0 || noCurrentItem())
        return;
    TImageShowForm viewer;
    viewer.Init(ZQuery1->fieldAsInteger(u"id"_s), slot);
    viewer.exec();
}

QString TForm1::prepareItemFolder(qint64 id, bool* created)
{
    if (!QFileInfo(FotoDir).isDir())
        QDir().mkdir(FotoDir); // a failure shows up as a failed copy
    const QString folder = itemFolder(id);
    const bool made = !QFileInfo(folder).isDir() && QDir().mkdir(folder);
    if (created)
        *created = made;
    return folder;
}

TForm1::PhotoTarget TForm1::photoTarget(qint64 id, const QString& picked, const QString& folder)
{
    const QStringList named = namesOfItem(ZQuery2.get(), id);
    const QString picture = QFileInfo(picked).canonicalFilePath();
    // A regular file there that is this very picture, or holds the same bytes, is shared instead of copied.
    const auto holdsPicture = [&](const QString& path) {
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile())
            return false;
        return (!picture.isEmpty() && info.canonicalFilePath() == picture) || sameContent(picked, path);
    };

    const QString name = ownName(picked);
    const int dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        // A file named as the empty-slot mark would make its slot look empty for good.
        if (n == 1 && isEmptyMark(name))
            continue;
        const QString candidate = n == 1 ? name : stem + u" ("_s + QString::number(n) + u')' + extension;
        const QString path = pathIn(folder, candidate);
        if (holdsPicture(path))
            return {candidate, path, false};
        // Free only when nothing stands there and no row names it, the slot's own old row included: its
        // file must stay until the new row is written.
        if (!entryExists(path) && !named.contains(candidate))
            return {candidate, path, true};
    }
}

QString TForm1::writeSlot(int slot, SlotWrite write, const QString& name)
{
    const qint64 id = m_shown->id;
    QList<PhotoRow>& shownRows = m_shown->slotRows[slot - 1];
    const auto run = [this, id, slot](const QString& sql, const QString& filename = {}) {
        ZQueryUpdate->close();
        ZQueryUpdate->clearParams();
        ZQueryUpdate->setSql(sql);
        ZQueryUpdate->setParam(u"data_id"_s, id);
        ZQueryUpdate->setParam(u"imageorder"_s, slot);
        if (!filename.isNull())
            ZQueryUpdate->setParam(u"filename"_s, filename);
    };

    const auto storedRows = [&] {
        run(u"SELECT id, filename FROM tvr_images WHERE data_id = :data_id AND image_order = :imageorder "
            "ORDER BY id"_s);
        ZQueryUpdate->open();
        QList<PhotoRow> rows;
        for (int row = 0; row < ZQueryUpdate->rowCount(); ++row)
            rows.append({ZQueryUpdate->value(row, 0).toLongLong(), ZQueryUpdate->value(row, 1).toString()});
        ZQueryUpdate->close();
        return rows;
    };

    // The checks and the write are one transaction: another copy of the program cannot write in between.
    ZConnectionUpdate->startTransaction();
    try {
        QString refusal;
        if (!itemAsShown())
            refusal = itemRefusal(itemChangedMessage, itemGoneMessage);
        else if (storedRows() != shownRows)
            refusal = photoChangedMessage;
        if (!refusal.isEmpty()) {
            ZConnectionUpdate->rollback();
            return refusal;
        }
        // A slot shown empty may hold rows whose files are gone: the new photo takes their place.
        if (write != SlotWrite::Replace && !shownRows.isEmpty()) {
            run(u"DELETE FROM tvr_images WHERE data_id = :data_id AND image_order = :imageorder"_s);
            ZQueryUpdate->execSql();
        }
        if (write == SlotWrite::Add) {
            run(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (:data_id, :filename, "
                ":imageorder)"_s,
                name);
            ZQueryUpdate->execSql();
        } else if (write == SlotWrite::Replace) {
            run(u"UPDATE tvr_images SET filename = :filename WHERE data_id = :data_id AND image_order = :imageorder"_s,
                name);
            ZQueryUpdate->execSql();
        }
        QList<PhotoRow> written = storedRows();
        ZConnectionUpdate->commit();
        shownRows = std::move(written);
        return {};
    } catch (...) {
        abandonWrites();
        throw;
    }
}

void TForm1::reportRefusedPhotoEdit(const QString& refusal)
{
    Application::showException(DatabaseError(refusal));
    // Only the slots differ from what is shown: they are shown as now stored; else the item as now stored.
    if (refusal == photoChangedMessage)
        refillSlots();
    else
        showItemAsStored();
}

void TForm1::removeOldPhoto(qint64 id, int slot, const QString& folder, const QString& old)
{
    const QString path = pathIn(folder, old);
    if (old.isEmpty() || !QFileInfo(path).isFile() || chkFilename(id, slot, old))
        return;
    pictureCache().forget(path);
    if (!Files::remove(path))
        MessageBox::message(this, u"Brak pliku "_s + old);
}

void TForm1::MenuItem6Click()
{
    changePhoto(false);
}

void TForm1::MenuItem7Click()
{
    changePhoto(true);
}

void TForm1::changePhoto(bool replacing)
{
    ImageBox* box = popupThumbnail();
    const int slot = popupSlot();
    if (!box || slot == 0 || noShownItem())
        return;
    const QString picked = FileDialog::getOpenPictureName(this);
    if (picked.isEmpty())
        return;
    // Reading a pipe would wait for a writer and a device may never end: only a regular file is opened.
    if (!QFileInfo(picked).isFile())
        throw PictureError(u"Nie można odczytać obrazu \"%1\": to nie jest zwykły plik"_s.arg(picked));
    // A file that is no readable picture is refused before anything changes.
    const QImage picture = decodeFitted(picked, box->decodeSize());
    const QString old = box->hint();
    const qint64 id = m_shown->id;
    bool folderIsNew = false;
    const QString folder = prepareItemFolder(id, &folderIsNew);

    // The new file is in place under a name nothing else held before its row is written, and the old one
    // goes only after: at no moment does a row name a missing file, or a stored photo lose its row.
    PhotoTarget target;
    QString refusal;
    {
        PhotoCopy copy(folder, folderIsNew);
        try {
            bool placed = false;
            // Another copy of the program may take the chosen name meanwhile: then the next free one is sought.
            for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
                target = photoTarget(id, picked, folder);
                if (!target.copy) {
                    placed = true;
                    break;
                }
                if (!copy.isMade() && !copy.make(picked))
                    break;
                const Files::Moved moved = copy.place(target.path);
                if (moved == Files::Moved::Failed)
                    break;
                placed = moved == Files::Moved::IntoPlace;
            }
            if (!placed) {
                MessageBox::message(this, u"Nie udało się skopiować pliku"_s);
                return;
            }
            refusal = writeSlot(slot, replacing ? SlotWrite::Replace : SlotWrite::Add, target.name);
        } catch (const DatabaseError& error) {
            MessageBox::message(this, QString::fromUtf8(error.what()));
            return;
        }
        if (refusal.isEmpty())
            copy.keep();
    }
    // Refused: the copy and the folder made for it are gone again.
    if (!refusal.isEmpty()) {
        reportRefusedPhotoEdit(refusal);
        return;
    }

    pictureCache().forget(target.path);
    box->setImage(picture);
    box->setHint(target.name);
    if (!replacing || old == target.name)
        return;
    try {
        removeOldPhoto(id, slot, folder, old);
    } catch (const DatabaseError& error) {
        // The new photo is stored; the old file stays, named by no row.
        MessageBox::message(this, QString::fromUtf8(error.what()));
    }
}

void TForm1::MenuItem11Click()
{
    ImageBox* box = popupThumbnail();
    const int slot = popupSlot();
    if (!box || slot == 0 || noShownItem())
        return;
    const QImage placeholder = placeholderPicture(box->decodeSize());
    const QString old = box->hint();
    const qint64 id = m_shown->id;

    const QString refusal = writeSlot(slot, SlotWrite::Remove, {});
    if (!refusal.isEmpty()) {
        reportRefusedPhotoEdit(refusal);
        return;
    }
    const QString folder = prepareItemFolder(id);

    box->setImage(placeholder);
    box->setHint(emptyMark);
    removeOldPhoto(id, slot, folder, old);
}

bool TForm1::chkFilename(qint64 dataId, int slot, const QString& name)
{
    ZQuery2->close();
    ZQuery2->clearParams();
    ZQuery2->setSql(u"SELECT * FROM tvr_images WHERE data_id = :data_id AND image_order <> :imageorder"_s);
    ZQuery2->setParam(u"data_id"_s, dataId);
    ZQuery2->setParam(u"imageorder"_s, slot);
    ZQuery2->open();
    bool found = false;
    for (int row = 0; row < ZQuery2->rowCount() && !found; ++row)
        found = ZQuery2->value(row, u"filename"_s).toString() == name;
    ZQuery2->close();
    return found;
}
