#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class THelpForm;
}

// The manual window: its description is part of the form set, but nothing creates or opens it; the
// manual reaches the user as a document or a web page.
class THelpForm : public QDialog
{
    Q_OBJECT

public:
    explicit THelpForm(QWidget* parent = nullptr);
    ~THelpForm() override;

    std::unique_ptr<Ui::THelpForm> ui;
};
