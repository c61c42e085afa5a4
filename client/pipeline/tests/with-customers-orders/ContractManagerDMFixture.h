/*
 * Test doubles and setup for running the contract data module without its window or dialogs. SetUp
 * logs in, inserts customers and scope rows and installs the customer and sales services; a test
 * then adds its rows and calls module(), which connects the fake window, runs the first search and
 * waits for the module's timer. The doubles record what the module sends them in lists that the
 * tests read afterwards. Test rows have to be inserted before module() if the first search is to
 * list them, and dm is null until that call.
 */
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/customers/CustomersServices.h"
#include "client/orders/OrdersServices.h"
#include "client/pipeline/ContractManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

// The contract window as the data module sees it.
struct FakeContractWindow : IContractManagerWindow
{
    KzContractFilter filter;
    TCMTabType tab = CMSignatory;
    bool salesTab = true;
    QList<TContractType> types;
    QStringList searched;
    KzContractFilter ContractFilter() const override { return filter; }
    TCMTabType GetTabType() const override { return tab; }
    // Records each party kind reported and hides the sale tab for crtProvide, bringing it back for
    // the other kinds, so SalesTabVisible answers by the last reported type.
    void ContractTypeChanged(TContractType type) override
    {
        types << type;
        salesTab = type != crtProvide;
    }
    bool SalesTabVisible() const override { return salesTab; }
    void Search(const QString &text) override { searched << text; }
};

// The customer module's services with its activity dialog standing in: OK
// writes the fields and posts, otherwise the row is dropped.
struct ContractTestCustomers : KzCustomersServices
{
    bool ok = true;
    QVariantMap fields;
    QStringList synced;
    // Runs to completion inside the call, so fields and ok have to be set before the module method
    // that opens the editor. A row that is already being edited is not put into edit again.
    void ShowActivityEditor(KzDataSet &ds, const QString &, int) override
    {
        if (!ok) {
            kzDiscardChanges(ds);
            return;
        }
        if (!kzEditing(ds))
            ds.Edit();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            ds.FieldByName(it.key()).setValue(it.value());
        ds.Post();
    }
    void SyncContract(const QString &, const QString &id, KzDataSet &, TUpdateStatus type) override
    {
        // The update status is written as its number, and the tests compare it as text: 1 for a
        // changed row, 2 for an inserted one, 3 for a deleted one. Deleting contract K2 gives
        // "contract K2 3".
        synced << QStringLiteral("contract %1 %2").arg(id).arg(int(type));
    }
    void SyncSale(const QString &, const QString &id, KzDataSet &, TUpdateStatus type) override
    {
        synced << QStringLiteral("sale %1 %2").arg(id).arg(int(type));
    }
    void SyncActive(const QString &id, KzDataSet &, TUpdateStatus type) override
    {
        synced << QStringLiteral("active %1 %2").arg(id).arg(int(type));
    }
    void SyncDocument(const QString &, const QString &id, KzDataSet &, TUpdateStatus type) override
    {
        synced << QStringLiteral("document %1 %2").arg(id).arg(int(type));
    }
};

// The contract module's tests: the system user on the road of the test, the
// standard customers (C1, C2 of 张三, C3 of 李四, both in the user's data
// scope), suppliers and channels of a user in the scope and of one outside.
class ContractManagerDMFixture : public KzModuleClientTest
{
protected:
    // A fixed day, so that dates relative to it and the day of a review can be compared exactly.
    static QDate today() { return QDate(2026, 12, 14); }

