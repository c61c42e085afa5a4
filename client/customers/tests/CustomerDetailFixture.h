#pragma once

// A logged-in client on a local SQLite file or the throwaway PostgreSQL with
// the registered customer data module showing two customers: "C-ONE" (the
// current one) and "C-TWO", and a little detail of each.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/customers/CustomerManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

class CustomerDetailTest : public CustomerClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
    }
    void TearDown() override
    {
        client.reset();
        access.reset();
    }

    QString p(int n) { return folder.db->p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { folder.db->exec(sql, binds); }
    // One row of a table, its columns and values as given.
    void insert(const QString &table, const QVariantMap &row)
    {
        QStringList marks;
        for (int i = 1; i <= row.size(); ++i)
            marks << p(i);
        exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, row.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             row.values());
    }
    void customer(const QString &id, const QString &name)
    {
        insert(QStringLiteral("Customers"),
               {{QStringLiteral("Cust_ID"), id},
                {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                {QStringLiteral("Cust_Name"), name},
                {QStringLiteral("Cust_NextTime"), QDateTime(QDate(2024, 3, 31), QTime(9, 0))}});
    }
    void contact(const QString &id, const QString &custId, const QString &name)
    {
        insert(QStringLiteral("Contact"),
               {{QStringLiteral("Contact_ID"), id},
                {QStringLiteral("Cust_ID"), custId},
                {QStringLiteral("Contact_Name"), name}});
    }
    // The registered module, its details allowed, on the tab `current()` gives.
    TCustomerManagerDMForm *openModule()
    {
        TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
        dm->CanGetDetail = true;
        dm->CurrentTabSheetType = [this] { return tab; };
        return dm;
    }
    static QStringList column(KzDataSet &ds, const QString &field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(field).AsString();
        out.sort();
        return out;
    }

    TCustomerTabSheetType tab = ctsContact;
};
