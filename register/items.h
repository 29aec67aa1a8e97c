#pragma once

#include "platform/memo.h"
#include "platform/query.h"

#include <QLineEdit>
#include <QString>
#include <QStringView>

#include <array>

class QWidget;

// The item list's statement when no search is in force, and the search's, whose pattern is the
// parameter "wzorzec".
extern const QString itemListSql;
extern const QString itemSearchSql;

// What a write onto an item that another copy of the program deleted meanwhile says, and one onto an item
// that it changed; the same for a deletion.
extern const QString itemGoneMessage;
extern const QString itemChangedMessage;
extern const QString deleteGoneMessage;
extern const QString deleteChangedMessage;

// One of an item's twelve texts: the column it is stored in and the parameter the statements bind it to.
// The serial number's parameter is named by each statement itself.
struct ItemText
{
    QStringView column;
    QStringView param;
};

// The twelve texts in the order the statements write them (forEachItemField).
inline constexpr std::array<ItemText, 12> itemTexts = {{{u"nazwa", u"nazwa"},
                                                        {u"opis", u"opis"},
                                                        {u"numer_ident", u""},
                                                        {u"marka", u"marka"},
                                                        {u"model", u"model"},
                                                        {u"rozmiar", u"rozmiar"},
                                                        {u"kolor", u"kolor"},
                                                        {u"imei_1", u"imei1"},
                                                        {u"imei_2", u"imei2"},
                                                        {u"mac_1", u"mac1"},
                                                        {u"mac_2", u"mac2"},
                                                        {u"mac_3", u"mac3"}}};

// Calls visit(field, text) for each of an item form's twelve fields, a Memo or a QLineEdit, with the text
// it holds, in the order of itemTexts. Both item forms name their fields alike.
template <typename Ui, typename Visit>
void forEachItemField(const Ui& ui, Visit&& visit)
{
    visit(ui.Memo1, itemTexts[0]);
    visit(ui.Memo2, itemTexts[1]);
    const std::array<QLineEdit*, 10> edits = {ui.Edit6, ui.Edit2, ui.Edit3, ui.Edit4,  ui.Edit5,
                                              ui.Edit7, ui.Edit8, ui.Edit9, ui.Edit10, ui.Edit11};
    for (std::size_t i = 0; i < edits.size(); ++i)
        visit(edits[i], itemTexts[i + 2]);
}

// Shows a value in a field from its start; QLineEdit::setText would show its end.
void setFieldText(QLineEdit* edit, const QString& text);
void setFieldText(Memo* memo, const QString& text);

// Binds an item form's twelve texts, exactly as typed and never as NULL, to their parameters; the serial
// number goes to the parameter serialParam.
template <typename Ui>
void bindItemTexts(Query* query, const Ui& ui, const QString& serialParam)
{
    forEachItemField(ui, [&](const auto* field, const ItemText& text) {
        query->setParam(text.param.isEmpty() ? serialParam : text.param.toString(), boundText(field->text()));
    });
}

// The two checks of an item's input, in order: a name, then a serial number, each judged trimmed. The
// first that fails warns and moves the focus to its field; false then.
bool checkItemInput(QWidget* parent, Memo* name, QLineEdit* serial);
