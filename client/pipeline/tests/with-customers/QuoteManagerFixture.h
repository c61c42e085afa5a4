#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "FaceRecorders.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/pipeline/ContractManagerDM.h"
#include "client/pipeline/ContractServices.h"
#include "client/pipeline/QuoteManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

// The quotation window as the data module sees it.
struct FakeQuoteWindow : IQuoteManagerWindow
{
    KzQuoteFilter filter;
    int kind = qetCustomer;
    KzQuoteFilter QuoteFilter() const override { return filter; }
    int CurrentQuoteEditType() const override { return kind; }
};

// The quote-and-contract face with the quote editor standing in: it keeps
// each request with the row it was opened on, then posts the row (`save`:
// stored through UpdateData as the editor's OK would) or cancels it.
struct QuoteEditorRecorder : KzQuoteContractServices
{
    using KzQuoteContractServices::ShowQuoteEditor;
    // Holds values, not a pointer to the data set, so a record stays as it was after the row is
    // posted or cancelled.
    struct Seen
    {
        TQuoteType type;
        TQuoteEditType kind;
        QString reNewID;
        QVariantMap row;
    };
    QList<Seen> seen;
    bool save = false;
    // Runs on the save path alone, with the data set already in edit state, so it can assign
    // fields directly. Left empty, the row is posted as it was opened.
    std::function<void(KzDataSet &)> fill;
    void ShowQuoteEditor(const KzQuoteEditorRequest &request) override
    {
        KzDataSet &ds = *request.DataSet;
        // The snapshot has to come before either branch below, since both end the edit and may
        // change the current values.
        seen << Seen{request.QuoteType, request.QuoteEditType, request.ReNewID, ds.CurrentValues()};
        if (!save) {
            kzDiscardChanges(ds);
            return;
        }
        // A request may arrive with the row already being edited or inserted; calling Edit is
        // needed just for a row that is merely browsed.
        if (!kzEditing(ds))
            ds.Edit();
        if (fill)
            fill(ds);
        // The edit is closed first, so that UpdateData is given a data set with its row posted
        // rather than one still in edit state.
        ds.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Quote"), QStringLiteral("Quote_ID"), {&ds}, QString());
    }
};

// The contract dialog standing in: keeps the row it was opened on and the
// kind, then cancels it.
struct ContractDialogRecorder : KzContractDialogsStandIn
{
    QList<QPair<TContractType, QVariantMap>> seen;
    void ShowContractEdit(const KzContractEditRequest &Request) override
    {
        QVariantMap row = Request.DataSet->CurrentValues();
        // Adds the amount a second time as text under a key of its own, so a test can compare it
        // as a string whatever type the variant in Contract_Money has.
        row.insert(QStringLiteral("MoneyText"),
                   Request.DataSet->FieldByName(QStringLiteral("Contract_Money")).AsCurrency().toString());
        seen << qMakePair(Request.ContractType, row);
        // The base call ends the request, so the row is recorded before it.
        KzContractDialogsStandIn::ShowContractEdit(Request);
    }
};

// The quotation module's tests: the system user on the road of the test, the
// standard customers (C1, C2 of 张三, C3 of 李四, both in the user's data
// scope), a supplier and a channel in the scope, and one of each of a
// stranger (outside the scope).
class QuoteManagerFixture : public KzModuleClientTest
{
protected:
    // A fixed day keeps month limits predictable: the month starts on 1 December 2026, and three
    // months back is 14 September 2026.
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        // A failed login leaves the database unseeded and the faces uninstalled; TearDown still
        // runs and copes, as it only clears.
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        // Two groups times two users gives four rows. userC gets none, which is what puts CX, PX
        // and HX outside the scope. The key joins the first eight characters of the group and the
        // user, so the limited group's rows start with "QR-G-LIMITE".
        for (const QString &group : {QString(kzSystemGroupId), limitedGroup()})
            for (const QString &user : {KzStandardCustomers::userA, KzStandardCustomers::userB})
                kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                            {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + group.left(8) + user},
                             {QStringLiteral("User_ID"), user},
                             {QStringLiteral("Right_Module_ID"), group}});
        kzInsertCustomer(db(), QStringLiteral("CX"), KzStandardCustomers::userC);
        addParty("Provide", "P1", "供应商甲", KzStandardCustomers::userA);
        addParty("Provide", "PX", "供应商外", KzStandardCustomers::userC);
        addParty("Channel", "H1", "渠道甲", KzStandardCustomers::userB);
        addParty("Channel", "HX", "渠道外", KzStandardCustomers::userC);
        addRow("Product_Storage",
               {{QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")},
                {QStringLiteral("Product_Storage_Name"), QStringLiteral("主仓库")}});
        // The faces keep pointers to members of this fixture, so TearDown must install null before
        // the fixture is destroyed.
        KzQuoteContractFace::install(&editor);
        KzContractDialogsFace::install(&contractDialogs);
        KzCustomersFace::standIn().calls.clear();
        KzPartnersFace::standIn().calls.clear();
        KzProductsFace::standIn().calls.clear();
    }
    void TearDown() override
    {
        KzQuoteContractFace::install(nullptr);
        KzContractDialogsFace::install(nullptr);
        KzCustomersFace::install(nullptr);
        // The module is not owned here; the pointer is cleared before the client goes, so nothing
        // later can reach it through dm.
        dm = nullptr;
        client.reset();
        access.reset();
    }

    static QString limitedGroup() { return QStringLiteral("G-LIMITED"); }
    // The row with `more`'s values in place of its own.
    static KzTestRow merged(KzTestRow row, const KzTestRow &more)
    {
        // A field present in both rows is overwritten in place, so no column is named twice in the
        // insert. With {Quote_Money: 1200, Product_Storage_ID: W1} over addQuote's defaults, the
        // money changes from 0 to 1200 and the storage is appended.
        for (const auto &[k, v] : more) {
            const auto same = std::find_if(row.begin(), row.end(), [&k](const auto &f) { return f.first == k; });
            if (same != row.end())
                same->second = v;
            else
                row.append({k, v});
        }
        return row;
    }
    void addRow(const char *table, const KzTestRow &values) { kzInsertRow(db(), QString::fromLatin1(table), values); }
    void addParty(const char *table, const char *id, const char *name, const QString &owner)
    {
        // The table name is also the prefix of its key and name columns: "Provide" gives
        // Provide_ID and Provide_Name. The party's name is decoded as UTF-8 because it holds
        // Chinese text.
        const QString t = QString::fromLatin1(table);
        addRow(table,
               {{t + QStringLiteral("_ID"), QString::fromLatin1(id)},
                {t + QStringLiteral("_Name"), QString::fromUtf8(name)},
                {QStringLiteral("User_ID"), owner}});
    }
    // A quotation `id` numbered "BJ-<id>" of the party and kind, dated today
    // unless `more` says otherwise.
    void addQuote(const QString &id, const QString &party, int kind, const KzTestRow &more = {})
    {
        KzTestRow row{{QStringLiteral("Quote_ID"), id},
                      {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ-") + id},
                      {QStringLiteral("Quote_CustID"), party},
                      {QStringLiteral("Quote_Customer"), QStringLiteral("名") + party},
                      {QStringLiteral("Quote_Type"), kind},
                      {QStringLiteral("Quote_Title"), QStringLiteral("报价") + id},
                      {QStringLiteral("Quote_Review"), false},
                      {QStringLiteral("Quote_Money"), 0},
                      {QStringLiteral("Quote_Date"), QDateTime(today(), QTime())}};
        addRow("Quote", merged(row, more));
    }
    void addLine(const QString &id, const QString &quote, const KzTestRow &more = {})
    {
        KzTestRow row{{QStringLiteral("Quote_Detail_ID"), id},
                      {QStringLiteral("Quote_ID"), quote},
                      {QStringLiteral("Product_Name"), QStringLiteral("商品") + id},
                      {QStringLiteral("Product_Num"), 1}};
        addRow("Quote_Detail", merged(row, more));
    }

    // The registered module with the fake window, searched with `filter`.
    TQuoteManagerDMForm &module(const KzQuoteFilter &filter = {})
    {
        dm = TQuoteManagerDMForm::Instance();
        // Questions are recorded and answered at once from answer, so no test waits for a person.
        dm->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        dm->setWindow(&window);
        window.filter = filter;
        // Both the filter and the kind must be in place before Search, because the module reads
        // them back through the window.
        window.kind = filter.QuoteType;
        dm->Search();
        settle();
        return *dm;
    }
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        // Timer1 needs the event loop to fire, so a plain sleep would not do. After five seconds
        // the wait gives up without failing the test; the caller's own checks then show what is
        // missing. dm must be set.
        while (dm->Timer1->isActive() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bool locate(const char *id)
    {
        // On success this also moves the current row, which the menu and the detail lines follow.
        return dm->QuoteDataSet().Locate(QStringLiteral("Quote_ID"), QString::fromLatin1(id));
    }

    int count(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        // The -1 tells a query without any row from a count that is really 0.
        return rows.rows.isEmpty() ? -1 : rows.rows.value(0).value(0).toInt();
    }
    static QStringList column(KzDataSet &ds, const char *field)
    {
        QStringList out;
        if (!ds.Active())
            return out;
        // The walk leaves the data set at its end, so a test that needs a certain row afterwards
        // has to locate it again. Sorting makes the result independent of row order.
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QString::fromLatin1(field)).AsString();
        out.sort();
        return out;
    }

    TQuoteManagerDMForm *dm = nullptr;
    FakeQuoteWindow window;
    QuoteEditorRecorder editor;
    KzSalesRecording sales;
    ContractDialogRecorder contractDialogs;
    bool answer = true;
    QStringList asked;
};
