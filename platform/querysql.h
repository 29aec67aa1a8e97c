#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class Connection;
class DatabaseError;

// The statement text the query's reading, filtering and row editing share.
namespace querysql {

// The parameter that carries a row's key in the statements of ours.
extern const QString keyParam;

// A name for a statement wrapped in ours. Back-quoted, unlike double-quoted, a name the statement lacks is
// an error ("no such column") instead of being read as a string literal of its own text.
QString columnName(const QString& field);

DatabaseError noSuchColumn(const QString& name);

// The statement as a table of ours: on a line of its own, so that nothing in it reaches our text.
QString fromStatement(const QString& sql);

// Prepares the statement, binds the parameters it names and runs it; DatabaseError when any of that fails.
QSqlQuery runStatement(Connection* connection, const QString& sql,
                       const std::vector<std::pair<QString, QVariant>>& params);

} // namespace querysql
