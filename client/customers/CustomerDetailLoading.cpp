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
#include "client/customers/CustomerDetailTabs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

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
        if (into.fields[i].type != more.fields[i].type
            || into.fields[i].name.compare(more.fields[i].name, Qt::CaseInsensitive) != 0)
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
    for (KzDataSet *ds :
         {&ContactDataSet, &Cust_ActiveDataSet, &ProjectDataSet, &SalesForecastDataSet, &DocumentDataSet})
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
    const CustomerDetailTabRow *row = kzDetailTabRowOf(kzCustomerDetailTabRows(), TabSheetType);
    return row ? row->queries : QStringList();
}

KzDataSet *TCustomerManagerDMForm::DetailDataSet(TCustomerTabSheetType TabSheetType)
{
    const CustomerDetailTabRow *row = kzDetailTabRowOf(kzCustomerDetailTabRows(), TabSheetType);
    return row ? &(this->*row->dataSet) : nullptr;
}

void TCustomerManagerDMForm::GetDetailData(TCustomerTabSheetType TabSheetType)
{
    if (!CanGetDetail || !DM_ClientForm || DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName)) != this)
        return;
    const CustomerDetailTabRow *row = kzDetailTabRowOf(kzCustomerDetailTabRows(), TabSheetType);
    if (!row)
        return;
    KzDataSet &ds = this->*row->dataSet;
    const bool hasRow = CustomerDataSet.Active() && !CustomerDataSet.IsEmpty();
    const QVariant id =
        customerKey(hasRow ? CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString() : QString());
    kzReplaceDetailRows(this->*row->source, ds, [&] {
        if (TabSheetType != ctsSaleback)
            ds.setFiltered(false);
        kzLoadDetailRows(*this, *row, id);
        // Without a current customer nothing belongs to it, also not the
        // rows stored with an empty key (records without a party): the
        // query only gave the columns.
        if (!hasRow) {
            ds.EmptyDataSet();
            if (&ds == &Cust_ActiveDataSet)
                Cust_Active_ListDataSet.EmptyDataSet();
        }
    });
}

void TCustomerManagerDMForm::LoadActivities(TCustomerTabSheetType TabSheetType, const QStringList &queries,
                                            const QVariant &Cust_ID)
{
    const QVariantList names = {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Active_Done")};
    const QVariantList values = {Cust_ID, TabSheetType == ctsActived};
    KzDataPacket own = DM_DataAccessForm->GetData(queries.at(0), names, values);
    const KzDataPacket contracts = DM_DataAccessForm->GetData(
        queries.at(1), names, values, TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues());
    // The contract activities follow the customer's own.
    if (appendPacket(own, contracts)) {
        Cust_ActiveDataSet.setData(own);
    } else {
        Cust_ActiveDataSet.setData(own);
        appendByName(Cust_ActiveDataSet, contracts);
    }
    Cust_Active_ListDataSet.setData(DM_DataAccessForm->GetData(queries.at(2), {QStringLiteral("Cust_ID")}, {Cust_ID}));
    Cust_ActiveDataSet.First();
}

void TCustomerManagerDMForm::LoadProjects(TCustomerTabSheetType TabSheetType, const QStringList &queries,
                                          const QVariant &Cust_ID)
{
    ProjectDataSet.setData(
        DM_DataAccessForm->GetData(queries.at(0), {QStringLiteral("Project.Cust_ID"), QStringLiteral("Project_Type")},
                                   {Cust_ID, projectType(TabSheetType)}));
}

void TCustomerManagerDMForm::LoadDocuments(TCustomerTabSheetType, const QStringList &queries, const QVariant &Cust_ID)
{
    const QString idText = Cust_ID.toString();
    const QString custParam = QStringLiteral("&Cust_ID");
    const QVariantList custValue = {TDM_ClientForm::QuotedLiteral(idText)};
    DocumentDataSet.setData(DM_DataAccessForm->GetData(queries.at(0), {}, {}, custParam, custValue));
    // The customer's own documents: the other two link keys empty, and
    // nothing to save.
    for (DocumentDataSet.First(); !DocumentDataSet.Eof(); DocumentDataSet.Next())
        DocumentDataSet.ModifyUnlogged({{QStringLiteral("Project_Document_List_ID"), QStringLiteral("")},
                                        {QStringLiteral("Contract_DocumentList_ID"), QStringLiteral("")}});
    if (!idText.isEmpty()) {
        for (const QString &query : queries.mid(1))
            appendByPosition(DocumentDataSet, DM_DataAccessForm->GetData(query, {}, {}, custParam, custValue));
    }
    DocumentDataSet.First();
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
    kzCheckDetailRow(*this, kzDetailTabRowOf(kzCustomerDetailTabRows(), GetTabSheetType()));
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
