#include "forms.h"

#include "kinds/rodzajdodaj.h"
#include "kinds/rodzaje.h"
#include "kinds/rodzajzmien.h"
#include "platform/application.h"
#include "register/dodajprzedmiot.h"
#include "register/imageshow.h"
#include "register/main.h"
#include "register/oprogramie.h"

namespace {

template <typename Form>
void make(Form*& global, const std::function<void(QWidget*)>& created)
{
    global = createForm<Form>();
    if (created)
        created(global);
}

// The dialogs that run nothing of their own when created.
template <typename Form>
void makePlain(Form*& global, const std::function<void(QWidget*)>& created)
{
    global = new Form();
    if (created)
        created(global);
}

} // namespace

void createForms(const std::function<void(QWidget*)>& created)
{
    make(Form1, created);
    if (Form1->startupFailed())
        return;
    makePlain(ImageShowForm, created);
    makePlain(DodajPrzedmiotForm, created);
    make(EditRodzaje, created);
    make(DodajRodzaj, created);
    make(OProgramie, created);
    make(ZmienRodzaj, created);
}

void freeForms()
{
    delete ZmienRodzaj;
    delete OProgramie;
    delete DodajRodzaj;
    delete EditRodzaje;
    delete DodajPrzedmiotForm;
    delete ImageShowForm;
    delete Form1;
}
