#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "common/types/KzDialect.h"

// One statement cut out of a text, with its positional parameters numbered
// from 1 in order of first use and only the values it uses.
struct KzSqlStatement
{
    QString text;
    QVariantList binds;
};

// Splits at ';' outside literals, quoted names and comments, and renumbers
// the positional parameters ($n for PostgreSQL, ?n for SQLite) of each piece.
// Empty pieces are dropped. KzError when a parameter has no value.
QList<KzSqlStatement> kzSplitStatements(KzDialect dialect, const QString &sql, const QVariantList &binds);

// True for a plain SQL identifier: a letter or "_", then letters, digits, "_".
bool kzIsPlainIdentifier(const QString &name);
