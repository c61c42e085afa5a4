#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TKzDataBase;

// A restored backup keeps only its rows: tables, columns, types,
// constraints, defaults and indexes are made again from the program's
// schema, so nothing the file declares (a CHECK, a DEFAULT that runs a
// function, a UNIQUE on a column the program repeats, an index moved to
// another table) outlives the restore. A backup of an older program, whose
// tables lack newer columns, gets those columns as an upgrade adds them.
// Rows the program's own definitions refuse (a duplicate key) refuse the
// whole file.

// Rebuilds the SQLite file in place: a new file made from the schema takes
// the rows of every schema table the file holds and then its name. KzError
// (SQLite's words) when a row does not fit; the file is then unchanged.
void kzRebuildSqliteOnSchema(const QString &file);

// The rows of one table as a dump's COPY block gives them.
struct KzDumpedRows
{
    QString table;       // lower case, as the dump names it
    QStringList columns; // lower case
    QVariantList values; // row after row, kzNull() for null
};

// The COPY blocks of a data-only script of a custom-format dump
// ("COPY public.t (a, b) FROM stdin;" ... "\."). Nothing of the text is run.
QList<KzDumpedRows> kzParseDumpedRows(const QString &script);

// Inside the caller's transaction on `db` (PostgreSQL): drops the schema's
// tables, makes them again from the schema, writes the rows (columns the
// schema does not know are left out, with a line in the log) and makes the
// indexes and the numbering of counted keys. KzError when a row does not fit.
void kzRebuildPgOnSchema(TKzDataBase &db, const QList<KzDumpedRows> &rows);

struct KzPgRestoreTarget;

// The rows of every table whose data the vetted table of contents
// (kzVettedPgRestoreList) lists, read from the dump without connecting.
// KzError with the tool's words when the file cannot be read.
QList<KzDumpedRows> kzPgDumpedRows(const KzPgRestoreTarget &target, const QString &file, const QString &vettedList);