    // A failed login returns before any data or services are set up; TearDown still runs then and
    // has to cope with that state.
    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        // The system group's data scope, and the same for the limited
        // group the rights tests log in under.
        for (const QString &group : {QString(kzSystemGroupId), limitedGroup()})
            for (const QString &user : {KzStandardCustomers::userA, KzStandardCustomers::userB})
                kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                            {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + group.left(8) + user},
                             {QStringLiteral("User_ID"), user},
                             {QStringLiteral("Right_Module_ID"), group}});
        KzCustomersFace::install(&customers);
        KzSalesFace::install(&sales);
    }
    // The services are members of this fixture, so the faces let go of them before they are
    // destroyed. dm is borrowed from Instance() and is only cleared here, not deleted.
    void TearDown() override
    {
        KzCustomersFace::install(nullptr);
        KzSalesFace::install(nullptr);
        dm = nullptr;
        client.reset();
        access.reset();
    }

    static QString limitedGroup() { return QStringLiteral("G-LIMITED"); }
    void addRow(const char *table, const KzTestRow &values) { kzInsertRow(db(), QString::fromLatin1(table), values); }
    void addContract(const QString &id, const QString &party, const QString &name, bool reviewed = false,
                     const KzTestRow &more = {})
    {
        KzTestRow row{{QStringLiteral("Contract_ID"), id},
                      {QStringLiteral("Contract_SerialNO"), QStringLiteral("NO-") + id},
                      {QStringLiteral("Cust_ID"), party},
                      {QStringLiteral("Contract_Name"), name},
                      {QStringLiteral("Contract_Reviewed"), reviewed},
                      {QStringLiteral("Contract_SType"), 0},
                      {QStringLiteral("Contract_SignDate"), QDateTime(today(), QTime())}};
        // Values in `more` replace a default of the same column and are appended otherwise, so no
        // column is named twice in the insert. Contract_Memo is added as a new column, while
        // Contract_SignDate would overwrite today's date.
        for (const auto &[k, v] : more) {
            const auto same = std::find_if(row.begin(), row.end(), [&k](const auto &f) { return f.first == k; });
            if (same != row.end())
                same->second = v;
            else
                row.append({k, v});
        }
        addRow("Contract", row);
    }
    // Writes the order and its link to the contract, the link keyed "L-" plus the order's id. The
    // order's customer is C1 whatever the contract's party is.
    void addSaleOrder(const QString &id, const QString &contract, bool reviewed)
    {
        addRow("Sale_Order",
               {{QStringLiteral("Sale_Order_ID"), id},
                {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS-") + id},
                {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                {QStringLiteral("Sale_Order_Review"), reviewed},
                {QStringLiteral("Sale_Order_Date"), QDateTime(today(), QTime())}});
        addRow("Contract_SalesList",
               {{QStringLiteral("Contract_SalesList_ID"), QStringLiteral("L-") + id},
                {QStringLiteral("Contract_ID"), contract},
                {QStringLiteral("Sale_Order_ID"), id}});
    }

    // The registered module with the fake window, searched with `filter`.
    TContractManagerDMForm &module(const KzContractFilter &filter = {})
    {
        dm = TContractManagerDMForm::Instance();
        // Answers the module's questions without a dialog. The lambda reads `answer` when the
        // question comes, so a test can switch between yes and no after module() has returned.
        dm->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        dm->setCM(&window);
        // The fake window hands this filter out through ContractFilter, so it is set before the
        // search starts.
        window.filter = filter;
        dm->Search();
        settle();
        return *dm;
    }
    // Shows a page for the current contract as the window would.
    void showTab(TCMTabType tab)
    {
        // The window's tab is set first, so that GetTabType agrees with the page being loaded. The
        // load is called directly and does not wait for the timer.
        window.tab = tab;
        dm->LoadContractDetail(tab, kzFieldText(dm->ContractDataSet, QStringLiteral("Contract_ID")));
    }
    void settle()
    {
        // Moves in the contract list load the page through Timer1, so events are processed until
        // it stops. After five seconds the wait ends without an error, and a stuck timer shows up
        // in the assertions that follow.
        QElapsedTimer clock;
        clock.start();
        while (dm->Timer1->isActive() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    int count(const QString &sql)
    {
        // A result without rows gives -1, which no count(*) can return, so it is not mistaken for
        // zero.
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? -1 : rows.rows.value(0).value(0).toInt();
    }
    static QStringList column(KzDataSet &ds, const char *field)
    {
        // Sorted, so that comparisons don't depend on the order of the rows; duplicates are kept,
        // and a closed dataset gives an empty list. The walk moves the cursor to the end, so a
        // test that needs a certain row has to locate it again.
        QStringList out;
        if (!ds.Active())
            return out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QString::fromLatin1(field)).AsString();
        out.sort();
        return out;
    }

    TContractManagerDMForm *dm = nullptr;
    FakeContractWindow window;
    ContractTestCustomers customers;
    KzOrdersSalesServices sales;
    bool answer = true;
    QStringList asked;
};
