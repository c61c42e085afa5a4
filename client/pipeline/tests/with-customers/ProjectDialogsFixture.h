#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "ClientTestSupport.h"
#include "ModalDialogs.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/customers/CustomersServices.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/pipeline/ProjectDialog.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The pipeline dialogs' tests: a client logged in as the built-in system
// user on the road of the test, the server's date fixed, the customer
// module's face installed (its project checks and pickers), the standard
// users and customers and the user's own customer CS ("客户CS").
class ProjectDialogsFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }
    static QString me() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertCustomer(db(), QStringLiteral("CS"), me());
        KzCustomersFace::install(&customers);
    }
    void TearDown() override
    {
        KzCustomersFace::install(nullptr);
        client.reset();
        access.reset();
    }

    // The opportunities of the database as the customer window lists them
    // (with Cust_Name), a real Project row set with its columns' sizes.
    void loadProjects()
    {
        projects.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetProject"),
                                                    {QStringLiteral("Project.Project_Type")}, {0}));
        // The owner saves each posted row (and so merges it); the dialogs only post.
        projects.AfterPost = [](KzDataSet &ds) {
            DM_DataAccessForm->UpdateData(QStringLiteral("Project"), QStringLiteral("Project_ID"), {&ds},
                                          QStringLiteral("chance_project"));
        };
    }
    // A stored text of an opportunity.
    QString storedProject(const QString &id, const QString &column)
    {
        const KzDataPacket rows =
            queryDb(db(), QStringLiteral("select %1 from Project where Project_ID=%2").arg(column, db().p(1)), {id});
        return rows.rows.isEmpty() ? QStringLiteral("<none>") : rows.rows[0][0].toString();
    }
    // An opportunity of customer CS stored straight into the database.
    void storeProject(const QString &id, const QString &name, const QString &currency = QString())
    {
        kzInsertRow(db(), QStringLiteral("Project"),
                    {{QStringLiteral("Project_ID"), id},
                     {QStringLiteral("Project_Type"), 0},
                     {QStringLiteral("Cust_ID"), QStringLiteral("CS")},
                     {QStringLiteral("Project_Name"), name},
                     {QStringLiteral("CurrencyFormat"), currency},
                     {QStringLiteral("Project_Memo"), QStringLiteral("备注")},
                     {QStringLiteral("Project_BeginDate"), QDateTime(today(), QTime(0, 0))}});
    }
    // Appends a row to the list as the project data module does.
    void appendProject()
    {
        if (!projects.Active())
            loadProjects();
        projects.Append();
        projects.FieldByName(QStringLiteral("Project_ID")).setAsString(QStringLiteral("NEW-1"));
        projects.FieldByName(QStringLiteral("Project_Type")).setAsInteger(0);
        projects.FieldByName(QStringLiteral("Project_BeginDate")).setAsDateTime(QDateTime(today(), QTime(0, 0)));
    }

    // Shows a dialog through `show` and lets `act` work in it; a dialog
    // still open afterwards is cancelled. False when no T showed.
    template <typename T>
    bool inDialog(const std::function<void()> &show, const std::function<void(T *)> &act)
    {
        bool shown = false;
        auto watch = whenModalShows<T>([&](T *dialog) {
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        show();
        return shown;
    }

    // The lookup clicks a dialog sent: the box's name and the key.
    KzEditLookupHandler recordLookups()
    {
        return [this](QObject *Sender, const QString &Key) { lookups << qMakePair(Sender->objectName(), Key); };
    }

    // Turns the money types on with these short names, or off.
    void useMoneyTypes(bool on, const QString &list = QString())
    {
        client->SystemOptions()->UseMoneyType = on;
        client->SystemOptions()->MoneyTypeList = list;
    }

    KzCustomersServices customers;
    KzDataSet projects;
    QList<QPair<QString, QString>> lookups;
};

#define PIPELINE_DIALOG_ROADS ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName
