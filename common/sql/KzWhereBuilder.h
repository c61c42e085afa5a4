#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "common/sql/KzPlaceholder.h"
#include "common/types/KzDialect.h"

struct KzCatalogueEntry;

// The comparison a parameter name asks for by its first and last characters.
enum TWhereOperator {
    woEqual = 0,
    woStartsWith = 1,
    woEndsWith = 2,
    woContains = 3,
    woLessEqual = 4,
    woGreaterEqual = 5,
    woNotEqual = 6,
    woGreater = 7,
    woLess = 8,
    woIn = 9,
};

// The kind of a parameter value, decided by its OLE type code.
enum TParamValueKind {
    vkNumber = 0,
    vkText = 1,
    vkDate = 2,
    vkBoolean = 3,
    vkNull = 4,
    vkRaw = 5,
};

// Put in front of a text value, makes it an expression instead of a literal.
inline constexpr const char RawValueMarker[] = "{02E2C011-5059-4D73-B00B-C5F834FB49DF}";

TWhereOperator GetOperator(const QString &paramName);
QString GetFieldName(const QString &paramName);
// For vkRaw the marker is removed from `value`. The marker only counts at the
// very start of a text; anywhere else the text is an ordinary value.
TParamValueKind GetValueKind(QVariant &value);

// Finished SQL: the text with positional parameters ($1,$2.. for PostgreSQL,
// ?1,?2.. for SQLite; one number may occur several times) and their values.
// Values are kzNull(), qint64, double, KzMoney or QString (dates as
// 'yyyy-MM-dd HH:mm:ss' text).
struct KzBuiltSql
{
    QString text;
    QVariantList binds;
};

// Builds a catalogued query: the "@where" clause from params/paramValues and
// the custom placeholders from customParams ("," separated names) and
// customParamValues (a variant array). Throws KzError with a Chinese message
// when the request is refused; nothing is built then.
KzBuiltSql BuildSQL(KzDialect dialect, const KzCatalogueEntry &entry, const QVariantList &params,
                    const QVariantList &paramValues, const QString &customParams, const QVariant &customParamValues);

// The same for a template held elsewhere (the database's SQLText table) with
// the placeholder kinds of the program's catalogue entry of that name (empty
// when the program does not know the query: then no "&" placeholder is accepted).
KzBuiltSql BuildSQL(KzDialect dialect, const QString &templateText, const KzPlaceholderSpecs &placeholders,
                    const QVariantList &params, const QVariantList &paramValues, const QString &customParams,
                    const QVariant &customParamValues);
