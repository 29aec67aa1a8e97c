/*
 * Filters a query's rows and lists a column's distinct values. passingRows resolves each filter's
 * field to a column once, then keeps the indexes of the rows that pass every test. setFilters uses
 * it on an open query to rebuild the row list, keeps the current source row when it still passes,
 * and emits the reset, current-row and data signals in order. On a closed query it only stores the
 * filters. distinctValues splits a column's non-empty values into numbers, texts and byte arrays,
 * then sorts each group and drops duplicates.
 */
#include "query.h"

#include "database.h"
#include "querysql.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace querysql;

namespace {

// Only null and a zero-length string count as empty; 0, false or an empty byte array do not.
bool isEmptyValue(const QVariant& value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

std::vector<int> Query::passingRows(const QList<RowFilter>& filters, const QStringList& fieldNames,
                                    const QList<QVariantList>& columns, int rowCount)
{
    // Each filter is turned into a pointer to its column before the row loop, so no name is looked
    // up per row.
    struct Test
    {
        const QVariantList* column;
        RowFilter::Match match;
        QVariant value;
    };
    std::vector<Test> tests;
    for (const RowFilter& filter : filters) {
        const qsizetype column = fieldNames.indexOf(filter.field);
        // Every filter is resolved before any row is tested, so one unknown or empty field fails
        // the whole call with nothing returned.
        if (filter.field.isEmpty() || column < 0)
            throw noSuchColumn(filter.field);
        tests.push_back({&columns[column], filter.match, filter.value});
    }

    std::vector<int> rows;
    rows.reserve(size_t(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        bool passes = true;
        // The tests are joined by AND, and the first failing one ends the row's check; with no
        // filters every row from 0 to rowCount - 1 passes.
        for (const Test& test : tests) {
            const QVariant& value = (*test.column)[row];
            switch (test.match) {
            case RowFilter::Match::Empty:
                passes = isEmptyValue(value);
                break;
            case RowFilter::Match::NotEmpty:
                passes = !isEmptyValue(value);
                break;
            case RowFilter::Match::Equal:
                // A null cell never matches Equal, even when the filter's value is null as well.
                passes = !value.isNull() && value == test.value;
                break;
            }
            if (!passes)
                break;
        }
        if (passes)
            rows.push_back(row);
    }
    return rows;
}

void Query::setFilters(const QList<RowFilter>& filters)
{
    if (filters == m_filters)
        return;
    // A filter could hide the row being edited; it is written or given up first.
    if (m_pending)
        throw DatabaseError(u"Najpierw zapisz albo cofnij zmiany wiersza."_s);
    if (!m_open) {
        // Checked against the fields when the rows are read.
        m_filters = filters;
        return;
    }
    // The new rows are worked out whole before anything changes, so a bad filter leaves everything as it was.
    std::vector<int> rows = passingRows(filters, m_fieldNames, m_columns, m_rowCount);
    m_filters = filters;
    // The current row's source index is taken before m_rows is replaced, so it can be looked up
    // among the new rows; when it is not found, the first passing row becomes current, or -1 when
    // none pass.
    const int oldSource = m_current >= 0 ? m_rows[m_current] : -1;
    emit rowsAboutToReset();
    m_rows = std::move(rows);
    m_current = oldSource >= 0 ? rowOf(oldSource) : -1;
    if (m_current < 0 && !m_rows.empty())
        m_current = 0;
    const int newSource = m_current >= 0 ? m_rows[m_current] : -1;
    // The record is dropped only when a different source row ends up current, while
    // currentRowChanged is emitted even then, since the same source row may sit at a new position.
    if (newSource != oldSource)
        m_record.reset();
    emit rowsReset();
    emit currentRowChanged(m_current);
    if (newSource != oldSource)
        emit dataChanged();
}

QVariantList Query::distinctValues(const QString& field) const
{
    const int column = keptColumn(field);
    if (column < 0)
        return {};
    // Each kind of value is sorted with its own ordering and returned as its own group.
    std::vector<QVariant> numbers;
    std::vector<QString> texts;
    std::vector<QByteArray> blobs;
    {
        // Most columns repeat their values, so only the distinct ones get sorted.
        QSet<QString> seenTexts;
        for (const QVariant& value : m_columns[column]) {
            if (isEmptyValue(value))
                continue;
            switch (value.typeId()) {
            case QMetaType::QString: {
                const QString text = value.toString();
                // Texts are made distinct through the set before sorting; numbers and blobs are
                // made distinct after sorting, by merging adjacent equal values.
                if (!seenTexts.contains(text)) {
                    seenTexts.insert(text);
                    texts.push_back(text);
                }
                break;
            }
            case QMetaType::QByteArray:
                blobs.push_back(value.toByteArray());
                break;
            default:
                numbers.push_back(value);
                break;
            }
        }
    }
    const auto numberLess = [](const QVariant& a, const QVariant& b) {
        // Two integers are compared as 64-bit values, so large ones that a double cannot tell
        // apart stay distinct; a double on either side makes it a double comparison, so 3 and 3.0
        // merge into one value.
        const bool integers = a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double;
        return integers ? a.toLongLong() < b.toLongLong() : a.toDouble() < b.toDouble();
    };
    const auto numberEqual = [&](const QVariant& a, const QVariant& b) {
        return !numberLess(a, b) && !numberLess(b, a);
    };
    std::sort(numbers.begin(), numbers.end(), numberLess);
    // numberEqual is built from numberLess, so unique merges exactly the values the sort holds as
    // equal.
    numbers.erase(std::unique(numbers.begin(), numbers.end(), numberEqual), numbers.end());
    std::sort(texts.begin(), texts.end());
    std::sort(blobs.begin(), blobs.end());
    blobs.erase(std::unique(blobs.begin(), blobs.end()), blobs.end());

    // The result holds the numbers first, then the texts, then the byte arrays.
    QVariantList values;
    values.reserve(qsizetype(numbers.size() + texts.size() + blobs.size()));
    for (QVariant& number : numbers)
        values.append(std::move(number));
    for (QString& text : texts)
        values.append(std::move(text));
    for (QByteArray& blob : blobs)
        values.append(std::move(blob));
    return values;
}
