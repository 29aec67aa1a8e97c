#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TOProgramie;
class THelpForm;
}

// The organisation's web site, opened by the logos, the illustration and the about box's link.
extern const QString SiteUrl;
// The online manual, for when there is no local one; already percent-encoded.
extern const QString ManualUrl;

// The local manual: help/index.html in the folder of the program's executable.
QString localManualPath();
// Test seam: takes the given folder for the executable's; the empty text gives back the real one.
void setProgramFolder(const QString& folder);

// The about box. Each use is a fresh instance: created, shown modally and freed.
class TOProgramie : public QDialog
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
extern TOProgramie* OProgramie;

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
