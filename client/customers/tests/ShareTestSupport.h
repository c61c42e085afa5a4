#pragma once

// A logged-in client on a local SQLite file or the throwaway PostgreSQL with a
// few users in two departments and customers of theirs: the ground of the
// share, hand-over and groups-editor tests.

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

// Users: the built-in admin (system group) and the standard customers'
// users and customers (TestRows.h).
class ShareTestBase : public CustomerClientTest
{
protected:
    static inline const QString kA = KzStandardCustomers::userA;
    static inline const QString kB = KzStandardCustomers::userB;
    static inline const QString kC = KzStandardCustomers::userC;
    static QString admin() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;

        KzStandardCustomers::insertInto(db());
    }
    void TearDown() override
    {
        client.reset();
        access.reset();
    }

    TestMainDb &db() { return *folder.db; }
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }

    void lookup(const QString &id, const QString &fieldName, const QString &value, const QString &entry = QString())
    {
        kzInsertLookup(db(), id, fieldName, value, entry);
    }
    void user(const QString &id, const QString &name, const QString &department)
    {
        kzInsertUser(db(), id, name, department);
    }
    void customer(const QString &id, const QString &owner) { kzInsertCustomer(db(), id, owner); }
    void share(const QString &table, const QString &key, const QString &field, const QString &record,
               const QString &userId)
    {
        exec(QStringLiteral("insert into %1 (%2, %3, User_ID) values (%4, %5, %6)")
                 .arg(table, key, field, p(1), p(2), p(3)),
             {NewGUIDText(), record, userId});
    }
    // A right group that is not the system group and holds the given right
    // classes with the given bits.
    void plainGroup(const QString &groupId, const QList<QPair<QString, int>> &rights)
    {
        exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                            "values (%1, %2, 0)")
                 .arg(p(1), p(2)),
             {groupId, QStringLiteral("业务员")});
        for (const auto &[classId, bits] : rights)
            exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                "Right_Group_RightType) values (%1, %2, %3, %4)")
                     .arg(p(1), p(2), p(3), p(4)),
                 {NewGUIDText(), groupId, classId, bits});
    }
};

#define KZ_SHARE_ROADS(Suite)                                                                                          \
    INSTANTIATE_TEST_SUITE_P(Roads, Suite, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),          \
                             testRoadName);
