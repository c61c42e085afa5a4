// The delayed loading of the current customer's details: a move through the
// customer list restarts a 300 ms timer, and only its tick loads the detail
// of the visible tab, so scrolling through a long list costs no queries. The
// guards around it post or drop pending detail edits before the customer
// changes.
#include "client/customers/CustomerManagerDM.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Posts a pending edit or insert of an open dataset (its checks and saving
// run in its events).
void postPending(KzDataSet &ds)
{
    if (ds.Active() && kzEditing(ds))
        ds.Post();
}

void cancelPending(KzDataSet &ds)
{
    if (ds.Active())
        ds.CancelUpdates();
}

// The timers wait while the module saves or a modal dialog is open: a load
// would replace the rows that the save or the dialog is working on.
bool mustWait(const TCustomerManagerDMForm &dm)
{
    return dm.Saving() || QApplication::activeModalWidget() != nullptr;
}

// Runs a load from a timer or a tab change: the error reaches the user as a
// message instead of leaving the event loop.
template <typename F>
void showingErrors(F &&work)
{
    try {
        work();
    } catch (const std::exception &e) {
        KzClientMessages::showError(QString::fromUtf8(e.what()));
    }
}

// The where-parameters of a detail query: the customer's key, never null (a
// null would become "is null" and match the rows without a customer).
QVariant customerKey(const QString &Cust_ID)
{
    return Cust_ID.isNull() ? QVariant(QStringLiteral("")) : QVariant(Cust_ID);
}

struct DetailQuery
{
    TCustomerTabSheetType tab;
    const char *query;
    const char *keyParam; // where-parameter of the customer key
};

// The one-query tabs: the query and the where-parameter holding the key.
const DetailQuery kSimpleQueries[] = {
    {ctsContact, "CustomerManagerDM_GetContact", "Customers.Cust_ID"},
    {ctsSale, "CustomerManagerDM_GetSaleList", "Customers.Cust_ID"},
    {ctsProduct, "CustomerManagerDM_GetSalesForecast", "Cust_ID"},
    {ctsShare, "CustomerManagerDM_GetShareList", "Cust_User_List.Cust_ID"},
    {ctsMove, "CustomerManagerDM_GetCust_MoveList", "Cust_ID"},
    {ctsContract, "CustomerManager_GetContractList", "Cust_ID"},
    {ctsExpense, "CustomerManagerDM_GetExpense", "Expense.Cust_ID"},
    {ctsQuote, "CustomerManagerDM_GetQuote", "Quote_CustID"},
    {ctsConsignment, "CustomerManagerDM_GetConsignment", "Consignment_Cust_ID"},
    {ctsSaleback, "CustomerManagerDM_GetSaleback", "Saleback_Order.Cust_ID"},
};

const DetailQuery *simpleQuery(TCustomerTabSheetType tab)
{
    for (const DetailQuery &q : kSimpleQueries)
        if (q.tab == tab)
            return &q;
    return nullptr;
}

int projectType(TCustomerTabSheetType tab)
{
    return tab == ctsChange ? 0 : tab == ctsProject ? 1 : 2;
}

// Appends every row of a packet to the dataset, field by field in the
// packet's order, as rows that need no saving.
void appendByPosition(KzDataSet &ds, const KzDataPacket &packet)
{
    const int fields = std::min<int>(ds.FieldCount(), int(packet.fields.size()));
    for (const KzRow &row : packet.rows) {
        QVariantMap values;
        for (int i = 0; i < fields; ++i)
            values.insert(ds.Fields(i).FieldName(), row.at(i));
        ds.AppendUnlogged(values);
    }
}

