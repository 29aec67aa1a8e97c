#include "rodzajzmien.h"

#include "ui_rodzajzmien.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/query.h"
#include "register/main.h"

using namespace Qt::StringLiterals;

QPointer<TZmienRodzaj> ZmienRodzaj;

TZmienRodzaj::TZmienRodzaj(QWidget* parent)
    : FormDialog(parent)
    , ui(std::make_unique<Ui::TZmienRodzaj>())
{
    ui->setupUi(this);
    fixSize(320, 125);
    ZQuery1 = new Query(Form1->ZConnection1.get(), this);
    connectAction(ui->Button1, &QPushButton::clicked, this, &TZmienRodzaj::Button1Click);
    connectAction(ui->Button2, &QPushButton::clicked, this, &TZmienRodzaj::Button2Click);
}

TZmienRodzaj::~TZmienRodzaj() = default;

void TZmienRodzaj::FormCreate()
{
}

void TZmienRodzaj::FormShow()
{
    if (!FDataSet || FDataSet->isEmpty()) {
        ui->Edit1->clear();
    } else {
        FNazwa = FDataSet->field(u"nazwa"_s);
        ui->Edit1->setText(FNazwa.toString());
        FId = FDataSet->fieldAsInteger(u"id"_s);
    }
    ui->Edit1->setFocus();
}

void TZmienRodzaj::Button1Click()
{
    reject();
}

void TZmienRodzaj::Button2Click()
{
    ZQuery1->close();
    ZQuery1->clearParams();
    // Only over the name shown: a rename saved meanwhile by another copy of the program is never undone.
    ZQuery1->setSql(u"UPDATE tvr_rodzaj SET nazwa = :nazwa WHERE id = :data_id AND nazwa IS :was_nazwa"_s);
    ZQuery1->setParam(u"data_id"_s, FId);
    ZQuery1->setParam(u"was_nazwa"_s, FNazwa);
    // Written exactly as typed, the empty text included (as '', never NULL).
    ZQuery1->setParam(u"nazwa"_s, boundText(ui->Edit1->text()));
    ZQuery1->execSql();
    // A kind changed or deleted meanwhile is not renamed: that is not reported as done.
    if (ZQuery1->rowsAffected() == 0)
        throw DatabaseError(idStored(ZQuery1, u"tvr_rodzaj"_s, FId)
                                ? u"Nie zapisano zmian: ten rodzaj został w międzyczasie zmieniony."_s
                                : u"Nie zapisano zmian: tego rodzaju nie ma już w bazie danych."_s);
    accept();
}
