#pragma once

#include <QStringList>

#include <optional>

#include "ProjectManagerDMFixture.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/pipeline/MarketActiveEdit.h"
#include "client/pipeline/MarketManagerDM.h"

// The customer module's services with the contact picker standing in: it
// writes the contact it is given (none: the user cancelled) and records the
// customers whose last contact was stamped.
struct CampaignCustomersServices : TestCustomersServices
{
    QString contactID;
    QString contactName;
    QString contactCust;
    QStringList stamped;
    bool SelectContact(KzField *Cust_ID, KzField *, KzField *Contact_ID, KzField *Contact_Name) override
    {
        if (contactID.isEmpty())
            return false;
        Cust_ID->setValue(contactCust);
        Contact_ID->setValue(contactID);
        Contact_Name->setValue(contactName);
        return true;
    }
    void UpdateCust_LastTime(const QString &Cust_ID) override
    {
        stamped << Cust_ID;
        KzCustomersServices::UpdateCust_LastTime(Cust_ID);
    }
};

// The campaign module's tests: the project module's client (system user,
// standard customers C1, C2, C3), campaigns of the user and of another one.
class MarketManagerFixture : public ProjectManagerDMFixture
{
protected:
    static QString me() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        ProjectManagerDMFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        KzCustomersFace::install(&campaignCustomers);
    }
    void TearDown() override
    {
        marketDialog.reset();
        market = nullptr;
        ProjectManagerDMFixture::TearDown();
    }

    void addMarket(const QString &id, const QString &name, const QString &owner = me())
    {
        addRow("Market_Active",
               {{QStringLiteral("Market_Active_ID"), id},
                {QStringLiteral("Market_Active_Name"), name},
                {QStringLiteral("User_ID"), owner}});
    }
    // An activity of the customer, linked to the campaign when one is given.
    void addActivity(const QString &id, const QString &customer, const QString &market = QString(), bool done = false)
    {
        addRow("Cust_Active",
               {{QStringLiteral("Cust_Active_ID"), id},
                {QStringLiteral("Cust_Active_Name"), QStringLiteral("活动") + id},
                {QStringLiteral("Cust_Name"), QStringLiteral("客户") + customer},
                {QStringLiteral("Cust_Active_Done"), done},
                {QStringLiteral("Cust_Active_State"), 2},
                {QStringLiteral("User_ID"), me()}});
        addRow("Cust_Active_List",
               {{QStringLiteral("Cust_Active_List_ID"), QStringLiteral("CL-") + id},
                {QStringLiteral("Cust_ID"), customer},
                {QStringLiteral("Cust_Active_ID"), id},
                {QStringLiteral("Active_Type"), 0}});
        if (!market.isEmpty())
            addRow("Market_Active_List",
                   {{QStringLiteral("Market_Active_List_ID"), QStringLiteral("ML-") + id},
                    {QStringLiteral("Market_Active_ID"), market},
                    {QStringLiteral("Cust_Active_ID"), id}});
    }
    void addContact(const QString &id, const QString &customer, const QString &name)
    {
        addRow("Contact",
               {{QStringLiteral("Contact_ID"), id},
                {QStringLiteral("Cust_ID"), customer},
                {QStringLiteral("Contact_Name"), name},
                {QStringLiteral("Contact_Mobile"), QStringLiteral("139") + id}});
    }
    void assignContact(const QString &market, const QString &contact)
    {
        addRow("Market_Active_Contact",
               {{QStringLiteral("Market_Active_Contact_ID"), QStringLiteral("MC-") + market + contact},
                {QStringLiteral("Market_Active_ID"), market},
                {QStringLiteral("Contact_ID"), contact}});
    }

    // The module made fresh from the registry (its campaigns loaded), with
    // questions answered by `answer` and the campaign dialog standing in.
    TMarketManagerDMForm &campaigns()
    {
        market = TMarketManagerDMForm::Instance();
        market->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        marketDialog.emplace([this](TMarketActiveEditForm &) {
            // The dialog's box writes the row.
            if (!kzEditing(market->MarketList))
                market->MarketList.Edit();
            market->MarketList.FieldByName(QStringLiteral("Market_Active_Name")).setValue(dialogName);
            dialogError = errorOf([this] { market->CheckAndSaveMarket(dialogName); });
            if (!dialogError.isEmpty())
                market->CancelMarketActive();
        });
        return *market;
    }

    int rows(const QString &table, const QString &where = QString())
    {
        return count(QStringLiteral("select count(*) from ") + table
                     + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    }

    TMarketManagerDMForm *market = nullptr;
    CampaignCustomersServices campaignCustomers;
    QString dialogName;  // what the campaign dialog stand-in types
    QString dialogError; // what its OK ran into
    std::optional<KzDialogPlay<TMarketActiveEditForm, TMarketManagerDMForm>> marketDialog;
};
