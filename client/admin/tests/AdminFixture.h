#pragma once

// What the administration module's tests share: a client logged in as the
// built-in system user on one road (the local ones of the module tests, and
// TCP to a real application server), and the rows the tests seed.

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "ClientTestSupport.h"
#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/admin/AdminModule.h"
#include "client/admin/RightDialogs.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/schema/KzSchema.h"

inline const QString kAdminDepartment = QStringLiteral("D-ADMIN-TEST");

// The department, users and right group the rights and user tests seed.
inline const QString kSales = QStringLiteral("D-SALES");
inline const QString kZhang = QStringLiteral("U-ZHANG");
inline const QString kLi = QStringLiteral("U-LI");
inline const QString kNormal = QStringLiteral("G-NORMAL");

// Saves a picture of the widget into $KZ_TEST_ARTIFACTS when that is set.
inline void keepPicture(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name));
}

class AdminClientTest : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        // The rights data module's dialogs, as the module's registration says.
        kzAddRightDialogs(kzModuleDialogs());
        if (!roadIsNetwork(GetParam())) {
            ready = logInAsSystemUser();
            if (ready)
                prepareSuite();
            return;
        }
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam() == TestRoad::TcpSqlite ? TKzDBType::Jet : TKzDBType::ADO);
        folder.makeNetwork(server->port());
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
        ready = true;
        prepareSuite();
    }
    void TearDown() override
    {
        client.reset();
        access.reset();
    }

    // The database the client works on, whichever road.
    TestMainDb &base() { return server ? server->db() : db(); }

    // True when the user's operator row holds a salted hash, as the login
    // reads it (never the typed text).
    bool storedAsHash(const QString &userId)
    {
        return base().count(QStringLiteral("select count(*) from Right_UserRight where User_ID=%1 and "
                                           "Right_UserRight_PassWord like 'pbkdf2-sha256$%'")
                                .arg(base().p(1)),
                            {userId})
            == 1;
    }

    bool ready = false;
    std::unique_ptr<TestAppServer> server;
};
