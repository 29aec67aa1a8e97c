#include "opro.h"

#include "ui_opro.h"

#include "addresses.h"

#include "platform/application.h"
#include "platform/linklabel.h"
#include "platform/opener.h"

#include <future>

using namespace Qt::StringLiterals;

QPointer<TOProgramie> OProgramie;

namespace {

struct StoredPictures
{
    QImage illustration;
    QImage logo;
};

// Decoded once per run, the two side by side: the hidden instance of start-up waits for them, every
// later about box shares them.
const StoredPictures& storedPictures()
{
    static const StoredPictures pictures = [] {
        auto logo = std::async(std::launch::async, [] { return QImage(u":/forms/images/logo.png"_s); });
        QImage illustration(u":/forms/images/illustration.png"_s);
        return StoredPictures{std::move(illustration), logo.get()};
    }();
    return pictures;
}

// The colour of an active window's title bar, which Qt's styles draw in the highlight colour.
QColor activeCaptionColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Active, QPalette::Highlight);
}

} // namespace

TOProgramie::TOProgramie(QWidget* parent)
    : FormDialog(parent, Escape::Closes)
    , ui(std::make_unique<Ui::TOProgramie>())
{
    ui->setupUi(this);
    fixSize(498, 570);

    ui->Image1->setImage(storedPictures().illustration);
    ui->Image2->setImage(storedPictures().logo);

    LinkLabel* link = ui->KLinkLabel1;
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setPixelSize(15);
    link->setFont(linkFont);
    const QColor caption = activeCaptionColor(this);
    QPalette linkPalette = link->palette();
    linkPalette.setColor(QPalette::WindowText, caption);
    link->setPalette(linkPalette);
    link->setLinkColor(caption);
    link->setUrl(SiteUrl);

    QFont bold = font();
    bold.setBold(true);
    ui->RxLabel1->setFont(bold);
    // Labels take the width of their text, whatever the font.
    ui->RxLabel1->adjustSize();
    ui->RxLabel2->adjustSize();

    connectAction(ClickWatcher::of(ui->Image1), &ClickWatcher::clicked, this, &TOProgramie::Image1Click);
    connectAction(ClickWatcher::of(ui->Image2), &ClickWatcher::clicked, this, &TOProgramie::Image2Click);
    connectAction(ui->Button1, &QPushButton::clicked, this, &TOProgramie::Button1Click);
}

TOProgramie::~TOProgramie() = default;

void TOProgramie::FormCreate()
{
    ui->Image1->setCursor(Qt::PointingHandCursor);
    ui->Image2->setCursor(Qt::PointingHandCursor);
}

void TOProgramie::Image1Click()
{
    Opener::openUrl(QUrl(SiteUrl));
}

void TOProgramie::Image2Click()
{
    Opener::openUrl(QUrl(SiteUrl));
}

void TOProgramie::Button1Click()
{
    close();
}
