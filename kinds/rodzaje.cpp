/*
 * Kinds dictionary: an editable grid over tvr_rodzaj read through ZQuery1, with add, rename and
 * delete from buttons and a context menu. Each action first writes the grid's pending row and
 * stops if that fails. Once a child dialog accepts, or a delete goes through, ZQuery1 is reopened
 * so the grid shows the stored list. ZQuery2 runs the delete separately so ZQuery1's current row
 * stays readable until then. Closing is refused while the pending row cannot be written.
 */
#include "rodzaje.h"

#include "ui_Rodzaje.h"

#include "rodzajdodaj.h"
#include "rodzajzmien.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/datagrid.h"
#include "platform/messagebox.h"
#include "platform/query.h"
#include "register/kindsdictionary.h"
#include "register/main.h"

#include <QCloseEvent>
#include <QMenu>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

QPointer<TEditRodzaje> EditRodzaje;

TEditRodzaje::TEditRodzaje(QWidget* parent)
    : FormDialog(parent)
    , ui(std::make_unique<Ui::TEditRodzaje>())
{
    ui->setupUi(this);
    fixSize(275, 368);
    placeChildrenInClientArea(ui->GroupBox1);

    ZQuery1 = new Query(Form1->ZConnection1.get(), this);
    ZQuery1->setSql(u"SELECT * FROM tvr_rodzaj"_s);
    ZQuery2 = new Query(Form1->ZConnection1.get(), this);
    // The grid is editable, so the query is given the table its edited rows are written back to,
    // with id as the grid's key column.
    ZQuery1->setUpdateTable(u"tvr_rodzaj"_s);
    ui->RxDBGrid1->setEditable(true);
    ui->RxDBGrid1->setDataSource(ZQuery1, {{u"id"_s, u"id"_s, 50}, {u"nazwa"_s, u"nazwa"_s, 150}}, u"id"_s);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addActions({ui->MenuItem1, ui->MenuItem2, ui->MenuItem3});
    PopupMenu1->addSeparator()->setObjectName(u"Separator1"_s);
    PopupMenu1->addAction(ui->MenuItem4);
    // The request position is in viewport coordinates, so it is mapped through the viewport and
    // not through the grid itself.
    connectGuarded(ui->RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { PopupMenu1->popup(ui->RxDBGrid1->viewport()->mapToGlobal(pos)); });

    connectAction(ui->Button1, &QPushButton::clicked, this, &TEditRodzaje::Button1Click);
    connectAction(ui->Button2, &QPushButton::clicked, this, &TEditRodzaje::Button2Click);
    connectAction(ui->MenuItem1, &QAction::triggered, this, &TEditRodzaje::MenuItem1Click);
    connectAction(ui->MenuItem2, &QAction::triggered, this, &TEditRodzaje::MenuItem2Click);
    connectAction(ui->MenuItem3, &QAction::triggered, this, &TEditRodzaje::MenuItem3Click);
}

TEditRodzaje::~TEditRodzaje() = default;

void TEditRodzaje::FormCreate()
{
    ZQuery1->open();
}

void openKindsDictionary()
{
    // A fresh dictionary each time; its creation handler opens its list, and an error there still
    // leaves the dialog to open with an empty grid.
    const std::unique_ptr<TEditRodzaje> dictionary(createForm<TEditRodzaje>());
    // The unique_ptr deletes the dialog as soon as exec returns.
    dictionary->exec();
}

void TEditRodzaje::Button1Click()
{
    close();
}

void TEditRodzaje::closeEvent(QCloseEvent* event)
{
    bool written = false;
    // If writing the row fails or throws inside guarded, written stays false and the close is
    // ignored, so the unsaved edit is not lost.
    guarded([&] { written = ui->RxDBGrid1->writePendingRow(); });
    if (!written) {
        event->ignore();
        return;
    }
    FormDialog::closeEvent(event);
}

