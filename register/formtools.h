#pragma once

#include "platform/query.h"

#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextOption>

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

// A memo's text exactly as typed, its line breaks as line feeds. toPlainText would turn a no-break
// space into a blank.
QString memoText(const QPlainTextEdit* memo);
// Shows a stored text; a carriage return, alone or before a line feed, is one line break. The memo keeps
// its wrap mode fitting the text from then on (keepMemoWrapFitting).
void setMemoText(QPlainTextEdit* memo, const QString& text);

// Memos wrap at word boundaries. Along a run without a blank Qt looks for a boundary again at every line,
// which grows with the square of the run: minutes for a name of a million letters. A text holding a run
// longer than this wraps anywhere instead, which no line of the memos could show whole anyway.
inline constexpr qsizetype longestWordWrappedRun = 1000;
// True when the text holds more than longestWordWrappedRun characters in a row without a blank (a line
// break counts as one; a no-break space does not).
bool hasLongUnbrokenRun(const QString& text);
// The wrap mode for the text: at word boundaries, or anywhere for a long unbroken run.
QTextOption::WrapMode memoWrapMode(const QString& text);
// From now on the memo's wrap mode follows its text as it is set, typed or pasted, before the text is laid
// out. Calling it again does nothing.
void keepMemoWrapFitting(QPlainTextEdit* memo);

// A text to bind: an empty field gives the empty text, never NULL (Qt binds a null string as NULL).
QString boundText(const QString& text);

// Makes text typed into a kind box count as no chosen entry until an entry is picked again.
void trackKindTyping(QComboBox* box);
// Binds an item form's twelve texts, exactly as typed and never as NULL, to the parameters named for
// their columns (":nazwa", ":opis", ":marka", ... ":imei1", ":mac1" ...); the serial number goes to the
// parameter serialParam. Both item forms name their fields alike.
template <typename Form>
void bindItemTexts(Query* query, const Form& form, const QString& serialParam)
{
    query->setParam(QStringLiteral("nazwa"), boundText(memoText(form.Memo1)));
    query->setParam(QStringLiteral("opis"), boundText(memoText(form.Memo2)));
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
bool checkItemInput(QWidget* parent, QPlainTextEdit* name, QLineEdit* serial);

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
