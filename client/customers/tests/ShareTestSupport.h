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
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

// Users: the built-in admin (system group) and 张三 (U-A), 李四 (U-B) of
// 销售部, 王五 (U-C) of 服务部. Customers C1, C2 of U-A, C3 of U-B.
class ShareTestBase : public CustomerClientTest
{
protected:
    static inline const QString kA = QStringLiteral("U-A");
    static inline const QString kB = QStringLiteral("U-B");
    static inline const QString kC = QStringLiteral("U-C");
    static QString admin() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;

        lookup(QStringLiteral("D-SALES"), QStringLiteral("Department"), QStringLiteral("销售部"));
        lookup(QStringLiteral("D-SERVICE"), QStringLiteral("Department"), QStringLiteral("服务部"));
        user(kA, QStringLiteral("张三"), QStringLiteral("D-SALES"));
        user(kB, QStringLiteral("李四"), QStringLiteral("D-SALES"));
        user(kC, QStringLiteral("王五"), QStringLiteral("D-SERVICE"));
        customer(QStringLiteral("C1"), kA);
        customer(QStringLiteral("C2"), kA);
        customer(QStringLiteral("C3"), kB);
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
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values (%1, %2, %3, %4)")
                 .arg(p(1), p(2), p(3), p(4)),
             {id, fieldName, value, entry});
    }
    void user(const QString &id, const QString &name, const QString &department)
    {
        exec(QStringLiteral("insert into Users (User_ID, User_Name, Department) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {id, name, department});
    }
    void customer(const QString &id, const QString &owner)
    {
        exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {id, owner, QStringLiteral("客户") + id});
    }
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
