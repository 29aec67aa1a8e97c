#pragma once

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSqlRecord>
#include <QString>

#include <array>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class Connection;
class ImageBox;
class Query;
class QMenu;

namespace Ui {
class TForm1;
}

// The main window: item list with search, detail panel, photo slots, and the program's two database
// connections. Creating it runs the start-up sequence (FormCreate).
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    std::unique_ptr<Ui::TForm1> ui;

    // Reads go through the first connection; item and photo writes through the second.
    std::unique_ptr<Connection> ZConnection1;
    std::unique_ptr<Connection> ZConnectionUpdate;
    // Declared after the connections they use, so that they go first.
    std::unique_ptr<Query> ZQuery1;      // the item list; its current row is the current item
    std::unique_ptr<Query> ZQuery2;      // working query of the kind lookups and the photo slots
    std::unique_ptr<Query> ZQueryUpdate; // item and photo writes

    QMenu* PopupMenu1 = nullptr; // on the photo thumbnails
    QMenu* PopupMenu2 = nullptr; // on the item grid

    // Set when the database could not be created at start-up: the program then ends with this reason.
    bool startupFailed() const { return !m_startupFailure.isEmpty(); }
    const QString& startupFailure() const { return m_startupFailure; }

    // The twelve photo slots, in their order.
    std::array<ImageBox*, 12> thumbnails() const;

    // Opens the item list with the statement in force. When that fails, the panel and the slots show what
    // they show on an empty list before the error goes on, so that nothing of an item not listed is left.
    void openList();

public slots:
    void FormCreate();
    void Edit1Change();
    void MenuItem5Click();
    void Image1Click();
    void MenuItem3Click();
    void MenuItem4Click();

    void DataSource1DataChange();
    void ECSwitch1Change();
    void Button2Click();
    void Button3Click();
    void Button1Click();
    void MenuItemDodajClick();
    void MenuItemUsunClick();
    void MenuItem10Click();

    void WypelnijZdjecia();
    void PopupMenu1Popup();
    void MenuItem9Click();
    void MenuItem6Click();
    void MenuItem7Click();
    void MenuItem11Click();
    // Whether a photo row of the item in a slot other than the given one names the file.
    bool chkFilename(qint64 dataId, int slot, const QString& name);

    void WypelnijCombo();
    qint64 GetRodzajId(const QString& nazwa);
    QString GetRodzajIdTxt(qint64 id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPopupMenus();
    // The panel and, when asked or when they show another row, the slots, from the current row; after a
    // failure nothing of the item is shown (forgetShownItem).
    void fillItem(bool photos);
    // The slots alone, read anew for the shown item.
    void refillSlots();
    void guardFill(const std::function<void()>& fill);
    // The twelve text fields and the kind box from the current row, read whole before any is shown; a failed
    // read leaves them empty, with nothing that a save could write.
    void showCurrentItem();
    void showItemFields(const QSqlRecord* row, int kindIndex);
    // After a fill that failed: nothing of the item is shown, and no write acts on it.
    void forgetShownItem();
    // What the slots' fill read of the current item: the rows of each slot, and the photos whose files are
    // there, in the order of their rows. None on an empty list.
    struct PhotoRow
    {
        qint64 id = 0;
        QString filename;
        friend bool operator==(const PhotoRow&, const PhotoRow&) = default;
    };
    struct SlotFill
    {
        struct Photo
        {
            int slot;
            QString path;
        };
        qint64 id = 0;
        std::array<QList<PhotoRow>, 12> rows;
        QList<Photo> photos;
    };
    std::optional<SlotFill> readSlots();
    // Shows what was read; throws PictureError for pictures that cannot be read, once every slot is shown.
    void showSlots(const SlotFill& fill);
    // Every slot shows the placeholder with the empty-slot mark.
    void showEmptySlots(const QImage& placeholder);
    // The slots empty, whatever they showed, for a fill that could not read the item.
    void forgetShownPhotos();
    // Rolls back the writes' transaction after a failure, whose own error goes on.
    void abandonWrites();
    void reopenList(const std::function<void()>& reopen);
    // After a write refused because the item is no longer stored as shown: the list and the item as stored
    // now, unless an edit of its fields is under way.
    void showItemAsStored();
    // The condition that the item's row is stored as the fill read it, appended to a WHERE on its id, and
    // the values it compares with.
    QString unchangedItemCondition() const;
    void bindShownValues(Query* query) const;
    // Whether the shown item's row is still stored as the fill read it, read on the writes' connection.
    bool itemAsShown();
    // What a write refused on the shown item says: that it was changed, or that it is gone.
    QString itemRefusal(const QString& changed, const QString& gone);
    void showAddItemDialog();

    // Where a picked picture is stored in the item's folder, and whether it must be copied there.
    struct PhotoTarget
    {
        QString name;
        QString path;
        bool copy = false;
    };
    ImageBox* popupThumbnail() const;
    int popupSlot() const;
    // On an empty list: says so and gives true, for the actions that need a current item.
    bool noCurrentItem();
    // Like noCurrentItem, and also when the last fill failed, so that nothing acts on an item not shown.
    bool noShownItem();
    static QString itemFolder(qint64 id);
    // Creates the photo folders that are missing; created tells whether the item's own folder was made now.
    static QString prepareItemFolder(qint64 id, bool* created = nullptr);
    PhotoTarget photoTarget(qint64 id, const QString& picked, const QString& folder);
    // What a photo edit writes into its slot's rows.
    enum class SlotWrite { Add, Replace, Remove };
    // Writes the slot's rows in one transaction, and only while the item and the slot's rows are stored as
    // the fill read them; otherwise writes nothing and gives the refusal's text. A database error is thrown.
    QString writeSlot(int slot, SlotWrite write, const QString& name);
    // A refused photo edit: its text, and the slots shown as now stored when the item itself is unchanged.
    void reportRefusedPhotoEdit(const QString& refusal);
    void changePhoto(bool replacing);
    void removeOldPhoto(qint64 id, int slot, const QString& folder, const QString& old);

    QString m_startupFailure;
    // The item whose values the last fill showed, as it was stored then (no row: it was gone). A save writes
    // onto that item only, and only while it is still stored so. None while the panel shows no item.
    struct ShownItem
    {
        qint64 id = 0;
        std::optional<QSqlRecord> row;
        // The photo rows of each slot as the slots' fill read them, by ascending row id; a photo edit writes
        // only while its slot's rows are still these. Not read yet: photosShown is false.
        std::array<QList<PhotoRow>, 12> slotRows;
        bool photosShown = false;
        qint64 kindId() const { return row ? row->value(QStringLiteral("rodzaj_id")).toLongLong() : 0; }
    };
    std::optional<ShownItem> m_shown;
    // Whether the user has picked or typed in the kind box since the last fill.
    bool m_kindTouched = false;
    // The thumbnail on which the photo menu was last opened.
    QPointer<QWidget> m_popupControl;
    // The large logo is decoded beside the start-up sequence and put in place when the window shows.
    std::future<QImage> m_logo;
};

extern QPointer<TForm1> Form1;
