#pragma once

#include <QMainWindow>
#include <QString>

#include <QImage>

#include <future>
#include <memory>

class Connection;
class Query;
class QMenu;

namespace Ui {
class TForm1;
}

// The main window: item list with search, detail panel, photo slots, and the program's two database
// connections. Creating it runs the start-up sequence (FormCreate).
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    std::unique_ptr<Ui::TForm1> ui;

    // Reads go through the first connection; item and photo writes through the second.
    std::unique_ptr<Connection> ZConnection1;
    std::unique_ptr<Connection> ZConnectionUpdate;
    Query* ZQuery1 = nullptr;      // the item list; its current row is the current item
    Query* ZQuery2 = nullptr;      // working query of the kind lookups and the photo slots
    Query* ZQueryUpdate = nullptr; // item and photo writes

    QMenu* PopupMenu1 = nullptr; // on the photo thumbnails
    QMenu* PopupMenu2 = nullptr; // on the item grid

    // Set when the database could not be created at start-up: the program then ends with this reason.
    bool startupFailed() const { return !m_startupFailure.isEmpty(); }
    const QString& startupFailure() const { return m_startupFailure; }

public slots:
    void FormCreate();
    void Edit1Change();
    void MenuItem5Click();

    void WypelnijCombo();
    int GetRodzajId(const QString& nazwa);
    QString GetRodzajIdTxt(int id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeChildrenInClientAreas();
    void buildPopupMenus();

    QString m_startupFailure;
    // The large logo is decoded beside the start-up sequence and put in place when the window shows.
    std::future<QImage> m_logo;
};

extern TForm1* Form1;