// Adds the rows of `more` to `into` when both have the same fields (names
// and types, in order): one load of the dataset instead of a row at a time.
bool appendPacket(KzDataPacket &into, const KzDataPacket &more)
{
    if (into.fields.size() != more.fields.size())
        return false;
    for (qsizetype i = 0; i < into.fields.size(); ++i)
        if (into.fields[i].type != more.fields[i].type ||
            into.fields[i].name.compare(more.fields[i].name, Qt::CaseInsensitive) != 0)
            return false;
    into.rows.reserve(into.rows.size() + more.rows.size());
    for (qsizetype r = 0; r < more.rows.size(); ++r)
        into.rows.appendFrom(more.rows, r);
    return true;
}

// Appends the rows of a packet by field name (the contract activities carry
// the same columns as the customer's own).
void appendByName(KzDataSet &ds, const KzDataPacket &packet)
{
    QList<int> target;
    for (const KzFieldDef &def : packet.fields)
        target << ds.fieldIndex(def.name);
    for (const KzRow &row : packet.rows) {
        QVariantMap values;
        for (int i = 0; i < target.size(); ++i)
            if (target[i] >= 0)
                values.insert(packet.fields.at(i).name, row.at(i));
        ds.AppendUnlogged(values);
    }
}

} // namespace

// ---------------------------------------------------------------- wiring

void TCustomerManagerDMForm::connectDetailLoadingEvents()
{
    CustomerDataSet.AfterScroll = [this](KzDataSet &) {
        // Restarted on every move: one load 300 ms after the last.
        CustomerTimer->stop();
        CustomerTimer->start();
    };
    CustomerDataSet.BeforeScroll = [this](KzDataSet &) { UpdateDetailData(); };
    CustomerDataSet.BeforeCancel = [this](KzDataSet &) { CheckDetailData(); };

    const auto restartDetailTimer = [this](KzDataSet &) {
        DetailTimer->stop();
        DetailTimer->start();
    };
    for (KzDataSet *ds : {&ContactDataSet, &Cust_ActiveDataSet, &ProjectDataSet, &SalesForecastDataSet, &DocumentDataSet})
        ds->AfterScroll = restartDetailTimer;

    // A new detail row drops the one typed before and never posted.
    const auto dropUnsaved = [](KzDataSet &ds) {
        if (ds.ChangeCount() > 0)
            ds.CancelUpdates();
    };
    for (KzDataSet *ds : {&ContactDataSet, &Cust_ActiveDataSet, &ProjectDataSet, &SalesForecastDataSet, &ShareDataSet,
                          &MoveDataSet, &DocumentDataSet})
        ds->BeforeInsert = dropUnsaved;
}

// ---------------------------------------------------------------- timers

void TCustomerManagerDMForm::CustomerTimerTimer()
{
    if (mustWait(*this)) {
        CustomerTimer->start();
        return;
    }
    CustomerTimer->stop();
    if (NewContactItemRecord || NewDetailItemRecord) {
        // The window's new-item row was left for another customer: what was
        // typed there belongs to no one.
        NewContactItemRecord = false;
        NewDetailItemRecord = false;
        for (KzDataSet *ds : {&ContactDataSet, &Cust_ActiveDataSet, &ProjectDataSet, &SalesForecastDataSet})
            cancelPending(*ds);
    }
    showingErrors([this] {
        GetDetailData(GetTabSheetType());
        SetEditCustomerRight();
    });
}

void TCustomerManagerDMForm::DetailTimerTimer()
{
    if (mustWait(*this)) {
        DetailTimer->start();
        return;
    }
    DetailTimer->stop();
    showingErrors([this] { SetEditDetailRight(); });
}

TCustomerTabSheetType TCustomerManagerDMForm::GetTabSheetType() const
{
    return CurrentTabSheetType ? CurrentTabSheetType() : ctsNull;
}

// ---------------------------------------------------------------- loading

