#pragma once

#include "platform/formdialog.h"

#include <QPointer>
#include <QVariant>

#include <memory>

class Query;

namespace Ui {
class TZmienRodzaj;
}

// Shows the name of the current kind of FDataSet and writes the edited name back to that row, exactly
// as typed, while the row still has the name shown; Accepted once the row is written.
class TZmienRodzaj : public FormDialog
{
    Q_OBJECT

public:
    explicit TZmienRodzaj(QWidget* parent = nullptr);
    ~TZmienRodzaj() override;

    std::unique_ptr<Ui::TZmienRodzaj> ui;
    Query* ZQuery1 = nullptr; // the update, on the main window's first connection

    // The dataset whose current row is renamed; not owned, set before showing.
    QPointer<Query> FDataSet;
    // The id of the kind read on showing; 64 bits, as ids typed into the dictionary's grid may be.
    qint64 FId = 0;
    // The name read on showing, NULL or not: the rename writes only while the kind still has it.
    QVariant FNazwa;

public slots:
    void FormCreate();
    void FormShow() override;
    void Button1Click();
    void Button2Click();
};

// The hidden instance made at start-up, or the dialog the kinds dictionary shows at the moment.
extern QPointer<TZmienRodzaj> ZmienRodzaj;
