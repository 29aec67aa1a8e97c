#include "kindlookup.h"

#include "platform/application.h"
#include "platform/query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

void fillKindList(QComboBox* box, Query* query)
{
    const QString text = box->currentText();
    const auto keepText = qScopeGuard([box, text] {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    });
    box->clear();
    query->close();
    query->clearParams();
    query->setSql(u"SELECT id, nazwa FROM tvr_rodzaj ORDER BY nazwa"_s);
    query->open();
    QStringList names;
    names.reserve(query->rowCount());
    for (int row = 0; row < query->rowCount(); ++row)
        names.append(query->value(row, u"nazwa"_s).toString());
    box->addItems(names);
    query->close();
}

namespace {

// Runs a kind lookup on the borrowed query and gives the field of the last row delivered (null when
// none); the query's own statement is put back on the normal way out.
QVariant lastKindField(Query* query, const QString& sql, const QString& param, const QVariant& value,
                       const QString& field)
{
    const QString saved = query->sql();
    query->close();
    query->clearParams();
    query->setSql(sql);
    query->setParam(param, value);
    query->open();
    QVariant result;
    for (int row = 0; row < query->rowCount(); ++row)
        result = query->value(row, field);
    query->close();
    query->setSql(saved);
    return result;
}

} // namespace

qint64 kindIdByName(Query* query, const QString& name)
{
    if (name.isEmpty())
        return 0;
    return lastKindField(query, u"SELECT id, nazwa FROM tvr_rodzaj WHERE nazwa = :nazwa"_s, u"nazwa"_s, name, u"id"_s)
        .toLongLong();
}

QString kindNameById(Query* query, qint64 id)
{
    if (id == 0)
        return {};
    return lastKindField(query, u"SELECT id, nazwa FROM tvr_rodzaj WHERE id = :id"_s, u"id"_s, id, u"nazwa"_s)
        .toString();
}

namespace {

// Qt's box keeps its index while the user types over the entry's text.
const char* const typedProperty = "zeltKindTyped";

void setTyped(QComboBox* box, bool typed)
{
    box->setProperty(typedProperty, typed);
}

} // namespace

void trackKindTyping(QComboBox* box)
{
    // Typed text stays typed text: Qt would count a completed name, or a typed one that equals an
    // entry's once the field is left, as a pick.
    box->setCompleter(nullptr);
    QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    connectGuarded(box->lineEdit(), &QLineEdit::textEdited, box, [box] { setTyped(box, true); });
    connectGuarded(box, &QComboBox::activated, box, [box] { setTyped(box, false); });
}

int chosenKind(const QComboBox* box)
{
    if (box->property(typedProperty).toBool())
        return -1;
    return box->currentIndex();
}

void chooseKind(QComboBox* box, int index)
{
    if (index < 0) {
        // Qt's box would empty its text also when no entry was chosen.
        if (chosenKind(box) >= 0)
            box->setCurrentIndex(-1);
        return;
    }
    box->setCurrentIndex(index);
    box->setEditText(box->itemText(index));
    setTyped(box, false);
}

QString chosenKindName(const QComboBox* box)
{
    const int index = chosenKind(box);
    return index >= 0 ? box->itemText(index) : QString();
}
