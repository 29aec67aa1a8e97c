// The detail panel of the main window: the current item's fields, edit mode, save and discard.

#include "main.h"

#include "ui_main.h"

#include "formtools.h"

#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/query.h"

using namespace Qt::StringLiterals;

void TForm1::DataSource1DataChange()
{
    showCurrentItem();
    WypelnijZdjecia();
}

void TForm1::showCurrentItem()
{
    setMemoText(ui->Memo1, ZQuery1->fieldAsString(u"nazwa"_s));
    setMemoText(ui->Memo2, ZQuery1->fieldAsString(u"opis"_s));
    ui->Edit2->setText(ZQuery1->fieldAsString(u"marka"_s));
    ui->Edit3->setText(ZQuery1->fieldAsString(u"model"_s));
    ui->Edit4->setText(ZQuery1->fieldAsString(u"rozmiar"_s));
    ui->Edit5->setText(ZQuery1->fieldAsString(u"kolor"_s));
    ui->Edit6->setText(ZQuery1->fieldAsString(u"numer_ident"_s));
    ui->Edit7->setText(ZQuery1->fieldAsString(u"imei_1"_s));
    ui->Edit8->setText(ZQuery1->fieldAsString(u"imei_2"_s));
    ui->Edit9->setText(ZQuery1->fieldAsString(u"mac_1"_s));
    ui->Edit10->setText(ZQuery1->fieldAsString(u"mac_2"_s));
    ui->Edit11->setText(ZQuery1->fieldAsString(u"mac_3"_s));

    m_shownKindId = int(ZQuery1->fieldAsInteger(u"rodzaj_id"_s));
    m_kindTouched = false;
    chooseKind(ui->ComboBox1, ui->ComboBox1->findText(GetRodzajIdTxt(m_shownKindId)));
}

void TForm1::ECSwitch1Change()
{
    const bool editing = ui->ECSwitch1->isChecked();
    ui->Button3->setEnabled(editing);
    ui->Button2->setEnabled(editing);
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2})
        memo->setReadOnly(!editing);
    for (QLineEdit* edit : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9,
                            ui->Edit10, ui->Edit11})
        edit->setReadOnly(!editing);
    ui->ComboBox1->lineEdit()->setReadOnly(!editing);
}

void TForm1::Button2Click()
{
    if (!checkItemInput(this, ui->Memo1, ui->Edit6))
        return;
    if (noCurrentItem())
        return;
    ui->ECSwitch1->setChecked(false);

    const qint64 id = ZQuery1->fieldAsInteger(u"id"_s);
    try {
        // An item whose kind the user left alone keeps it, also when the kind list lacks its name.
        const int kind = m_kindTouched ? GetRodzajId(chosenKindName(ui->ComboBox1)) : m_shownKindId;

        ZQueryUpdate->close();
        ZQueryUpdate->clearParams();
        ZQueryUpdate->setSql(
            u"UPDATE tvr_data SET nazwa = :nazwa, opis = :opis, numer_ident = :serial, marka = :marka, model = :model, "
            "rozmiar = :rozmiar, kolor = :kolor, imei_1 = :imei1, imei_2 = :imei2, mac_1 = :mac1, mac_2 = :mac2, "
            "mac_3 = :mac3, rodzaj_id = :rodzaj_id WHERE id = :id"_s);
        bindItemTexts(ZQueryUpdate, *ui, u"serial"_s);
        ZQueryUpdate->setParam(u"rodzaj_id"_s, kind);
        ZQueryUpdate->setParam(u"id"_s, id);
        ZQueryUpdate->execSql();
        if (ZQueryUpdate->rowsAffected() == 0)
            throw DatabaseError(u"Nie zapisano zmian: tego przedmiotu nie ma już w bazie danych."_s);
    } catch (...) {
        // Nothing was written: the typed texts stay, editable, for another try.
        ui->ECSwitch1->setChecked(true);
        throw;
    }

    ZQuery1->close();
    ZQuery1->open();
    if (ZQuery1->locate(u"id"_s, id))
        ui->RxDBGrid1->setFocus();
}

void TForm1::Button3Click()
{
    showCurrentItem();
    ui->ECSwitch1->setChecked(false);
    ui->RxDBGrid1->setFocus();
}
