/*
 * Maps a database kind to its SQL dialect; Uni and values outside the enum raise KzError.
 */
#include "common/engine/TKzDBType.h"

#include "common/types/KzError.h"

KzDialect kzDialectOf(TKzDBType type)
{
    switch (type) {
    case TKzDBType::ADO: return KzDialect::PostgreSQL;
    case TKzDBType::Jet: return KzDialect::SQLite;
    case TKzDBType::Uni: break;
    }
    throw KzError(QStringLiteral("不支持的数据库类型！"));
}
