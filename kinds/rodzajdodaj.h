#pragma once

#include "platform/formdialog.h"

#include <QPointer>

#include <memory>

class Query;

namespace Ui {
class TDodajRodzaj;
}

// Asks for the name of a new kind and inserts it; Accepted once the row is written.
class TDodajRodzaj : public FormDialog
{
    Q_OBJECT

public:
    explicit TDodajRodzaj(QWidget* parent = nullptr);
    ~TDodajRodzaj() override;

    std::unique_ptr<Ui::TDodajRodzaj> ui;
    Query* ZQuery1 = nullptr; // the insert, on the main window's first connection

public slots:
    void FormCreate();
    void FormShow() override;
    void Button1Click();
    void Button2Click();
};

// The hidden instance made at start-up, or the dialog the kinds dictionary shows at the moment.
extern QPointer<TDodajRodzaj> DodajRodzaj;
