// The detail panel of the main window: the current item's fields, edit mode, save and discard.

#include "main.h"

#include "ui_main.h"

#include "items.h"
#include "kindlookup.h"

#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"

using namespace Qt::StringLiterals;

namespace {

// The save's parameter of the serial number.
constexpr QStringView serialParam = u"serial";

// The columns that the panel shows and the save writes, with the parameter each is written from: the
// twelve texts, then the kind.
constexpr std::array<ItemText, itemTexts.size() + 1> savedColumns = [] {
    std::array<ItemText, itemTexts.size() + 1> columns;
    for (std::size_t i = 0; i < itemTexts.size(); ++i) {
        const ItemText& text = itemTexts[i];
        columns[i] = {text.column, text.param.isEmpty() ? serialParam : text.param};
    }
    columns.back() = {u"rodzaj_id", u"rodzaj_id"};
    return columns;
}();

QVariant columnValue(const QSqlRecord& row, const QString& column)
{
    const int index = row.indexOf(column);
    if (index < 0)
        throw DatabaseError(u"no such column: "_s + column);
    return row.value(index);
}

bool sameValues(const QSqlRecord& a, const QSqlRecord& b)
{
    for (const ItemText& column : savedColumns) {
        const QVariant first = columnValue(a, column.column.toString());
        const QVariant second = columnValue(b, column.column.toString());
        if (first != second || first.isNull() != second.isNull())
            return false;
    }
    return true;
}

} // namespace

// Every write onto the shown item carries this, so that a change saved meanwhile by another copy of the
// program is never undone, and an item that took a deleted item's id is never written as if it were that one.
QString TForm1::unchangedItemCondition() const
{
    QString unchanged;
    for (const ItemText& column : savedColumns)
        unchanged += u" AND "_s + column.column.toString() + u" IS :was_"_s + column.param.toString();
    return unchanged;
}

void TForm1::bindShownValues(Query* query) const
{
    query->setParam(u"id"_s, m_shown->id);
    for (const ItemText& column : savedColumns)
        query->setParam(u"was_"_s + column.param.toString(), columnValue(*m_shown->row, column.column.toString()));
}

bool TForm1::itemAsShown()
{
    if (!m_shown->row)
        return false;
    ZQueryUpdate->close();
    ZQueryUpdate->clearParams();
    ZQueryUpdate->setSql(u"SELECT id FROM tvr_data WHERE id = :id"_s + unchangedItemCondition());
    bindShownValues(ZQueryUpdate.get());
    ZQueryUpdate->open();
    const bool unchanged = !ZQueryUpdate->isEmpty();
    ZQueryUpdate->close();
    return unchanged;
}

QString TForm1::itemRefusal(const QString& changed, const QString& gone)
{
    return idStored(ZQueryUpdate.get(), u"tvr_data"_s, m_shown->id) ? changed : gone;
}

void TForm1::DataSource1DataChange()
{
    fillItem(true);
}

void TForm1::fillItem(bool photos)
{
    guardFill([&] {
        std::optional<SlotFill> photoRows;
        {
            // The item and its slots are read as one state of the register, so that what another copy of the
            // program writes meanwhile shows in both or in neither.
            ReadTransaction read(ZConnection1.get());
            showCurrentItem();
            // Without a fresh read of the slots, they are filled anew when they are not the shown row's.
            if (photos || (m_shown && !m_shown->photosShown))
                photoRows = readSlots();
            read.finish();
        }
        if (photoRows)
            showSlots(*photoRows);
    });
}

void TForm1::refillSlots()
{
    m_shown->photosShown = false;
    guardFill([&] { WypelnijZdjecia(); });
}

void TForm1::guardFill(const std::function<void()>& fill)
{
    try {
        fill();
    } catch (const PictureError&) {
        // Pictures that cannot be read are reported once the slots are filled: the fill itself went through.
        if (!m_shown || !m_shown->photosShown)
            forgetShownItem();
        throw;
    } catch (...) {
        forgetShownItem();
        throw;
    }
}

void TForm1::forgetShownItem()
{
    // Nothing of the item shown before may stay beside an empty panel.
    m_shown.reset();
    showItemFields(nullptr, -1);
    forgetShownPhotos();
}

void TForm1::openList()
{
    reopenList([this] { ZQuery1->open(); });
}

void TForm1::reopenList(const std::function<void()>& reopen)
{
    try {
        reopen();
    } catch (...) {
        // The list is closed and empty now, and so is what shows its current item.
        showCurrentItem();
        throw;
    }
}

