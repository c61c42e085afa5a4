#pragma once

// The calendar tests' client: the office fixture with a customer 客户C1
// (C1), a channel 渠道甲 (CH1) and a supplier 供应商甲 (P1), the calendar's
// data module, and an entry editor that confirms (or cancels) what it is
// given.
#include <functional>
#include <optional>

#include "OfficeFixture.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/SchedulerDM.h"
#include "common/dataset/KzField.h"

inline const QString kCust = QStringLiteral("C1");
inline const QString kChannel = QStringLiteral("CH1");
inline const QString kProvide = QStringLiteral("P1");

class SchedulerFixture : public OfficeFixture
{
protected:
    void prepareSuite() override
    {
        kzInsertCustomer(db(), kCust, me); // 客户C1
        kzInsertRow(
            db(), QStringLiteral("Channel"),
            {{QStringLiteral("Channel_ID"), kChannel}, {QStringLiteral("Channel_Name"), QStringLiteral("渠道甲")}});
        kzInsertRow(
            db(), QStringLiteral("Provide"),
            {{QStringLiteral("Provide_ID"), kProvide}, {QStringLiteral("Provide_Name"), QStringLiteral("供应商甲")}});
        // The editor confirms what it was given.
        editor.emplace([this](KzSchedulerEntryEditing &editing) {
            editInfos << editing.info;
            if (!confirm) {
                editing.dataSet.Cancel();
                return;
            }
            editing.dataSet.Post();
            editing.saved = true;
        });
        KzCustomersFace::standIn().calls.clear();
        KzMessagingFace::standIn().calls.clear();
        KzPartnersFace::standIn().calls.clear();
        sched = std::make_unique<TSchedulerDMForm>();
    }
    void TearDown() override
    {
        sched.reset();
        editor.reset();
        OfficeFixture::TearDown();
    }

    // The one stored entry's column, as the database holds it.
    QVariant stored(const QString &column, const QString &where = QStringLiteral("1=1"))
    {
        KzDataSet ds;
        ds.setData(DM_DataAccessForm->GetData(QStringLiteral("SchedulerDM_GetSchedulerList"), {}, {},
                                              QStringLiteral("&User_ID"), {TDM_ClientForm::QuotedLiteral(me)}));
        EXPECT_EQ(ds.RecordCount(), 1) << where.toStdString();
        return ds.IsEmpty() ? QVariant() : ds.FieldByName(column).Value();
    }
    // A new entry drawn in the calendar, as the window's editor posts it.
    QString draw(KzDataSet &ds, const QString &subject, const QVariant &custName = QVariant())
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(subject);
        ds.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        ds.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        ds.FieldByName(QStringLiteral("Cust_Name")).setValue(custName);
        const QString id = ds.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
        ds.Post();
        return id;
    }
    void edit(KzDataSet &ds, const QString &id, const char *column, const QVariant &value)
    {
        ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_Active_ID"), id));
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(column)).setValue(value);
        ds.Post();
    }

    std::unique_ptr<TSchedulerDMForm> sched;
    QList<TSchedulerEditInfo> editInfos;
    std::optional<KzRequestPlay<KzSchedulerEntryEditing>> editor;
    bool confirm = true;
};
