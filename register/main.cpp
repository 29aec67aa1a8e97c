/*
 * The main window lists items from tvr_data through ZQuery1 in the grid, and the search box
 * rewrites that query's statement. It holds two SQLite connections: ZConnection1 for reads, with
 * the list and kind queries, and ZConnectionUpdate for writes. Menus, the grid's and thumbnails'
 * popup menus, and buttons open the add dialog, the kinds dictionary, the about box and the
 * manual, or delete the current item. A deletion runs in one transaction, removes the row only
 * while it still holds the values last shown, then removes its photo rows, and removes the photo
 * folder only after the commit.
 */
#include "main.h"

#include "ui_main.h"

#include "addresses.h"
#include "dodajprzedmiot.h"
#include "items.h"
#include "kindlookup.h"
#include "kindsdictionary.h"
#include "opro.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/formdialog.h"
#include "platform/linklabel.h"
#include "platform/messagebox.h"
#include "platform/opener.h"
#include "platform/query.h"
#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>

using namespace Qt::StringLiterals;

QPointer<TForm1> Form1;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , ZConnection1(std::make_unique<Connection>(u"ZConnection1"_s))
    , ZConnectionUpdate(std::make_unique<Connection>(u"ZConnectionUpdate"_s))
    , ZQuery1(std::make_unique<Query>(ZConnection1.get()))
    , ZQuery2(std::make_unique<Query>(ZConnection1.get()))
    , ZQueryUpdate(std::make_unique<Query>(ZConnectionUpdate.get()))
{
    // The logo is decoded on a worker thread while the widgets are built; showEvent collects it.
    m_logo = std::async(std::launch::async, [] { return QImage(u":/forms/images/logo.png"_s); });
    ui->setupUi(this);
    // The font is set before the labels are sized, so they measure their text in it.
    setFont(formFont());
    for (QGroupBox* box : {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3})
        placeChildrenInClientArea(box);
    buildPopupMenus();
    // Labels take the width of their text, whatever the font.
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7,
                          ui->Label8, ui->Label9, ui->Label10, ui->Label11, ui->Label12})
        label->adjustSize();

    // The window keeps the size it was designed for; the status bar is part of its client area.
    ui->StatusBar1->setFixedHeight(18);
    const int menuHeight = ui->MainMenu1->sizeHint().height();
    // The menu's height is added so that 628 pixels stay below the menu; for example, a 22-pixel
    // menu gives 1332 by 650.
    fixAtCentre(this, {1332, 628 + menuHeight});

    // Both connections get the same protocol and properties.
    for (Connection* connection : {ZConnection1.get(), ZConnectionUpdate.get()}) {
        connection->setProtocol(u"sqlite"_s);
        connection->setProperties({u"RawStringEncoding=DB_CP"_s});
    }
    // Three columns: id at 40 pixels, nazwa at 290, is_active at the grid's default width; id is
    // the key field.
    ui->RxDBGrid1->setDataSource(
        ZQuery1.get(), {{u"id"_s, u"id"_s, 40}, {u"nazwa"_s, u"nazwa"_s, 290}, {u"is_active"_s, u"is_active"_s}},
        u"id"_s);

    connectAction(ZQuery1.get(), &Query::dataChanged, this, &TForm1::DataSource1DataChange);
    connectAction(ui->Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connectAction(ui->MenuItem5, &QAction::triggered, this, &TForm1::MenuItem5Click);
    connectAction(ClickWatcher::of(ui->Image1), &ClickWatcher::clicked, this, &TForm1::Image1Click);
    connectAction(ui->MenuItem3, &QAction::triggered, this, &TForm1::MenuItem3Click);
    connectAction(ui->MenuItem4, &QAction::triggered, this, &TForm1::MenuItem4Click);
    connectAction(ui->ECSwitch1, &Switch::toggled, this, &TForm1::ECSwitch1Change);
    connectAction(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectAction(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectAction(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectAction(ui->MenuItemDodaj, &QAction::triggered, this, &TForm1::MenuItemDodajClick);
    connectAction(ui->MenuItemUsun, &QAction::triggered, this, &TForm1::MenuItemUsunClick);
    connectAction(ui->MenuItem10, &QAction::triggered, this, &TForm1::MenuItem10Click);
    // A pick from the drop-down or typing in the box is a choice of kind that the save must honour.
    trackKindTyping(ui->ComboBox1);
    // m_kindTouched is set by a pick or by typing, and nothing in this file clears it.
    connectGuarded(ui->ComboBox1, &QComboBox::activated, this, [this] { m_kindTouched = true; });
    connectGuarded(ui->ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { m_kindTouched = true; });
}

// QMainWindow's destructor, which frees the child widgets, runs only after the member queries are
// destroyed, so the grid is taken out and deleted here first.
TForm1::~TForm1()
{
    // The widgets go before the queries they show.
    delete takeCentralWidget();
}

void TForm1::showEvent(QShowEvent* event)
{
    guarded([this] {
        // A future is no longer valid after get, so a second show skips it instead of calling get
        // again, which would be undefined.
        if (m_logo.valid())
            ui->Image1->setImage(m_logo.get());
    });
    QMainWindow::showEvent(event);
}

void TForm1::buildPopupMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addActions({ui->MenuItem9, ui->MenuItem6, ui->MenuItem7, ui->MenuItem11});
    PopupMenu1->addSeparator()->setObjectName(u"Separator1"_s);
    PopupMenu1->addAction(ui->MenuItem8);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    PopupMenu2->addActions({ui->MenuItemDodaj, ui->MenuItemUsun});
    PopupMenu2->addSeparator()->setObjectName(u"Separator2"_s);
    PopupMenu2->addAction(ui->MenuItemZakoncz);
    // The position arrives in viewport coordinates and is mapped to the screen from the viewport.
    connectGuarded(ui->RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { PopupMenu2->popup(ui->RxDBGrid1->viewport()->mapToGlobal(pos)); });

    connectAction(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    for (ImageBox* box : thumbnails()) {
        connectGuarded(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& pos) {
            // Remembers which thumbnail the menu was opened on, for the menu's entries to act on.
            m_popupControl = box;
            PopupMenu1->popup(box->mapToGlobal(pos));
        });
    }
    connectAction(ui->MenuItem9, &QAction::triggered, this, &TForm1::MenuItem9Click);
    connectAction(ui->MenuItem6, &QAction::triggered, this, &TForm1::MenuItem6Click);
    connectAction(ui->MenuItem7, &QAction::triggered, this, &TForm1::MenuItem7Click);
    connectAction(ui->MenuItem11, &QAction::triggered, this, &TForm1::MenuItem11Click);

    const QList<QAction*> options = ui->MenuItem1->actions();
    // Only when MenuItem1 holds exactly three actions is the middle one named as a separator.
    if (options.size() == 3)
        options[1]->setObjectName(u"Separator3"_s);
}

void TForm1::Edit1Change()
{
    const QString text = trimControls(ui->Edit1->text());
    ZQuery1->close();
    ZQuery1->clearParams();
    if (text.isEmpty()) {
        ZQuery1->setSql(itemListSql);
    } else {
        ZQuery1->setSql(itemSearchSql);
        // The text is wrapped in wildcards, so "abc" becomes "%abc%" and matches anywhere; a % or
        // _ typed by the user also acts as a wildcard.
        ZQuery1->setParam(u"wzorzec"_s, QString(u'%' + text + u'%'));
    }
    openList();
}

void TForm1::MenuItem5Click()
{
    close();
}

void TForm1::Image1Click()
{
    Opener::openUrl(QUrl(SiteUrl));
}

void TForm1::MenuItem3Click()
{
    // A folder of that name is no manual. Whether anything could open it is not examined.
    const QString local = localManualPath();
    // isFile is false both for a missing path and for a folder, and either case falls back to the
    // online manual.
    if (QFileInfo(local).isFile())
        Opener::openDocument(local);
    else
        Opener::openUrl(QUrl(ManualUrl));
}

void TForm1::MenuItem4Click()
{
    // Freed also when showing it raised an error, which goes on to the default error box.
    const std::unique_ptr<TOProgramie> about(createForm<TOProgramie>());
    about->exec();
}

void TForm1::Button1Click()
{
    showAddItemDialog();
}

void TForm1::MenuItemDodajClick()
{
    showAddItemDialog();
}

void TForm1::showAddItemDialog()
{
    // The dialog is made on the stack, with no parent, and is destroyed when exec returns.
    TDodajPrzedmiotForm dialog;
    dialog.exec();
}

void TForm1::MenuItem10Click()
{
    openKindsDictionary();
}

namespace {

// Removes an item's photo folder with everything in it. A folder that is itself a link loses the link
// only; links inside are removed as entries, never followed.
void removePhotoFolder(const QString& path)
{
    const QFileInfo folder(path);
    // A missing path, or one that is not a folder, is left alone. isDir follows links, so a link
    // to a folder passes this check and is then removed as a link only.
    if (!folder.isDir())
        return;
    if (folder.isSymLink())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

} // namespace

bool TForm1::noCurrentItem()
{
    if (!ZQuery1->isEmpty())
        return false;
    MessageBox::message(this, u"Brak zaznaczonego rekordu."_s);
    return true;
}

bool TForm1::noShownItem()
{
    if (noCurrentItem())
        return true;
    // A fill that failed showed nothing of the current row: nothing may act on it.
    if (m_shown && m_shown->photosShown && m_shown->id == ZQuery1->fieldAsInteger(u"id"_s))
        return false;
    MessageBox::message(this, u"Brak zaznaczonego rekordu."_s);
    return true;
}

void TForm1::MenuItemUsunClick()
{
    if (noShownItem())
        return;
    const QString nazwa = ZQuery1->fieldAsString(u"nazwa"_s);
    if (!MessageBox::confirm(this, u"Confirmation"_s, u"Skasować "_s + nazwa + u" wraz ze zdjęciami?"_s))
        return;
    // The id comes from the shown item, which the check above has matched to the current row.
    const qint64 id = m_shown->id;

    if (!QFileInfo(FotoDir).isDir())
        QDir().mkdir(FotoDir);

    // The rows go together or not at all, and only while the item is stored as shown; the pictures only once
    // the rows are gone for good.
    ZConnectionUpdate->startTransaction();
    QString refusal;
    try {
        bool deleted = false;
        // Without a shown row there are no values to compare against, so deleted stays false and
        // the refusal path is taken.
        if (m_shown->row) {
            ZQueryUpdate->close();
            ZQueryUpdate->clearParams();
            // The appended condition, bound with the shown values, makes the delete affect no row
            // when the item was changed or removed meanwhile.
            ZQueryUpdate->setSql(u"DELETE FROM tvr_data WHERE id = :id"_s + unchangedItemCondition());
            bindShownValues(ZQueryUpdate.get());
            ZQueryUpdate->execSql();
            deleted = ZQueryUpdate->rowsAffected() > 0;
        }
        // Photo rows are removed only once the item's row is gone, and both removals are committed
        // together.
        if (deleted) {
            ZQueryUpdate->close();
            ZQueryUpdate->clearParams();
            ZQueryUpdate->setSql(u"DELETE FROM tvr_images WHERE data_id = :data_id"_s);
            ZQueryUpdate->setParam(u"data_id"_s, id);
            ZQueryUpdate->execSql();
            ZQueryUpdate->close();
            ZConnectionUpdate->commit();
        } else {
            // One of the two deletion texts is chosen, then everything in the transaction is
            // rolled back.
            refusal = itemRefusal(deleteChangedMessage, deleteGoneMessage);
            ZConnectionUpdate->rollback();
        }
    } catch (...) {
        // Any error abandons the open writes before being passed on, so the transaction is not
        // left open.
        abandonWrites();
        throw;
    }
    if (!refusal.isEmpty()) {
        // After a refusal, nothing is removed from disk.
        Application::showException(DatabaseError(refusal));
        showItemAsStored();
        return;
    }
    // The folder goes only after the commit, so a rolled-back deletion keeps its pictures.
    removePhotoFolder(pathIn(FotoDir, QString::number(id)));

    ZQuery1->close();
    openList();
}

void TForm1::WypelnijCombo()
{
    fillKindList(ui->ComboBox1, ZQuery2.get());
}

qint64 TForm1::GetRodzajId(const QString& nazwa)
{
    // Returns 0 for an empty name or one that no kind has.
    return kindIdByName(ZQuery2.get(), nazwa);
}

QString TForm1::GetRodzajIdTxt(qint64 id)
{
    // Returns empty text for id 0 or an id that no kind has.
    return kindNameById(ZQuery2.get(), id);
}
