#pragma once

#include "register/formtools.h"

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
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// The hidden instance made at start-up, or the dialog the kinds dictionary shows at the moment.
extern TDodajRodzaj* DodajRodzaj;
