#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include "common/types/FieldType.h"
#include "common/types/KzMoney.h"

struct KzTableDef;
struct KzColumnDef;

// Value conversions between the databases' text forms and the values data
// packets carry. Dates travel as 'yyyy-MM-dd HH:mm:ss' text in both kinds
// and are held as wall-clock values (common/types/KzWallClock.h).

// Decimal text ("-12.34567", "1e3") to money, rounded half away from zero to
// the fourth decimal. False on anything that is not a number or overflows.
bool kzParseMoney(const char *text, int length, KzMoney *out);
// 'yyyy-MM-dd', 'yyyy-MM-dd HH:mm:ss[.fff][zone]' or 'HH:mm:ss' text; an
// invalid QDateTime when the text is none of these. A zone suffix is ignored.
QDateTime kzParseDbDateTime(const char *text, int length);
// The same as milliseconds since 1899-12-30 00:00 on the wall clock (the form
// data packets hold dates in); false where kzParseDbDateTime gives an
// invalid value.
bool kzParseDbDateTimeMs(const char *text, int length, qint64 *ms);
// The wall clock of `value` (its date() and time(), whatever its time spec);
// empty for a value without a date.
QString kzFormatDbDateTime(const QDateTime &value);

// The field type a declared SQL type stands for (SQLite declared types and
// PostgreSQL type names alike); Unknown when it names none. `size` gets the
// length of a varchar(n).
KzFieldType kzFieldTypeOfDeclared(const QString &declared, int *size);

// The schema's spelling of names: tables, and columns of results whose
// source column is unknown (aliases PostgreSQL folded to lower case).
class KzSchemaNames
{
public:
    static const KzSchemaNames &instance();
    const KzTableDef *table(const QString &name) const;
    QString tableSpelling(const QString &name) const; // the name itself when unknown
    // The spelling of a column name used anywhere in the schema, or empty.
    QString columnSpelling(const QString &name) const;
    // The money, date or Boolean type that every schema column of this name
    // has; Unknown when the name has none of these or they differ. SQLite
    // reports no type for a computed column, so an alias named after such a
    // column (sum(x) as x) takes the column's type from here when every
    // value fits it.
    KzFieldType computedColumnType(const QString &name) const;
    bool isGuarded(const QString &table) const;

private:
    KzSchemaNames();
    QHash<QString, QString> m_columns;           // lower case -> spelling
    QHash<QString, KzFieldType> m_computedTypes; // lower case -> type
};
