/*
 * Builds the manual window's widgets from its form description.
 */
#include "help.h"

#include "ui_help.h"

THelpForm::THelpForm(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::THelpForm>())
{
    ui->setupUi(this);
}

THelpForm::~THelpForm() = default;
