#pragma once

#include "platform/formdialog.h"

#include <QPointer>

#include <memory>

class Query;

namespace Ui {
class TImageShowForm;
}

// The photo viewer: one slot of one item at a large size, stepping through the twelve slots. It only
// reads. Each use is a fresh instance: Init, then shown modally, then freed.
class TImageShowForm : public FormDialog
{
    Q_OBJECT

public:
    explicit TImageShowForm(QWidget* parent = nullptr);
    ~TImageShowForm() override;

    std::unique_ptr<Ui::TImageShowForm> ui;
    Query* ZQueryImages = nullptr; // the item's photo rows, on the main window's connection for reads

    // The item and the slot to show first; shows it.
    void Init(qint64 dataId, int imageOrder);

    qint64 dataId() const { return FDataId; }
    int imageOrder() const { return FImageOrder; }

public slots:
    void BTNextClick();
    void BTPrevClick();
    void BTCloseClick();
    void FormShow() override;

private:
    void ShowImage();

    qint64 FDataId = 0;
    int FImageOrder = 0;
};

// The hidden instance made at start-up; never shown.
extern QPointer<TImageShowForm> ImageShowForm;
