#pragma once

#include <functional>

class QWidget;

// Creates the program's seven forms in their order, each running its creation handler: the main window
// first, whose start-up sequence the others' queries rely on, then the hidden instances of the dialogs.
// When the main window could not create the database, no further form is made. created, when given,
// hears of each form as it is made.
void createForms(const std::function<void(QWidget*)>& created = {});

// Frees the forms; the dialogs first, since their queries use the main window's connections.
void freeForms();
