// The start-up sequence, run while the main window is created.

#include "main.h"

#include "ui_main.h"

#include "items.h"

#include "platform/database.h"
#include "platform/query.h"
#include "store/funkcje.h"
#include "store/paths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void TForm1::FormCreate()
{
    DataDir = homeFolder() + u"zelt"_s;
    if (!QFileInfo(DataDir).isDir())
        QDir().mkdir(DataDir); // a failure shows up in the log lines below

    FotoDir = DataDir + u"/foto"_s;
    const QString noPhoto = noPhotoPath();
    if (!QFileInfo(FotoDir).isDir()) {
        QDir().mkdir(FotoDir);
        GenerateNoPhotoImage(noPhoto, 1024, 682);
    }
    // Also redraws a placeholder that is missing from an existing folder, or that the first try failed on.
    if (!QFileInfo(noPhoto).isFile())
        GenerateNoPhotoImage(noPhoto, 1024, 682);

    ui->Button3->setEnabled(false);
    ui->Button2->setEnabled(false);

    if (ZConnection1->isConnected())
        ZConnection1->disconnect();

    const QString databaseFile = DataDir + u"/zelt_rovan.db"_s;
    if (!QFileInfo(databaseFile).isFile()) {
        QString failure;
        if (!CreateDatabase(*ZConnection1, databaseFile, &failure)) {
            m_startupFailure = failure;
            return;
        }
    }

    for (Connection* connection : {ZConnection1.get(), ZConnectionUpdate.get()})
        connection->setProtocol(u"sqlite"_s);
    for (Connection* connection : {ZConnection1.get(), ZConnectionUpdate.get()})
        connection->setDatabase(databaseFile);

    if (ZQuery1->isOpen())
        ZQuery1->close();
    if (ZConnection1->isConnected())
        ZConnection1->disconnect();

    // A recorded setting of the connection only: texts are never cut to this length.
    ZConnection1->setProperty(u"Undefined_Varchar_AsString_Length"_s, u"255"_s);
    ZConnection1->connect();

    WypelnijCombo();

    ZQuery1->clearParams();
    ZQuery1->setSql(itemListSql);
    ZQuery1->open();

    forEachItemField(*ui, [](auto* field, const ItemText&) { field->setReadOnly(true); });
    ui->ComboBox1->lineEdit()->setReadOnly(true);

    ui->Image1->setCursor(Qt::PointingHandCursor);
}
