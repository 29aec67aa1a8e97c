/*
 * Defines the item list's statements, the refusal texts for writes and deletions that find the row
 * changed or gone, the field setters, and the input check. The search matches a pattern against
 * the name or the serial number.
 */
#include "items.h"

#include "platform/formdialog.h"
#include "platform/messagebox.h"

using namespace Qt::StringLiterals;

const QString itemListSql = u"SELECT * FROM tvr_data"_s;
// One named parameter appears twice, so a single bound pattern serves both comparisons.
const QString itemSearchSql = u"SELECT * FROM tvr_data WHERE nazwa LIKE :wzorzec OR numer_ident LIKE :wzorzec"_s;
const QString itemGoneMessage = u"Nie zapisano zmian: tego przedmiotu nie ma już w bazie danych."_s;
const QString itemChangedMessage = u"Nie zapisano zmian: ten przedmiot został w międzyczasie zmieniony."_s;
const QString deleteGoneMessage = u"Nie usunięto: tego przedmiotu nie ma już w bazie danych."_s;
const QString deleteChangedMessage = u"Nie usunięto: ten przedmiot został w międzyczasie zmieniony."_s;

void setFieldText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

// A Memo takes the text as it is; there is no cursor to move back.
void setFieldText(Memo* memo, const QString& text)
{
    memo->setText(text);
}

bool checkItemInput(QWidget* parent, Memo* name, QLineEdit* serial)
{
    // Name before serial number: only the first failing check warns and takes the focus.
    if (trimControls(name->text()).isEmpty()) {
        MessageBox::warning(parent, u"Wpisz nazwę przedmiotu."_s);
        name->setFocus();
        return false;
    }
    if (trimControls(serial->text()).isEmpty()) {
        MessageBox::warning(parent, u"Wpisz numer seryjny przedmiotu\nlub \"-\" jeśli brak."_s);
        serial->setFocus();
        return false;
    }
    return true;
}
