#pragma once

#include "platform/memo.h"
#include "platform/query.h"

#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include <utility>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The item list's statement when no search is in force.
extern const QString itemListSql;

// Removes every character with a code of 32 or less from both ends.
QString trimControls(const QString& text);

// The forms were laid out for a compact face; this size keeps every caption inside its control.
QFont formFont();

// Positions inside a group box count from its client area, below the caption.
void placeChildrenInClientArea(QGroupBox* box);

// A text to bind: an empty field gives the empty text, never NULL (Qt binds a null string as NULL).
QString boundText(const QString& text);
// Shows a value in a one-line field from its start; QLineEdit::setText would show its end.
void setFieldText(QLineEdit* edit, const QString& text);

// Makes text typed into a kind box count as no chosen entry until an entry is picked again.
void trackKindTyping(QComboBox* box);
// Binds an item form's twelve texts, exactly as typed and never as NULL, to the parameters named for
// their columns (":nazwa", ":opis", ":marka", ... ":imei1", ":mac1" ...); the serial number goes to the
// parameter serialParam. Both item forms name their fields alike.
template <typename Form>
void bindItemTexts(Query* query, const Form& form, const QString& serialParam)
{
    query->setParam(QStringLiteral("nazwa"), boundText(form.Memo1->text()));
    query->setParam(QStringLiteral("opis"), boundText(form.Memo2->text()));
    query->setParam(serialParam, boundText(form.Edit6->text()));
    const std::pair<const char*, const QLineEdit*> fields[] = {
        {"marka", form.Edit2}, {"model", form.Edit3}, {"rozmiar", form.Edit4}, {"kolor", form.Edit5},
        {"imei1", form.Edit7}, {"imei2", form.Edit8}, {"mac1", form.Edit9},    {"mac2", form.Edit10},
        {"mac3", form.Edit11}};
    for (const auto& [name, edit] : fields)
        query->setParam(QString::fromLatin1(name), boundText(edit->text()));
}

// The entry chosen in a kind box, -1 for none.
int chosenKind(const QComboBox* box);
// Chooses the entry, showing its text; choosing none empties the text only when an entry was chosen.
void chooseKind(QComboBox* box, int index);
// The chosen entry's text, or the empty text when none is chosen.
QString chosenKindName(const QComboBox* box);

// The two checks of an item's input, in order: a name, then a serial number, each judged trimmed. The
// first that fails warns and moves the focus to its field; false then.
bool checkItemInput(QWidget* parent, Memo* name, QLineEdit* serial);

// The frame of the program's dialogs: a title and a close button, no minimise or maximise.
inline constexpr Qt::WindowFlags dialogFrame = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Gives a window the fixed size it was designed for and centres it on the screen.
void fixAtCentre(QWidget* window, QSize size);

// A fixed-size dialog of the program, in the form font and centred on the screen. It has no cancel
// button: Escape closes nothing, so that nothing typed is lost by it; the frame's close button closes
// it as Cancel.
class FormDialog : public QDialog
{
public:
    explicit FormDialog(QWidget* parent = nullptr);

protected:
    // Fixes the client area at its designed size and centres it; called once the form is set up.
    void fixSize(int width, int height);
    void keyPressEvent(QKeyEvent* event) override;
};