void TEditRodzaje::Button2Click()
{
    addKind();
}

void TEditRodzaje::MenuItem1Click()
{
    addKind();
}

void TEditRodzaje::addKind()
{
    // An edit that cannot be written stops the add, so reloading the list below cannot drop it.
    if (!ui->RxDBGrid1->writePendingRow())
        return;
    // The global names the dialog while it lives; it clears itself when the dialog goes.
    const std::unique_ptr<TDodajRodzaj> dialog(new TDodajRodzaj(this));
    DodajRodzaj = dialog.get();
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The grid follows only the finished list.
    ui->RxDBGrid1->setUpdatesEnabled(false);
    // The guard turns updates back on even when reopening the query throws.
    const auto updateAgain = qScopeGuard([this] { ui->RxDBGrid1->setUpdatesEnabled(true); });
    // Closing and reopening reads the table again, so the new row appears.
    ZQuery1->close();
    ZQuery1->open();
    ZQuery1->refresh();
    ui->RxDBGrid1->viewport()->update();
}

void TEditRodzaje::MenuItem2Click()
{
    if (!ui->RxDBGrid1->writePendingRow())
        return;
    // The grid's source is ZQuery1, set in the constructor; a missing source and an empty list
    // both get the same message.
    Query* dataSet = ui->RxDBGrid1->dataSource();
    if (!dataSet || dataSet->isEmpty()) {
        MessageBox::message(this, u"Brak zaznaczonego rekordu."_s);
        return;
    }
    const std::unique_ptr<TZmienRodzaj> dialog(new TZmienRodzaj(this));
    ZmienRodzaj = dialog.get();
    // The rename dialog works on the grid's current row through this data set.
    dialog->FDataSet = dataSet;
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The row number is kept so that, after the reload, the cursor goes back to the same position
    // in the list.
    const int recNo = ZQuery1->recNo();
    ZQuery1->close();
    ZQuery1->open();
    ZQuery1->setRecNo(recNo);
    ui->RxDBGrid1->viewport()->update();
}

void TEditRodzaje::MenuItem3Click()
{
    if (!ui->RxDBGrid1->writePendingRow())
        return;
    if (ZQuery1->isEmpty()) {
        MessageBox::message(this, u"Brak zaznaczonego rekordu."_s);
        return;
    }
    // The kind as the list shows it, NULL name and all: only that is deleted.
    const QVariant shownName = ZQuery1->field(u"nazwa"_s);
    const QString nazwa = shownName.toString();
    if (MessageBox::show(this, MessageBox::Question, u"Usuwanie rekordu"_s,
                         u"Czy na pewno usunąć: \""_s + nazwa + u"\" ?"_s, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The id is read before the delete, while ZQuery1 still stands on the chosen row.
    const qint64 id = ZQuery1->fieldAsInteger(u"id"_s);
    ZQuery2->close();
    ZQuery2->clearParams();
    // IS rather than = lets a NULL shown name match a NULL stored name, which = would never match.
    ZQuery2->setSql(u"DELETE FROM tvr_rodzaj WHERE id = :rodzaj_id AND nazwa IS :was_nazwa"_s);
    ZQuery2->setParam(u"rodzaj_id"_s, id);
    ZQuery2->setParam(u"was_nazwa"_s, shownName);
    ZQuery2->execSql();
    // Renamed or deleted by another copy of the program meanwhile: nothing deleted, the list left as it is.
    if (ZQuery2->rowsAffected() == 0)
        throw DatabaseError(idStored(ZQuery2, u"tvr_rodzaj"_s, id)
                                ? u"Nie usunięto: ten rodzaj został w międzyczasie zmieniony."_s
                                : u"Nie usunięto: tego rodzaju nie ma już w bazie danych."_s);
    // The list is reloaded only after a delete that removed a row; the throw above skips this.
    ZQuery1->close();
    ZQuery1->open();
    ui->RxDBGrid1->viewport()->update();
}