QStringList TCustomerManagerDMForm::detailQueryNames(TCustomerTabSheetType TabSheetType)
{
    if (const DetailQuery *q = simpleQuery(TabSheetType))
        return {text(q->query)};
    switch (TabSheetType) {
    case ctsActive:
    case ctsActived:
        return {QStringLiteral("CustomerManagerDM_GetCust_Active"), QStringLiteral("CustomerManagerDM_GetCust_Active_1"),
                QStringLiteral("CustomerManagerDM_GetCust_Active_List")};
    case ctsChange:
    case ctsProject:
    case ctsAfterSale:
        return {QStringLiteral("CustomerManagerDM_GetProject")};
    case ctsDocument:
        return {QStringLiteral("CustomerManagerDM_GetDocument"), QStringLiteral("CustomerManagerDM_GetDocument_1"),
                QStringLiteral("CustomerManagerDM_GetDocument_2")};
    default:
        return {};
    }
}

KzDataSet *TCustomerManagerDMForm::DetailDataSet(TCustomerTabSheetType TabSheetType)
{
    switch (TabSheetType) {
    case ctsContact: return &ContactDataSet;
    case ctsActive:
    case ctsActived: return &Cust_ActiveDataSet;
    case ctsSale: return &SaleDataSet;
    case ctsChange:
    case ctsProject:
    case ctsAfterSale: return &ProjectDataSet;
    case ctsProduct: return &SalesForecastDataSet;
    case ctsDocument: return &DocumentDataSet;
    case ctsShare: return &ShareDataSet;
    case ctsMove: return &MoveDataSet;
    case ctsContract: return &ContractDataSet;
    case ctsExpense: return &ExpenseDataSet;
    case ctsQuote: return &QuoteDataSet;
    case ctsConsignment: return &ConsignmentDataSet;
    case ctsSaleback: return &SalebackDataSet;
    case ctsNull: break;
    }
    return nullptr;
}

