#pragma once

// The supplier module's tests: a client logged in as the system user on each
// database, the standard users, and suppliers, documents and payments put
// straight into the database.

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/partners/PartnersDialogs.h"
#include "client/partners/ProvideManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

class PartnersFixture : public KzModuleClientTest
{
protected:
    // A Thursday; its week runs from Monday 2026-12-14 to Sunday 2026-12-20.
    static QDate today() { return QDate(2026, 12, 17); }
    static QString me() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        // The partner data modules' dialogs, as the module's registration says.
        kzAddPartnersDialogs(kzModuleDialogs());
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        messages.answer = KzClientMessages::Yes;
        if (!HasFatalFailure())
            prepareSuite();
    }

    TProvideManagerDMForm *dm() { return TProvideManagerDMForm::Instance(); }

    // A supplier of the owner, with further columns.
    void addProvide(const QString &id, const QString &owner, const QString &name, const KzTestRow &more = {})
    {
        KzTestRow row = {{QStringLiteral("Provide_ID"), id},
                         {QStringLiteral("User_ID"), owner},
                         {QStringLiteral("Provide_Name"), name}};
        kzInsertRow(db(), QStringLiteral("Provide"), row + more);
    }
    void share(const QString &provideId, const QString &user)
    {
        kzInsertRow(db(), QStringLiteral("Provide_UserList"),
                    {{QStringLiteral("Provide_UserList_ID"), QStringLiteral("UL-") + provideId},
                     {QStringLiteral("Provide_ID"), provideId},
                     {QStringLiteral("User_ID"), user}});
    }
    // The user's suppliers belong to the system group's data scope.
    void addToScope(const QString &user)
    {
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-") + user},
                     {QStringLiteral("User_ID"), user},
                     {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
    }

    // The keys of the listed suppliers, sorted.
    static QStringList keysOf(KzDataSet &rows, const QString &field = QStringLiteral("Provide_ID"))
    {
        QStringList keys;
        for (rows.First(); !rows.Eof(); rows.Next())
            keys << kzFieldText(rows, field);
        keys.sort();
        return keys;
    }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }
};

inline std::string partnersRoadName(const ::testing::TestParamInfo<TestRoad> &info)
{
    return testRoadName(info);
}

#define KZ_PARTNERS_ROADS(Suite)                                                                                       \
    INSTANTIATE_TEST_SUITE_P(Roads, Suite, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),          \
                             partnersRoadName)
