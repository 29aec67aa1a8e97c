/*
 * Collects a new item's twelve texts and a kind, checks the name and serial number, and inserts
 * one row into tvr_data through the main window's write connection. After the insert it reloads
 * the main window's list and closes. FormShow empties every field and refills the kind list before
 * the name field takes the focus. The kind is looked up by name on the read query, so no pick, or
 * text typed over an entry, is stored as kind 0.
 */
#include "dodajprzedmiot.h"

#include "ui_DodajPrzedmiot.h"

#include "items.h"
#include "kindlookup.h"
#include "main.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/query.h"

using namespace Qt::StringLiterals;

// A QPointer turns null by itself once the instance it points at is destroyed.
QPointer<TDodajPrzedmiotForm> DodajPrzedmiotForm;

TDodajPrzedmiotForm::TDodajPrzedmiotForm(QWidget* parent)
    : FormDialog(parent)
    , ui(std::make_unique<Ui::TDodajPrzedmiotForm>())
{
    ui->setupUi(this);
    // Comes after setupUi, because it sets the form font that the label sizing below measures
    // with.
    fixSize(566, 597);
    placeChildrenInClientArea(ui->GroupBox1);
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7,
                          ui->Label8, ui->Label9, ui->Label10, ui->Label11})
        label->adjustSize();

    // From here on, text typed into the box makes chosenKindName empty until an entry is picked
    // again.
    trackKindTyping(ui->ComboBox1);

    // Both queries are parented to the dialog and are freed with it; Form1 must already exist,
    // since its connections are borrowed.
    ZQuery1 = new Query(Form1->ZConnectionUpdate.get(), this);
    ZQuery2 = new Query(Form1->ZConnection1.get(), this);

    connectAction(ui->Button2, &QPushButton::clicked, this, &TDodajPrzedmiotForm::Button2Click);
    connectAction(ui->Button3, &QPushButton::clicked, this, &TDodajPrzedmiotForm::Button3Click);
}

TDodajPrzedmiotForm::~TDodajPrzedmiotForm() = default;

void TDodajPrzedmiotForm::FormShow()
{
    forEachItemField(*ui, [](auto* field, const ItemText&) { field->clear(); });
    // fillKindList keeps the box's text but leaves no entry chosen.
    WypelnijCombo();
    ui->Memo1->setFocus();
}

void TDodajPrzedmiotForm::Button2Click()
{
    if (!checkItemInput(this, ui->Memo1, ui->Edit6))
        return;
    // An empty name from chosenKindName makes kindIdByName return 0.
    const qint64 kind = GetRodzajId(chosenKindName(ui->ComboBox1));

    // Closing the query and clearing its parameters keeps values from an earlier statement out of
    // this insert.
    ZQuery1->close();
    ZQuery1->clearParams();
    ZQuery1->setSql(
        u"INSERT INTO tvr_data (osoba_id, rodzaj_id, nazwa, opis, numer_ident, marka, model, rozmiar, kolor, imei_1, "
        "imei_2, mac_1, mac_2, mac_3) VALUES ( :osoba_id, :rodzaj_id, :nazwa, :opis, :numer_ident, :marka, :model, "
        ":rozmiar, :kolor, :imei1, :imei2, :mac1, :mac2, :mac3 )"_s);
    // A new item is always stored with osoba_id 0.
    ZQuery1->setParam(u"osoba_id"_s, 0);
    ZQuery1->setParam(u"rodzaj_id"_s, kind);
    // The serial number goes to ":numer_ident"; the other eleven texts go to the parameters named
    // in itemTexts.
    bindItemTexts(ZQuery1, *ui, u"numer_ident"_s);
    ZQuery1->execSql();

    // The item is stored: a reload that fails is shown, and the dialog closes all the same, so that a
    // second click cannot store the item twice.
    guarded([] {
        Form1->ZQuery1->close();
        Form1->openList();
        Form1->ZQuery1->refresh();
    });
    // accept ends the modal exec with Accepted.
    accept();
}

void TDodajPrzedmiotForm::Button3Click()
{
    close();
}

void TDodajPrzedmiotForm::WypelnijCombo()
{
    fillKindList(ui->ComboBox1, ZQuery2);
}

qint64 TDodajPrzedmiotForm::GetRodzajId(const QString& nazwa)
{
    return kindIdByName(ZQuery2, nazwa);
}
