#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/customers/CustomersServices.h"
#include "client/pipeline/ProjectManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

// The window of a kind as the data module sees it: the current page, the
// activity views it binds and the loads it was told of.
struct FakeProjectWindow : IProjectManagerWindow
{
    TProjectTabSheetType tab = ptsContact;
    int loads = 0;
    QList<TProjectTabSheetType> bound;
    TProjectTabSheetType GetTabSheetType() const override { return tab; }
    void BindActiveViews(TProjectTabSheetType t) override { bound << t; }
    void DetailDataLoaded(TProjectTabSheetType) override { ++loads; }
};

// A dialog over the caller's row: OK writes the fields and posts, anything
// else leaves the row as a cancelled dialog does.
struct FakeRowDialog
{
    FakeRowDialog(bool okPressed = true, QVariantMap values = {}) : ok(okPressed), fields(std::move(values)) {}

    bool ok = true;
    QVariantMap fields;
    QStringList shown;
    QString error; // the message OK ran into (the dialog stays open; then it is cancelled)

    void run(const QString &name, KzDataSet &ds)
    {
        shown << name;
        if (ok) {
            try {
                if (!kzEditing(ds))
                    ds.Edit();
                for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                    ds.FieldByName(it.key()).setValue(it.value());
                ds.Post();
                return;
            } catch (const KzError &e) {
                error = e.message();
            }
        }
        kzDiscardChanges(ds);
    }
};

struct FakeProjectDialogs : IKzProjectDialogs
{
    FakeRowDialog dialog;
    QList<TManagerType> kinds;
    void ShowProjectEdit(KzDataSet &ds, TManagerType type, KzEditLookupHandler) override
    {
        kinds << type;
        dialog.run(QStringLiteral("TProjectEditForm"), ds);
    }
    void ShowSalesForecastEdit(KzDataSet &ds, KzEditLookupHandler) override
    {
        dialog.run(QStringLiteral("TSalesForecastEditForm"), ds);
    }
};

struct FakeDetailDialogs : IKzProjectDetailDialogs
{
    FakeRowDialog dialog;
    void ShowProject_ContactEdit(KzDataSet &ds, TManagerType, KzEditLookupHandler) override
    {
        dialog.run(QStringLiteral("contact"), ds);
    }
    void ShowProject_MemberEdit(KzDataSet &ds, TManagerType, KzEditLookupHandler) override
    {
        dialog.run(QStringLiteral("member"), ds);
    }
    void ShowProject_TaskEdit(KzDataSet &ds, TManagerType, KzEditLookupHandler,
                              std::function<void(KzDataSet &)>) override
    {
        dialog.run(QStringLiteral("task"), ds);
    }
    void ShowProject_CompetitorEdit(KzDataSet &ds, KzEditLookupHandler) override
    {
        dialog.run(QStringLiteral("competitor"), ds);
    }
};

// The customer module's services, its activity and contact dialogs standing
// in: the activity dialog writes its fields and posts.
struct TestCustomersServices : KzCustomersServices
{
    FakeRowDialog activity;
    QStringList contactViews;
    void ShowActivityEditor(KzDataSet &ds, const QString &, int) override
    {
        activity.run(QStringLiteral("activity"), ds);
    }
    void ShowContactEditor(KzDataSet &ds, KzPartyKind, const QString &ParentName, bool) override
    {
        contactViews << ParentName + QLatin1Char('/') + kzFieldText(ds, QStringLiteral("Contact_Name"))
                + (ds.ReadOnly() ? QStringLiteral(" read-only") : QString());
    }
};

// The project module's tests: a client logged in as the built-in system user
// on the road of the test; the standard customers (C1, C2 of 张三 and C3 of
// 李四, both in the user's data scope) and customers of 王五 outside it.
class ProjectManagerDMFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        for (const QString &user : {KzStandardCustomers::userA, KzStandardCustomers::userB})
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        KzProjectDialogsFace::install(&projectDialogs);
        KzProjectDetailDialogsFace::install(&detailDialogs);
        KzCustomersFace::install(&customers);
    }
    void TearDown() override
    {
        KzProjectDialogsFace::install(nullptr);
        KzProjectDetailDialogsFace::install(nullptr);
        KzCustomersFace::install(nullptr);
        dm = nullptr;
        client.reset();
        access.reset();
    }

    void addProject(const QString &id, const QString &customer, TManagerType type,
                    const QString &name = QStringLiteral("主题"))
    {
        kzInsertRow(db(), QStringLiteral("Project"),
                    {{QStringLiteral("Project_ID"), id},
                     {QStringLiteral("Project_Type"), int(type)},
                     {QStringLiteral("Cust_ID"), customer},
                     {QStringLiteral("Project_Name"), name},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Project_BeginDate"), QDateTime(today(), QTime())}});
    }
    void addRow(const char *table, const KzTestRow &values) { kzInsertRow(db(), QString::fromLatin1(table), values); }

    // The kind's module made fresh from the registry, its list loaded, the
    // fake window set and the detail loading on; positioned on the project.
    TProjectManagerDMForm &module(TManagerType type = mtChance, const QString &current = QString())
    {
        dm = TProjectManagerDMForm::Instance(type);
        dm->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        dm->setPM(&window);
        dm->InitDataEx(type);
        dm->setCanGetDetail(true);
        if (!current.isEmpty()) {
            EXPECT_TRUE(dm->ProjectDataSet.Locate(QStringLiteral("Project_ID"), current)) << current.toStdString();
        }
        settle();
        return *dm;
    }
    // Shows a page as the window would: loads it at once.
    void showTab(TProjectTabSheetType tab)
    {
        window.tab = tab;
        dm->GetDetailData();
    }
    // Runs the events until the detail timer has fired.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (dm->Timer1->isActive() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    int count(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? -1 : rows.rows.value(0).value(0).toInt();
    }
    QString text(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? QStringLiteral("<none>") : rows.rows.value(0).value(0).toString();
    }
    static QStringList column(KzDataSet &ds, const char *field)
    {
        QStringList out;
        if (!ds.Active())
            return out;
        const int at = ds.RecNo();
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QString::fromLatin1(field)).AsString();
        if (at > 0)
            ds.setRecNo(at);
        return out;
    }

    TProjectManagerDMForm *dm = nullptr;
    FakeProjectWindow window;
    FakeProjectDialogs projectDialogs;
    FakeDetailDialogs detailDialogs;
    TestCustomersServices customers;
    bool answer = true;
    QStringList asked;
};
