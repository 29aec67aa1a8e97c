/*
 * Dialog for adding a kind: FormShow empties and focuses the name box, Button1 cancels, and
 * Button2 inserts the entered name into tvr_rodzaj through its own query on the main window's
 * first connection, then accepts. The caller only has to check for Accepted before reloading its
 * list.
 */
#include "rodzajdodaj.h"

#include "ui_rodzajDodaj.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/query.h"
#include "register/main.h"

using namespace Qt::StringLiterals;

QPointer<TDodajRodzaj> DodajRodzaj;

TDodajRodzaj::TDodajRodzaj(QWidget* parent)
    : FormDialog(parent)
    , ui(std::make_unique<Ui::TDodajRodzaj>())
{
    ui->setupUi(this);
    fixSize(320, 125);
    ZQuery1 = new Query(Form1->ZConnection1.get(), this);
    connectAction(ui->Button1, &QPushButton::clicked, this, &TDodajRodzaj::Button1Click);
    connectAction(ui->Button2, &QPushButton::clicked, this, &TDodajRodzaj::Button2Click);
}

TDodajRodzaj::~TDodajRodzaj() = default;

void TDodajRodzaj::FormCreate()
{
}

void TDodajRodzaj::FormShow()
{
    ui->Edit1->clear();
    ui->Edit1->setFocus();
}

void TDodajRodzaj::Button1Click()
{
    reject();
}

void TDodajRodzaj::Button2Click()
{
    // A name that is empty after trimming is refused here, before any SQL runs, and the dialog
    // stays open for another try.
    const QString name = trimControls(ui->Edit1->text());
    if (name.isEmpty()) {
        MessageBox::warning(this, u"Wpisz nazwę rodzaju."_s);
        ui->Edit1->setFocus();
        return;
    }
    // The query is cleared before each insert so that no earlier statement or parameter is carried
    // into this one.
    ZQuery1->close();
    ZQuery1->clearParams();
    ZQuery1->setSql(u"INSERT INTO tvr_rodzaj (nazwa) VALUES (:nazwa)"_s);
    ZQuery1->setParam(u"nazwa"_s, name);
    ZQuery1->execSql();
    // Reached only after execSql returns, and addKind reloads the list only on this result.
    accept();
}
