#pragma once

#include "platform/formdialog.h"

#include <QPointer>

#include <memory>

class QMenu;
class Query;

namespace Ui {
class TEditRodzaje;
}

// The dictionary of equipment kinds: lists them, adds, renames and deletes them through its dialogs and
// question, and lets the user edit the list in place. Each opening is a fresh instance.
class TEditRodzaje : public FormDialog
{
    Q_OBJECT

public:
    explicit TEditRodzaje(QWidget* parent = nullptr);
    ~TEditRodzaje() override;

    std::unique_ptr<Ui::TEditRodzaje> ui;
    Query* ZQuery1 = nullptr; // the list
    Query* ZQuery2 = nullptr; // the delete, and the look-up that explains a refused one
    QMenu* PopupMenu1 = nullptr;

public slots:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void MenuItem1Click();
    void MenuItem2Click();
    void MenuItem3Click();

protected:
    // A row still being edited is written before the dictionary closes; when that fails it stays open.
    void closeEvent(QCloseEvent* event) override;

private:
    void addKind();
};

// The hidden instance made at start-up; never shown.
extern QPointer<TEditRodzaje> EditRodzaje;
