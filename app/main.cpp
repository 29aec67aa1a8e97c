#include "platform/application.h"
#include "kinds/rodzajdodaj.h"
#include "kinds/rodzaje.h"
#include "kinds/rodzajzmien.h"
#include "register/dodajprzedmiot.h"
#include "register/imageshow.h"
#include "register/main.h"

#include <QIcon>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    app.setWindowIcon(QIcon(u":/forms/images/mainicon.png"_s));

    Form1 = createForm<TForm1>();
    if (Form1->startupFailed()) {
        // No window and no box, as on a normal start that could not go on, but not a silent success.
        std::fprintf(stderr, "%s\n", Form1->startupFailure().toUtf8().constData());
        delete Form1;
        return 1;
    }

    // The hidden instances of the dialogs; every use of a dialog makes a fresh one.
    ImageShowForm = new TImageShowForm();
    DodajPrzedmiotForm = new TDodajPrzedmiotForm();
    EditRodzaje = createForm<TEditRodzaje>();
    DodajRodzaj = createForm<TDodajRodzaj>();
    ZmienRodzaj = createForm<TZmienRodzaj>();

    Form1->show();
    const int status = app.exec();
    // The dialogs' queries use the main window's connections, so the main window goes last.
    delete ZmienRodzaj;
    delete DodajRodzaj;
    delete EditRodzaje;
    delete DodajPrzedmiotForm;
    delete ImageShowForm;
    delete Form1;
    return status;
}
