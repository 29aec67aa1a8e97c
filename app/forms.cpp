/*
 * Makes the main window and six dialogs into their global QPointers, and deletes them. Each dialog
 * also joins a function-local list that freeForms empties from its end, so the dialogs go in
 * reverse creation order and the main window goes last.
 */
#include "forms.h"

#include "kinds/rodzajdodaj.h"
#include "kinds/rodzaje.h"
#include "kinds/rodzajzmien.h"
#include "platform/application.h"
#include "register/dodajprzedmiot.h"
#include "register/imageshow.h"
#include "register/main.h"
#include "register/opro.h"

#include <QList>
#include <QPointer>

#include <type_traits>

namespace {

// The hidden instances, owned here: the global references may later name a dialog made for one use.
QList<QPointer<QWidget>>& hiddenForms()
{
    static QList<QPointer<QWidget>> forms;
    return forms;
}

template <typename Form>
void make(QPointer<Form>& global, const std::function<void(QWidget*)>& created)
{
    global = createForm<Form>();
    // The main window is kept out of the list, since freeForms deletes it on its own after the
    // dialogs.
    if constexpr (!std::is_same_v<Form, TForm1>)
        hiddenForms().append(global.data());
    if (created)
        created(global);
}

// The dialogs that run nothing of their own when created.
template <typename Form>
void makePlain(QPointer<Form>& global, const std::function<void(QWidget*)>& created)
{
    global = new Form();
    hiddenForms().append(global.data());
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
    QList<QPointer<QWidget>>& forms = hiddenForms();
    // A dialog already destroyed elsewhere leaves a null QPointer, and deleting null does nothing.
    while (!forms.isEmpty())
        delete forms.takeLast().data();
    delete Form1.data();
}
