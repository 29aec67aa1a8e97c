#include "querysql.h"

#include "database.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {

// The statement without what follows its last token: a trailing ";", whitespace, "--" and "/* */" comments
// (SQLite lets the last one run to the end), which would otherwise swallow or break the wrapping.
QString innerStatement(const QString& sql)
{
    const qsizetype size = sql.size();
    qsizetype end = 0; // past the last token that is not ";"
    qsizetype i = 0;
    while (i < size) {
        const QChar c = sql[i];
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            i = sql.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < size && sql[i + 1] == u'*') {
            i = sql.indexOf(u"*/"_s, i + 2);
            if (i < 0)
                break;
            i += 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // Quoted text or a quoted name runs to its closing mark; a doubled mark stands for itself.
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < size) {
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < size && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            end = i;
        } else {
            end = ++i;
        }
    }
    return sql.left(end);
}

} // namespace

namespace querysql {

const QString keyParam = u":zelt_key"_s;

QString columnName(const QString& field)
{
    return u'`' + QString(field).replace(u'`', u"``"_s) + u'`';
}

DatabaseError noSuchColumn(const QString& name)
{
    return DatabaseError(u"no such column: "_s + name);
}

QString fromStatement(const QString& sql)
{
    return u" FROM (\n"_s + innerStatement(sql) + u"\n)"_s;
}

QSqlQuery runStatement(Connection* connection, const QString& sql,
                       const std::vector<std::pair<QString, QVariant>>& params)
{
    QSqlQuery query(connection->handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError::from(query.lastError());
    for (const auto& [name, value] : params)
        query.bindValue(name, value); // a name the statement lacks is passed over
    if (!query.exec())
        throw DatabaseError::from(query.lastError());
    return query;
}

} // namespace querysql
