/*
 * Sets up a complete client directory with its database for a test and takes it down again. The
 * constructor first puts the database and the configuration files in place and then starts the
 * data access on that directory, which is how the data access learns where to connect. Tests
 * change the database through separate connections that use the same connection string. The
 * destructor reverses the order: the data access goes first, then the PostgreSQL database.
 */
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/TestDatabases.h"

// A workstation of one kind: single-user on a SQLite file, or the local
// mode on a PostgreSQL database; the data access up, so the connect check
// has installed the transfer template.
struct Workstation
{
    QTemporaryDir dir;
    TKzDBType type;
    QString connStr;
    QString pgName;
    std::unique_ptr<TDM_DataAccessForm> access;

    explicit Workstation(TKzDBType kind) : type(kind)
    {
        if (type == TKzDBType::Jet) {
            connStr = dir.filePath(QString::fromLatin1(kzLocalDatabaseFileName));
        } else {
            const TestPgServer pg = TestPgServer::fromEnvironment();
            // The callback fills a new database at the place it is given. The returned name is
            // kept, because the destructor drops the database by it.
            pgName = pg.createDatabaseFromTemplate(
                QStringLiteral("kz_report"), QStringLiteral("sys-Pass1"),
                [](const QString &where) { kzCreateDatabase(TKzDBType::ADO, where, QStringLiteral("sys-Pass1")); });
            connStr = pg.connectionString(pgName);
            const QString config = dir.filePath(QString::fromLatin1(kzServerConfigFileName));
            // The key file is in the same directory as the configuration, so the values stored
            // with this box can be read back by whoever opens that directory.
            const KzSecretBox box = KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(dir.path()));
            KzServerConfig::store(config, QStringLiteral("ServerName"),
                                  QStringLiteral("%1:%2").arg(pg.host).arg(pg.port), &box);
            KzServerConfig::store(config, QStringLiteral("DBName"), pgName, &box);
            KzServerConfig::store(config, QStringLiteral("UserName"), pg.user, &box);
            KzServerConfig::store(config, QStringLiteral("DBPassword"), pg.password, &box);
        }
        if (type == TKzDBType::Jet)
            kzCopyTestSqliteTemplate(connStr, QStringLiteral("sys-Pass1"), [](const QString &where) {
                kzCreateDatabase(TKzDBType::Jet, where, QStringLiteral("sys-Pass1"));
            });
        kzCopyTestSqliteTemplate(dir.filePath(QString::fromLatin1(kzUserConfigFileName)), QStringLiteral("userconfig"),
                                 [](const QString &where) { kzCreateUserConfig(where); });
        // This comes last because the form is given only the directory: database and configuration
        // files must already be there.
        access = std::make_unique<TDM_DataAccessForm>(dir.path());
    }
    ~Workstation()
    {
        // PostgreSQL refuses to drop a database that still has sessions, so the data access is
        // released before the drop.
        access.reset();
        if (!pgName.isEmpty())
            TestPgServer::fromEnvironment().dropDatabase(pgName);
    }
    void exec(const QString &sql, const QVariantList &binds = {}) const
    {
        // Opens a connection of its own for each call, in the dialect of the workstation's kind.
        TKzDataBase db(type == TKzDBType::Jet ? KzDialect::SQLite : KzDialect::PostgreSQL);
        db.ConnectDB(connStr);
        db.exec(sql, binds);
    }
    QString mark(int n) const
    {
        // Gives the nth bind placeholder: mark(1) is ?1 on SQLite and $1 on PostgreSQL.
        return type == TKzDBType::Jet ? QStringLiteral("?%1").arg(n) : QStringLiteral("$%1").arg(n);
    }
};

// The test name of a workstation kind.
inline std::string kindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    // The result becomes part of the test name, where googletest accepts only letters, digits and
    // underscores.
    return info.param == TKzDBType::Jet ? "SQLite" : "PostgreSQL";
}
