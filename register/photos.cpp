// The twelve photo slots of the main window: the fill, the pop-up menu and the photo edits.

#include "main.h"

#include "ui_main.h"

#include "imageshow.h"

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

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString emptyMark = u"nofo.png"_s;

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

// A copy of a picked picture in the item's folder, made under a temporary name and moved to its own
// name only once its row is written; a copy never committed is removed.
class PhotoCopy
{
public:
    PhotoCopy(const QString& picked, const QString& target, bool needed)
        : m_target(target)
    {
        if (!needed) {
            m_ok = true;
            return;
        }
        const QFileInfo info(target);
        m_temporary = info.absolutePath() + u"/.zelt-"_s + QUuid::createUuid().toString(QUuid::Id128) + u".tmp"_s;
        m_ok = QFile::copy(picked, m_temporary);
        if (!m_ok)
            discard();
    }
    ~PhotoCopy() { discard(); }
    PhotoCopy(const PhotoCopy&) = delete;
    PhotoCopy& operator=(const PhotoCopy&) = delete;

    bool ok() const { return m_ok; }

    // Puts the copy in place, replacing a file of that name; false when it could not.
    bool commit()
    {
        if (m_temporary.isEmpty())
            return true;
        const bool moved = std::rename(QFile::encodeName(m_temporary).constData(),
                                       QFile::encodeName(m_target).constData())
                           == 0;
        discard();
        return moved;
    }

private:
    void discard()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(std::exchange(m_temporary, QString()));
    }

    QString m_target;
    QString m_temporary;
    bool m_ok = false;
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
    if (ZQuery1->isEmpty())
        return;
    const std::array<ImageBox*, 12> boxes = thumbnails();
    for (ImageBox* box : boxes)
        box->clear();
    const qint64 id = ZQuery1->fieldAsInteger(u"id"_s);
    const QString folder = itemFolder(id);
    const QSize size = boxes[0]->decodeSize();
    const QImage placeholder = pictureCache().fitted(pathIn(FotoDir, emptyMark), size);
    for (ImageBox* box : boxes) {
        box->setImage(placeholder);
        box->setHint(emptyMark);
    }

    const QString saved = ZQuery2->sql();
    ZQuery2->close();
    ZQuery2->clearParams();
    ZQuery2->setSql(u"SELECT * FROM tvr_images WHERE data_id = :data_id"_s);
    ZQuery2->setParam(u"data_id"_s, id);
    ZQuery2->open();
    struct Shown
    {
        int slot;
        QString name;
    };
    QList<PictureJob> jobs;
    QList<Shown> shown;
    for (int row = 0; row < ZQuery2->rowCount(); ++row) {
        const QString path = pathIn(folder, ZQuery2->value(row, u"filename"_s).toString());
        if (!QFileInfo(path).isFile())
            continue;
        const int slot = ZQuery2->value(row, u"image_order"_s).toInt();
        if (slot < 1 || slot > 12)
            continue;
        jobs.append({path, {}, {}});
        shown.append({slot, path.mid(path.lastIndexOf(u'/') + 1)});
    }
    ZQuery2->close();
    ZQuery2->setSql(saved);

    // Decoded side by side, applied in the order of the rows, so that the later row of a slot wins.
    decodeAll(jobs, size, pictureCache());
    QStringList failures;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        ImageBox* box = boxes[shown[i].slot - 1];
        // An unreadable photo still names its slot, so that it can be replaced or removed.
        box->setImage(jobs[i].image.isNull() ? placeholder : jobs[i].image);
        box->setHint(shown[i].name);
        if (jobs[i].image.isNull())
            failures.append(jobs[i].error);
    }
    if (!failures.isEmpty())
        throw PictureError(failures.join(u'\n'));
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

QString TForm1::prepareItemFolder(qint64 id)
{
    if (!QFileInfo(FotoDir).isDir())
        QDir().mkdir(FotoDir); // a failure shows up as a failed copy
    const QString folder = itemFolder(id);
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return folder;
}

bool TForm1::itemNamesFile(qint64 id, const QString& name)
{
    ZQuery2->close();
    ZQuery2->clearParams();
    ZQuery2->setSql(u"SELECT filename FROM tvr_images WHERE data_id = :data_id AND filename = :filename"_s);
    ZQuery2->setParam(u"data_id"_s, id);
    ZQuery2->setParam(u"filename"_s, name);
    ZQuery2->open();
    const bool named = !ZQuery2->isEmpty();
    ZQuery2->close();
    return named;
}

