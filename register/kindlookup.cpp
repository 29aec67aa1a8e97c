#include "kindlookup.h"

#include "platform/query.h"

#include <QComboBox>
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