void TForm1::showItemAsStored()
{
    // Typed edits stay for the user to save elsewhere or let go ("Zakończ bez zapisu" shows the item anew).
    if (!ui->ECSwitch1->isChecked())
        reopenList([this] { ZQuery1->refresh(); });
}

void TForm1::showCurrentItem()
{
    m_kindTouched = false;
    if (ZQuery1->isEmpty()) {
        m_shown.reset();
        showItemFields(nullptr, -1);
        return;
    }
    ShownItem shown;
    QString kindName;
    try {
        shown.id = ZQuery1->fieldAsInteger(u"id"_s);
        shown.row = ZQuery1->readCurrentRow();
        // A statement that lacks one of the columns fails here, before anything is shown.
        if (shown.row) {
            for (const ItemText& column : savedColumns)
                columnValue(*shown.row, column.column.toString());
        }
        kindName = GetRodzajIdTxt(shown.kindId());
    } catch (...) {
        m_shown.reset();
        showItemFields(nullptr, -1);
        throw;
    }
    // The slots stay as read while the item is the same one, stored the same; the fill reads them anew anyway.
    if (m_shown && m_shown->id == shown.id && m_shown->photosShown && m_shown->row.has_value() == shown.row.has_value()
        && (!shown.row || sameValues(*m_shown->row, *shown.row))) {
        shown.slotRows = m_shown->slotRows;
        shown.photosShown = true;
    }
    // An item deleted meanwhile shows empty, and its save says that it is gone.
    m_shown = std::move(shown);
    showItemFields(m_shown->row ? &*m_shown->row : nullptr, m_shown->row ? ui->ComboBox1->findText(kindName) : -1);
}

void TForm1::showItemFields(const QSqlRecord* row, int kindIndex)
{
    forEachItemField(*ui, [row](auto* field, const ItemText& text) {
        setFieldText(field, row ? row->value(text.column.toString()).toString() : QString());
    });
    chooseKind(ui->ComboBox1, kindIndex);
}

void TForm1::ECSwitch1Change()
{
    const bool editing = ui->ECSwitch1->isChecked();
    ui->Button3->setEnabled(editing);
    ui->Button2->setEnabled(editing);
    forEachItemField(*ui, [editing](auto* field, const ItemText&) { field->setReadOnly(!editing); });
    ui->ComboBox1->lineEdit()->setReadOnly(!editing);
}

void TForm1::Button2Click()
{
    if (!checkItemInput(this, ui->Memo1, ui->Edit6))
        return;
    if (noShownItem())
        return;
    const qint64 id = m_shown->id;
    ui->ECSwitch1->setChecked(false);

    try {
        if (!m_shown->row)
            throw DatabaseError(itemGoneMessage);
        // An item whose kind the user left alone keeps it, also when the kind list lacks its name.
        const qint64 kind = m_kindTouched ? GetRodzajId(chosenKindName(ui->ComboBox1)) : m_shown->kindId();

        ZQueryUpdate->close();
        ZQueryUpdate->clearParams();
        QStringList set;
        for (const ItemText& column : savedColumns)
            set.append(column.column.toString() + u" = :"_s + column.param.toString());
        ZQueryUpdate->setSql(u"UPDATE tvr_data SET "_s + set.join(u", "_s) + u" WHERE id = :id"_s
                             + unchangedItemCondition());
        bindShownValues(ZQueryUpdate.get());
        bindItemTexts(ZQueryUpdate.get(), *ui, serialParam.toString());
        ZQueryUpdate->setParam(u"rodzaj_id"_s, kind);
        ZQueryUpdate->execSql();
        if (ZQueryUpdate->rowsAffected() == 0)
            throw DatabaseError(itemRefusal(itemChangedMessage, itemGoneMessage));
    } catch (...) {
        // Nothing was written: the typed texts stay, editable, for another try.
        ui->ECSwitch1->setChecked(true);
        throw;
    }

    ZQuery1->close();
    openList();
    if (ZQuery1->locate(u"id"_s, id))
        ui->RxDBGrid1->setFocus();
}

void TForm1::abandonWrites()
{
    try {
        ZQueryUpdate->close();
        ZConnectionUpdate->rollback();
    } catch (const DatabaseError&) {
        // The error on its way out is the one to show.
    }
}

void TForm1::Button3Click()
{
    fillItem(false);
    ui->ECSwitch1->setChecked(false);
    ui->RxDBGrid1->setFocus();
}