TForm1::PhotoTarget TForm1::photoTarget(qint64 id, int slot, const QString& picked, const QString& folder)
{
    const QString name = ownName(picked);
    const QString picture = QFileInfo(picked).canonicalFilePath();
    const auto isPicked = [&](const QString& path) {
        return !picture.isEmpty() && QFileInfo(path).canonicalFilePath() == picture;
    };
    const QString path = pathIn(folder, name);
    // Another slot's photo of this name is shared only when it is this very picture; a file named as the
    // empty-slot mark would make its slot look empty for good.
    bool ownNameFree = !isEmptyMark(name);
    if (ownNameFree && chkFilename(id, slot, name))
        ownNameFree = isPicked(path) || (QFileInfo(path).isFile() && sameContent(picked, path));
    if (ownNameFree)
        return {name, path, !isPicked(path)};

    const int dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + u" ("_s + QString::number(n) + u')' + extension;
        const QString candidatePath = pathIn(folder, candidate);
        if (!QFileInfo::exists(candidatePath) && !QFileInfo(candidatePath).isSymLink()
            && !itemNamesFile(id, candidate))
            return {candidate, candidatePath, true};
    }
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
    if (!box || slot == 0 || noCurrentItem())
        return;
    const QString picked = FileDialog::getOpenPictureName(this);
    if (picked.isEmpty())
        return;
    // A file that is no readable picture is refused before anything changes.
    const QImage picture = decodeFitted(picked, box->decodeSize());
    const QString old = box->hint();
    const qint64 id = ZQuery1->fieldAsInteger(u"id"_s);
    const QString folder = prepareItemFolder(id);
    const PhotoTarget target = photoTarget(id, slot, picked, folder);

    PhotoCopy copy(picked, target.path, target.copy);
    if (!copy.ok()) {
        MessageBox::message(this, u"Nie udało się skopiować pliku"_s);
        return;
    }
    ZQueryUpdate->close();
    ZQueryUpdate->clearParams();
    ZQueryUpdate->setParam(u"data_id"_s, id);
    ZQueryUpdate->setParam(u"filename"_s, target.name);
    ZQueryUpdate->setParam(u"imageorder"_s, slot);
    if (replacing) {
        ZQueryUpdate->setSql(
            u"UPDATE tvr_images SET filename = :filename WHERE data_id = :data_id AND image_order = :imageorder"_s);
        ZQueryUpdate->execSql();
    }
    // A slot without a row gets one, so that the new photo is never lost.
    if (!replacing || ZQueryUpdate->rowsAffected() == 0) {
        ZQueryUpdate->close();
        ZQueryUpdate->setSql(u"INSERT INTO tvr_images (data_id, filename, image_order) VALUES (:data_id, :filename, "
                             ":imageorder)"_s);
        ZQueryUpdate->execSql();
    }
    ZQueryUpdate->close();
    pictureCache().forget(target.path);
    if (!copy.commit()) {
        MessageBox::message(this, u"Nie udało się skopiować pliku"_s);
        return;
    }
    box->setImage(picture);
    box->setHint(target.name);
    if (replacing && old != target.name)
        removeOldPhoto(id, slot, folder, old);
}

void TForm1::MenuItem11Click()
{
    ImageBox* box = popupThumbnail();
    const int slot = popupSlot();
    if (!box || slot == 0 || noCurrentItem())
        return;
    const QImage placeholder = pictureCache().fitted(pathIn(FotoDir, emptyMark), box->decodeSize());
    const QString old = box->hint();
    const qint64 id = ZQuery1->fieldAsInteger(u"id"_s);
    const QString folder = prepareItemFolder(id);

    ZQueryUpdate->close();
    ZQueryUpdate->clearParams();
    ZQueryUpdate->setSql(u"DELETE FROM tvr_images WHERE data_id = :data_id AND image_order = :imageorder"_s);
    ZQueryUpdate->setParam(u"data_id"_s, id);
    ZQueryUpdate->setParam(u"imageorder"_s, slot);
    ZQueryUpdate->execSql();
    ZQueryUpdate->close();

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
