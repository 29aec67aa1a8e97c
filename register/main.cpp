#include "main.h"

#include "ui_main.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/query.h"

#include <QGroupBox>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

namespace {

const QString itemListSql = u"SELECT * FROM tvr_data"_s;
const QString itemSearchSql = u"SELECT * FROM tvr_data WHERE nazwa LIKE :wzorzec OR numer_ident LIKE :wzorzec"_s;

// Removes every character with a code of 32 or less from both ends.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , ZConnection1(std::make_unique<Connection>(u"ZConnection1"_s))
    , ZConnectionUpdate(std::make_unique<Connection>(u"ZConnectionUpdate"_s))
{
    m_logo = std::async(std::launch::async, [] { return QImage(u":/forms/images/logo.png"_s); });
    ui->setupUi(this);
    // The form was laid out for a compact face; this size keeps every caption inside its control.
    QFont formFont(u"Sans"_s);
    formFont.setPointSizeF(8.5);
    setFont(formFont);
    placeChildrenInClientAreas();
    buildPopupMenus();
    // Labels take the width of their text, whatever the font.
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7,
                          ui->Label8, ui->Label9, ui->Label10, ui->Label11, ui->Label12})
        label->adjustSize();

    // The window keeps the size it was designed for; the status bar is part of its client area.
    ui->StatusBar1->setFixedHeight(18);
    const int menuHeight = ui->MainMenu1->sizeHint().height();
    setFixedSize(1332, 628 + menuHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    for (Connection* connection : {ZConnection1.get(), ZConnectionUpdate.get()}) {
        connection->setProtocol(u"sqlite"_s);
        connection->setProperties({u"RawStringEncoding=DB_CP"_s});
    }
    ZQuery1 = new Query(ZConnection1.get(), this);
    ZQuery2 = new Query(ZConnection1.get(), this);
    ZQueryUpdate = new Query(ZConnectionUpdate.get(), this);

    ui->RxDBGrid1->setDataSource(ZQuery1, {{u"id"_s, u"id"_s, 40}, {u"nazwa"_s, u"nazwa"_s, 290}, {u"is_active"_s, u"is_active"_s}},
                                 u"id"_s);

    connectAction(ui->Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connectAction(ui->MenuItem5, &QAction::triggered, this, &TForm1::MenuItem5Click);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
    // The widgets and queries go before the connections they use.
    delete takeCentralWidget();
    delete ZQueryUpdate;
    delete ZQuery2;
    delete ZQuery1;
}

void TForm1::showEvent(QShowEvent* event)
{
    if (m_logo.valid())
        ui->Image1->setImage(m_logo.get());
    QMainWindow::showEvent(event);
}

void TForm1::placeChildrenInClientAreas()
{
    // Positions inside a group box count from its client area, below the caption.
    for (QGroupBox* box : {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3}) {
        const QMargins margins = box->contentsMargins();
        const QPoint offset(margins.left(), margins.top());
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(child->pos() + offset);
    }
}

void TForm1::buildPopupMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addActions({ui->MenuItem9, ui->MenuItem6, ui->MenuItem7, ui->MenuItem11});
    PopupMenu1->addSeparator()->setObjectName(u"Separator1"_s);
    PopupMenu1->addAction(ui->MenuItem8);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    PopupMenu2->addActions({ui->MenuItemDodaj, ui->MenuItemUsun});
    PopupMenu2->addSeparator()->setObjectName(u"Separator2"_s);
    PopupMenu2->addAction(ui->MenuItemZakoncz);
    connect(ui->RxDBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(ui->RxDBGrid1->viewport()->mapToGlobal(pos)); });

    const QList<QAction*> options = ui->MenuItem1->actions();
    if (options.size() == 3)
        options[1]->setObjectName(u"Separator3"_s);
}

void TForm1::Edit1Change()
{
    const QString text = trimControls(ui->Edit1->text());
    ZQuery1->close();
    ZQuery1->clearParams();
    if (text.isEmpty()) {
        ZQuery1->setSql(itemListSql);
    } else {
        ZQuery1->setSql(itemSearchSql);
        ZQuery1->setParam(u"wzorzec"_s, QString(u'%' + text + u'%'));
    }
    ZQuery1->open();
}

void TForm1::MenuItem5Click()
{
    close();
}

void TForm1::WypelnijCombo()
{
    // Only the entries change: the box keeps its text and has no entry chosen, also after an error.
    const QString text = ui->ComboBox1->currentText();
    const auto keepText = qScopeGuard([this, text] {
        ui->ComboBox1->setCurrentIndex(-1);
        ui->ComboBox1->setEditText(text);
    });
    ui->ComboBox1->clear();
    ZQuery2->close();
    ZQuery2->clearParams();
    ZQuery2->setSql(u"SELECT id, nazwa FROM tvr_rodzaj ORDER BY nazwa"_s);
    ZQuery2->open();
    QStringList names;
    names.reserve(ZQuery2->rowCount());
    for (int row = 0; row < ZQuery2->rowCount(); ++row)
        names.append(ZQuery2->value(row, u"nazwa"_s).toString());
    ui->ComboBox1->addItems(names);
    ZQuery2->close();
}

namespace {

// Runs a kind lookup on the borrowed working query and gives the field of the last row delivered (null
// when none); the query's own statement is put back on the normal way out.
QVariant lastKindField(Query* query, const QString& sql, const QString& param, const QVariant& value,
                       const QString& field)
{
    const QString saved = query->sql();
    query->close();
    query->clearParams();
    query->setSql(sql);
    query->setParam(param, value);
    query->open();
    QVariant result;
    for (int row = 0; row < query->rowCount(); ++row)
        result = query->value(row, field);
    query->close();
    query->setSql(saved);
    return result;
}

} // namespace

int TForm1::GetRodzajId(const QString& nazwa)
{
    if (nazwa.isEmpty())
        return 0;
    // With several kinds of one name the last row delivered, the highest id, wins.
    return lastKindField(ZQuery2, u"SELECT id, nazwa FROM tvr_rodzaj WHERE nazwa = :nazwa"_s, u"nazwa"_s, nazwa,
                         u"id"_s)
        .toInt();
}

QString TForm1::GetRodzajIdTxt(int id)
{
    if (id == 0)
        return {};
    return lastKindField(ZQuery2, u"SELECT id, nazwa FROM tvr_rodzaj WHERE id = :id"_s, u"id"_s, id, u"nazwa"_s)
        .toString();
}
