#pragma once

#include "platform/formdialog.h"

#include <QPointer>

#include <memory>

class Query;

namespace Ui {
class TDodajPrzedmiotForm;
}

// The add-item dialog: a new item's fields, stored as a new row on "✔ Zapisz". Each use is a fresh
// instance, shown modally and freed; its queries use the main window's connections.
class TDodajPrzedmiotForm : public FormDialog
{
    Q_OBJECT

public:
    explicit TDodajPrzedmiotForm(QWidget* parent = nullptr);
    ~TDodajPrzedmiotForm() override;

    std::unique_ptr<Ui::TDodajPrzedmiotForm> ui;

    Query* ZQuery1 = nullptr; // the insert, on the main window's connection for writes
    Query* ZQuery2 = nullptr; // the kind lookups, on its connection for reads

public slots:
    void FormShow() override;
    void Button2Click();
    void Button3Click();

    void WypelnijCombo();
    qint64 GetRodzajId(const QString& nazwa);
};

// The hidden instance made at start-up; never shown.
extern QPointer<TDodajPrzedmiotForm> DodajPrzedmiotForm;
