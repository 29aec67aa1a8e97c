/*
 * Shows one photo slot of one item at a large size. Init stores the item and the slot, then calls
 * ShowImage. ShowImage reads the item's rows from tvr_images, finds the slot's file in the item's
 * photo folder, and loads it, or loads a placeholder when the slot has no row. Next and Prev step
 * through slots 1 to 12 and wrap around at the ends. The caption comes from the main window's
 * current row, not from FDataId.
 */
#include "imageshow.h"

#include "ui_ImageShow.h"

#include "main.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"
#include "store/paths.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QPointer<TImageShowForm> ImageShowForm;

TImageShowForm::TImageShowForm(QWidget* parent)
    : FormDialog(parent, Escape::Closes)
    , ui(std::make_unique<Ui::TImageShowForm>())
{
    ui->setupUi(this);
    fixSize(883, 582);
    placeChildrenInClientArea(ui->GroupBox1);

    ZQueryImages = new Query(Form1->ZConnection1.get(), this);

    connectAction(ui->BTNext, &QPushButton::clicked, this, &TImageShowForm::BTNextClick);
    connectAction(ui->BTPrev, &QPushButton::clicked, this, &TImageShowForm::BTPrevClick);
    connectAction(ui->BTClose, &QPushButton::clicked, this, &TImageShowForm::BTCloseClick);
}

TImageShowForm::~TImageShowForm() = default;

void TImageShowForm::Init(qint64 dataId, int imageOrder)
{
    FDataId = dataId;
    FImageOrder = imageOrder;
    ShowImage();
}

void TImageShowForm::ShowImage()
{
    const QString placeholder = noPhotoPath();
    // The folder is named after the item's id; for example, id 42 gives FotoDir/42.
    const QString folder = pathIn(FotoDir, QString::number(FDataId));
    // Read from Form1's current row, so Init must be given that row's id for the name to match.
    ui->RxLabel1->setText(Form1->ZQuery1->fieldAsString(u"nazwa"_s));
    ui->GroupBox1->setTitle(u"Zdjęcie nr: "_s + QString::number(FImageOrder));

    ZQueryImages->close();
    ZQueryImages->clearParams();
    ZQueryImages->setSql(u"SELECT * FROM tvr_images WHERE data_id = :id"_s);
    ZQueryImages->setParam(u"id"_s, FDataId);
    // All of the item's rows are fetched, and the loop below keeps only those of the current slot.
    ZQueryImages->open();
    // Cleared first, so after the missing-file message the viewer shows no stale picture.
    ui->Image1->clear();

    // The row the thumbnail shows: of the slot's rows whose file is there, the one delivered last.
    QString shown;
    QString missing;
    for (int row = 0; row < ZQueryImages->rowCount(); ++row) {
        if (ZQueryImages->value(row, u"image_order"_s) != QVariant(FImageOrder))
            continue;
        const QString path = pathIn(folder, ZQueryImages->value(row, u"filename"_s).toString());
        // A file that exists wins over any missing ones, whatever the row order; among several,
        // the last delivered is kept.
        if (QFileInfo(path).isFile())
            shown = path;
        else
            missing = path;
    }
    ZQueryImages->close();

    // An existing file is shown first, then a missing one is reported, and only a slot with no row
    // at all shows the placeholder.
    if (!shown.isEmpty())
        ui->Image1->loadFromFile(shown);
    else if (!missing.isEmpty())
        MessageBox::message(this, u"Brak pliku: "_s + missing);
    else
        ui->Image1->loadFromFile(placeholder);
}

void TImageShowForm::BTNextClick()
{
    // For example, slot 12 steps on to slot 1.
    if (++FImageOrder > 12)
        FImageOrder = 1;
    ShowImage();
}

void TImageShowForm::BTPrevClick()
{
    // Slot 1 steps back to slot 12.
    if (--FImageOrder < 1)
        FImageOrder = 12;
    ShowImage();
}

void TImageShowForm::BTCloseClick()
{
    close();
}

void TImageShowForm::FormShow()
{
    // With the focus on Next, Space steps to the next slot at once.
    ui->BTNext->setFocus();
}
