#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Small helpers shared by the readers of the schema and UI-text files.
namespace KzSchemaText {

// "<source>:<line>: <reason>", the form of every error of the readers.
QString location(const QString &source, int line, const QString &reason);

// A plain SQL identifier: a letter or '_' followed by letters, digits and '_',
// at most 63 characters (PostgreSQL's limit).
bool isIdentifier(const QString &name);

// A word that one of the two dialects reserves and that would therefore need
// quoting; the schema keeps identifiers unquoted, so such names are refused.
bool isReservedWord(const QString &name);

// Undoes the escapes \\ \| \# \n \t \r \s (space). Returns false on an unknown
// escape or a lone backslash at the end.
bool unescape(const QString &raw, QString *out);

// Every file under a built-in resource folder (":/kz/schema"), as (path,
// UTF-8 text) pairs: the folder's own files by name, then each subfolder's
// the same way. Throws KzError when a file cannot be read.
QList<QPair<QString, QString>> readBuiltinFolder(const QString &folder);

} // namespace KzSchemaText
