#pragma once

// The registered customer data module on a local SQLite file or the
// throwaway PostgreSQL, showing "C-ONE" (甲公司, current) and "C-TWO"
// (乙公司), with questions answered Yes; for the tests of activities,
// projects, forecasts and recordings.
#include <QDialog>
#include <QString>

#include <functional>

#include "CustomerDetailFixture.h"
#include "client/customers/CustomerDialogParts.h"
#include "common/types/KzError.h"

class CustomerActivityModuleTest : public CustomerDetailTest
{
protected:
    void SetUp() override
    {
        CustomerDetailTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        messages.answer = KzClientMessages::Yes;
        customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
        customer(QStringLiteral("C-TWO"), QStringLiteral("乙公司"));
        dm = openModule();
        ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")));
    }
    void TearDown() override
    {
        kzSetCustomerDialogRunner({});
        CustomerDetailTest::TearDown();
    }

    qint64 count(const QString &sql, const QVariantList &binds = {}) { return folder.db->count(sql, binds); }
    // Rows of the table whose column holds the value.
    qint64 rows(const QString &table, const QString &column, const QString &value)
    {
        return count(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, column, p(1)), {value});
    }
    // Takes a table away (or gives it back): every statement on it fails
    // meanwhile, on both kinds of database.
    void renameTable(const QString &from, const QString &to)
    {
        exec(QStringLiteral("alter table %1 rename to %2").arg(from, to));
    }
    // Shows the tab's detail of the current customer.
    void showTab(TCustomerTabSheetType t)
    {
        tab = t;
        dm->GetDetailData(t);
    }

    TCustomerManagerDMForm *dm = nullptr;
};
