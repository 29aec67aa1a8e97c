#pragma once

#include "platform/formdialog.h"

#include <QPointer>

#include <memory>

namespace Ui {
class TOProgramie;
}

// The about box. Each use is a fresh instance: created, shown modally and freed.
class TOProgramie : public FormDialog
{
    Q_OBJECT

public:
    explicit TOProgramie(QWidget* parent = nullptr);
    ~TOProgramie() override;

    std::unique_ptr<Ui::TOProgramie> ui;

public slots:
    void FormCreate();
    void Image1Click();
    void Image2Click();
    void Button1Click();
};

// The hidden instance made at start-up; never shown.
extern QPointer<TOProgramie> OProgramie;
