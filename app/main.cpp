#include "register/main.h"
#include "app/forms.h"
#include "platform/application.h"

#include <QIcon>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    app.setWindowIcon(QIcon(u":/forms/images/mainicon.png"_s));

    createForms();
    if (Form1->startupFailed()) {
        // No window and no box, as on a normal start that could not go on, but not a silent success.
        std::fprintf(stderr, "%s\n", Form1->startupFailure().toUtf8().constData());
        freeForms();
        return 1;
    }

    Form1->show();
    const int status = app.exec();
    freeForms();
    return status;
}