void TCustomerManagerDMForm::GetDetailData(TCustomerTabSheetType TabSheetType)
{
    if (!CanGetDetail || !DM_ClientForm || DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName)) != this)
        return;
    KzDataSet *ds = DetailDataSet(TabSheetType);
    if (!ds)
        return;
    const bool hasRow = CustomerDataSet.Active() && !CustomerDataSet.IsEmpty();
    const QVariant id = customerKey(hasRow ? CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString() : QString());
    const QString idText = id.toString();

    // Each detail dataset has its own data source, named after it.
    const std::pair<KzDataSet *, KzDataSource *> sources[] = {
        {&ContactDataSet, ContactSource},         {&Cust_ActiveDataSet, Cust_ActiveDataSource},
        {&ProjectDataSet, ProjectDataSource},     {&SalesForecastDataSet, SalesForecastDataSource},
        {&DocumentDataSet, DocumentDataSource},   {&ShareDataSet, ShareDataSource},
        {&MoveDataSet, MoveDataSource},           {&SaleDataSet, SaleDataSource},
        {&ContractDataSet, ContractDataSource},   {&ExpenseDataSet, ExpenseDataSource},
        {&QuoteDataSet, QuoteDataSource},         {&ConsignmentDataSet, ConsignmentDataSource},
        {&SalebackDataSet, SalebackDataSource},
    };
    KzDataSource *source = nullptr;
    for (const auto &[dataSet, dataSource] : sources)
        if (dataSet == ds)
            source = dataSource;

    // The grid lets go of the rows while they are replaced, and gets them
    // back also when the query fails (the error passes on).
    source->setDataSet(nullptr);
    std::exception_ptr failure;
    try {
        if (TabSheetType != ctsSaleback)
            ds->setFiltered(false);
        if (const DetailQuery *q = simpleQuery(TabSheetType)) {
            ds->setData(DM_DataAccessForm->GetData(text(q->query), {text(q->keyParam)}, {id}));
        } else if (TabSheetType == ctsActive || TabSheetType == ctsActived) {
            const bool done = TabSheetType == ctsActived;
            const QVariantList names = {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Active_Done")};
            const QVariantList values = {id, done};
            KzDataPacket own =
                DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active"), names, values);
            const KzDataPacket contracts =
                DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active_1"), names, values,
                                           TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues());
            // The contract activities follow the customer's own.
            if (appendPacket(own, contracts)) {
                Cust_ActiveDataSet.setData(own);
            } else {
                Cust_ActiveDataSet.setData(own);
                appendByName(Cust_ActiveDataSet, contracts);
            }
            Cust_Active_ListDataSet.setData(DM_DataAccessForm->GetData(
                QStringLiteral("CustomerManagerDM_GetCust_Active_List"), {QStringLiteral("Cust_ID")}, {id}));
            Cust_ActiveDataSet.First();
        } else if (TabSheetType == ctsChange || TabSheetType == ctsProject || TabSheetType == ctsAfterSale) {
            ProjectDataSet.setData(DM_DataAccessForm->GetData(
                QStringLiteral("CustomerManagerDM_GetProject"),
                {QStringLiteral("Project.Cust_ID"), QStringLiteral("Project_Type")},
                {id, projectType(TabSheetType)}));
        } else if (TabSheetType == ctsDocument) {
            const QString custParam = QStringLiteral("&Cust_ID");
            const QVariantList custValue = {TDM_ClientForm::QuotedLiteral(idText)};
            DocumentDataSet.setData(
                DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetDocument"), {}, {}, custParam, custValue));
            // The customer's own documents: the other two link keys empty,
            // and nothing to save.
            for (DocumentDataSet.First(); !DocumentDataSet.Eof(); DocumentDataSet.Next())
                DocumentDataSet.ModifyUnlogged({{QStringLiteral("Project_Document_List_ID"), QStringLiteral("")},
                                                {QStringLiteral("Contract_DocumentList_ID"), QStringLiteral("")}});
            if (!idText.isEmpty()) {
                for (const char *query : {"CustomerManagerDM_GetDocument_1", "CustomerManagerDM_GetDocument_2"})
                    appendByPosition(DocumentDataSet,
                                     DM_DataAccessForm->GetData(text(query), {}, {}, custParam, custValue));
            }
            DocumentDataSet.First();
        }
        // Without a current customer nothing belongs to it, also not the
        // rows stored with an empty key (records without a party): the
        // query only gave the columns.
        if (!hasRow) {
            ds->EmptyDataSet();
            if (ds == &Cust_ActiveDataSet)
                Cust_Active_ListDataSet.EmptyDataSet();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    source->setDataSet(ds);
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- guards

void TCustomerManagerDMForm::UpdateDetailData()
{
    if (!DM_ClientForm || DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName)) != this)
        return;
    if (!CustomerDataSet.Active() || CustomerDataSet.IsEmpty())
        return;
    for (KzDataSet *ds : {&ContactDataSet, &Cust_ActiveDataSet, &ProjectDataSet, &SalesForecastDataSet})
        postPending(*ds);
}

void TCustomerManagerDMForm::UpdateMainData()
{
    postPending(CustomerDataSet);
    postPending(ContactDataSet);
}

void TCustomerManagerDMForm::CheckDetailData()
{
    switch (GetTabSheetType()) {
    case ctsContact: CheckContact(); break;
    case ctsActive:
    case ctsActived: CheckCust_Active(Cust_ActiveDataSet); break;
    case ctsChange:
    case ctsProject:
    case ctsAfterSale: CheckProject(ProjectDataSet); break;
    case ctsProduct: CheckSalesForecast(SalesForecastDataSet); break;
    default: break;
    }
}

void TCustomerManagerDMForm::LocateContact(const QString &Contact_Name)
{
    if (!CustomerDataSet.Active() || CustomerDataSet.IsEmpty() || !ContactDataSet.Active())
        return;
    LocateRecord(QStringLiteral("Contact_Name"), Contact_Name, kzMatchEqual, ContactDataSet);
}

void TCustomerManagerDMForm::EditLookup(const QString &LookupKey)
{
    EditLookup(nullptr, LookupKey);
}
