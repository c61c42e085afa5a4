/*
 * Loads the contract list and the detail lists of its current contract, and feeds them to the
 * window through one data source per dataset. A search replaces the rows of the contract list.
 * Scrolling in that list restarts a one-shot timer, and when it fires, the detail list of the
 * window's open tab is fetched for the row that is then current. The window is reached only
 * through CM(), so each use has to cope with there being none. The datasets are shared state: a
 * load swaps the rows under whatever is bound to them.
 */
#include "client/pipeline/ContractManagerDM.h"

#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kContractManagerDMContract_ID = QStringLiteral("Contract_ID");
const QString kContractManagerDMCust_ID = QStringLiteral("Cust_ID");

// The date column of each index of the window's date box.
const char *const kDateColumns[] = {nullptr,
                                    "Contract_InureDate",
                                    "Contract_EndDate",
                                    "Contract_SignDate",
                                    "Contract_ReviewDate",
                                    "Contract_DateCustom1",
                                    "Contract_DateCustom2"};

} // namespace

// ---------------------------------------------------------------- stand-in dialogs

void KzContractDialogsStandIn::ShowContractEdit(const KzContractEditRequest &Request)
{
    // Keeps the call as text, with the two enums as their integer values. The order ID is filled
    // in last, so a percent sign inside it can't be mistaken for a placeholder.
    calls << QStringLiteral("ShowContractEdit %1 %2 %3")
                 .arg(int(Request.ContractType))
                 .arg(int(Request.EditType))
                 .arg(Request.Sale_Order_ID);
    // A request may come without a dataset, and then only the call is recorded.
    if (Request.DataSet)
        kzDiscardChanges(*Request.DataSet);
}

void KzContractDialogsStandIn::ShowContract_SignatoryEdit(KzDataSet &DataSet)
{
    calls << QStringLiteral("ShowContract_SignatoryEdit");
    kzDiscardChanges(DataSet);
}

// ---------------------------------------------------------------- the module

TContractManagerDMForm::TContractManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    // The sources must exist before any load, since LoadContractDetail dereferences them
    // unchecked.
    createDataSources();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    // One shot per start: ContractDataSetAfterScroll rearms it on each move.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Hooked up only after Timer1 exists, because the handler uses the timer without a check.
    ContractDataSet.AfterScroll = [this](KzDataSet &) { ContractDataSetAfterScroll(); };
    Contract_ActiveDataSet.AfterPost = [this](KzDataSet &) { Contract_ActiveDataSetAfterPost(); };
    // The list's fields with no rows: a key no contract has.
    const QString none = NewGUIDText();
    // The fresh GUID goes in twice: as the Contract_ID to match, and as the value for the trailing
    // "&str", the place where Search passes its keyword. That value must come after the data scope
    // values, in the order of the parameter text.
    ContractDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("ContractManager_GetContractList"), {kContractManagerDMContract_ID}, {none},
        TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str"), DM_ClientForm->DataScopeValues() << none));
}

TContractManagerDMForm::~TContractManagerDMForm() = default;

void TContractManagerDMForm::createDataSources()
{
    // This table and the one of names below are matched by position, so a new dataset needs an
    // entry at the same place in both. The second member points at the module's own pointer, which
    // the loop fills in.
    const std::pair<KzDataSet *, KzDataSource **> pairs[] = {
        {&ContractDataSet, &ContractDataSetDataSource},
        {&Contract_SignatoryDataSet, &Contract_SignatoryDataSource},
        {&Contract_ActiveDataSet, &Contract_ActiveDataSource},
        {&ContractSaleDataSet, &ContractSaleDataSource},
        {&ContractDocumentDataSet, &ContractDocumentDataSource},
    };
    const char *const names[][2] = {{"ContractDataSet", "ContractDataSetDataSource"},
                                    {"Contract_SignatoryDataSet", "Contract_SignatoryDataSource"},
                                    {"Contract_ActiveDataSet", "Contract_ActiveDataSource"},
                                    {"ContractSaleDataSet", "ContractSaleDataSource"},
                                    {"ContractDocumentDataSet", "ContractDocumentDataSource"}};
    int i = 0;
    for (const auto &[dataSet, source] : pairs) {
        dataSet->setName(QString::fromLatin1(names[i][0]));
        // The activity dialog tells a contract's activity by the owner's name.
        dataSet->setOwnerName(QString::fromLatin1(RegistryName));
        *source = new KzDataSource(dataSet, this);
        (*source)->setObjectName(QString::fromLatin1(names[i][1]));
        ++i;
    }
}

// Remembers whether the window is also a QObject, because only then can its end be noticed. A null
// window leaves m_cmTracked false, and CM() then returns null as well.
void TContractManagerDMForm::setCM(IContractManagerWindow *window)
{
    m_cm = window;
    m_cmLife = dynamic_cast<QObject *>(window);
    m_cmTracked = m_cmLife != nullptr;
}

IContractManagerWindow *TContractManagerDMForm::CM() const
{
    // A tracked window whose m_cmLife has turned null is gone, so the raw pointer must not be
    // handed out. A window that is no QObject is returned as it was set, and its owner has to
    // reset it in time.
    return m_cmTracked && !m_cmLife ? nullptr : m_cm;
}

// ---------------------------------------------------------------- loading

void TContractManagerDMForm::Search()
{
    IContractManagerWindow *cm = CM();
    // Without a window the default filter is used.
    Search(cm ? cm->ContractFilter() : KzContractFilter());
}

void TContractManagerDMForm::Search(const KzContractFilter &Filter)
{
    QVariantList params;
    QVariantList values;
    const int dateIndex = Filter.dateIndex;
    // Index 0 has no column, and an index past the table is ignored. Both dates must be valid, or
    // the range is dropped as a whole. Index 3, for example, gives "Contract_SignDate>=" and
    // "Contract_SignDate<=", with the two values added in the same order.
    if (dateIndex > 0 && dateIndex < int(std::size(kDateColumns)) && Filter.dateFrom.isValid()
        && Filter.dateTo.isValid()) {
        const QString column = QString::fromLatin1(kDateColumns[dateIndex]);
        params << column + QStringLiteral(">=") << column + QStringLiteral("<=");
        values << DM_ClientForm->GetKzDate(Filter.dateFrom) << DM_ClientForm->GetKzDate(Filter.dateTo);
    }
    // State 1 asks for Contract_Reviewed false and state 2 for true; other values add no
    // condition.
    if (Filter.stateIndex == 1 || Filter.stateIndex == 2) {
        params << QStringLiteral("Contract_Reviewed");
        values << (Filter.stateIndex == 2);
    }
    // The keyword goes in as a like pattern: the catalogue doubles its quotes.
    ContractDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ContractManager_GetContractList"), params,
                                                       values,
                                                       TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str"),
                                                       DM_ClientForm->DataScopeValues() << Filter.keyword));
}

// The order of the lookups decides: an ID with a customer name is a customer even if a channel has
// it too. An ID found in neither, including an unknown one, counts as crtProvide.
TContractType TContractManagerDMForm::ContractTypeOf(const QString &Cust_ID)
{
    if (!DM_ClientForm->GetCust_NameByID(Cust_ID).isEmpty())
        return crtCustomer;
    if (!DM_ClientForm->GetChannel_NameByID(Cust_ID).isEmpty())
        return crtChannel;
    return crtProvide;
}

TContractType TContractManagerDMForm::GetContractType()
{
    return ContractTypeOf(kzFieldText(ContractDataSet, kContractManagerDMCust_ID));
}

void TContractManagerDMForm::LoadContractDetail(TCMTabType TabType, const QString &Contract_ID)
{
    IContractManagerWindow *cm = CM();
    // The window hears the contract type before SalesTabVisible is asked below, so its answer can
    // take the new type into account. With no rows there is no type to tell.
    if (cm && kzHasRows(ContractDataSet))
        cm->ContractTypeChanged(GetContractType());
    auto load = [&](KzDataSet &dataSet, KzDataSource *source, const char *query, const QVariantList &params,
                    const QVariantList &values) {
        // The source is detached while the rows are replaced, so what is bound to it doesn't
        // follow the swap, and is attached again once the new rows are in.
        source->setDataSet(nullptr);
        dataSet.setData(DM_DataAccessForm->GetData(QString::fromLatin1(query), params, values));
        source->setDataSet(&dataSet);
    };
    switch (TabType) {
    case CMSignatory:
        load(Contract_SignatoryDataSet, Contract_SignatoryDataSource, "ContractManager_GetContract_SignatoryList",
             {kContractManagerDMContract_ID}, {Contract_ID});
        break;
    case CMActive:
    case CMActived:
        // Both activity tabs share this dataset and differ only in the done flag: false for
        // CMActive, true for CMActived. Loading one replaces the rows of the other.
        load(Contract_ActiveDataSet, Contract_ActiveDataSource, "ContractManager_GetContract_ActiveList",
             {QStringLiteral("Contract_ActiveList.Contract_ID"), QStringLiteral("Cust_Active_Done")},
             {Contract_ID, TabType == CMActived});
        break;
    case CMDocument:
        load(ContractDocumentDataSet, ContractDocumentDataSource, "ContractManager_GetContract_DocumentList",
             {QStringLiteral("Contract_DocumentList.Contract_ID")}, {Contract_ID});
        break;
    case CMSales:
        // A hidden sales tab costs no query; with no window to ask, the list is loaded.
        if (cm && !cm->SalesTabVisible())
            break;
        load(ContractSaleDataSet, ContractSaleDataSource, "ContractManager_GetContract_SaleList",
             {kContractManagerDMContract_ID}, {Contract_ID});
        break;
    }
}

void TContractManagerDMForm::ContractDataSetAfterScroll()
{
    // Each move starts the wait anew. Passing ten rows, each in less than Timer1DelayMs, leads to
    // one detail load, for the row where the cursor rests.
    Timer1->stop();
    Timer1->start();
}

void TContractManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    IContractManagerWindow *cm = CM();
    if (!cm)
        return;
    // Tab and contract are read now, not when the scroll happened, so a tab change during the wait
    // is respected.
    LoadContractDetail(cm->GetTabType(), currentContractID());
}

QString TContractManagerDMForm::currentContractID() const
{
    return kzFieldText(ContractDataSet, kContractManagerDMContract_ID);
}

void TContractManagerDMForm::ClearActiveIDs()
{
    InsertActive_ID.clear();
    EditActive_ID.clear();
    DeleteActive_ID.clear();
}

bool TContractManagerDMForm::askYes(const char *key) const
{
    const QString text = kzUiText(QString::fromLatin1(key));
    // Ask, when set, answers in place of the message box and gets the looked-up text, not the key.
    if (Ask)
        return Ask(text);
    return QueryMessage(text) == KzClientMessages::Yes;
}

// ---------------------------------------------------------------- mirror lists

KzDataSet *TContractManagerDMForm::FindDataSet(const QString &Name)
{
    // Contract_SignatoryDataSet is not among these, so its name yields null, as an unknown name
    // does. Callers must check the result.
    KzDataSet *const mirrored[] = {&ContractDataSet, &Contract_ActiveDataSet, &ContractDocumentDataSet,
                                   &ContractSaleDataSet};
    for (KzDataSet *dataSet : mirrored)
        if (Name.compare(dataSet->Name(), Qt::CaseInsensitive) == 0)
            return dataSet;
    return nullptr;
}

// Detaches these sources so that the datasets can change without their bound controls following.
// The rows stay in place; EndSyncActive has to be called afterwards, or the controls remain
// without data.
void TContractManagerDMForm::BeginSyncActive()
{
    ContractDataSetDataSource->setDataSet(nullptr);
    Contract_ActiveDataSource->setDataSet(nullptr);
    ContractDocumentDataSource->setDataSet(nullptr);
}

void TContractManagerDMForm::EndSyncActive()
{
    // Each source gets back the dataset it was created with in createDataSources.
    ContractDataSetDataSource->setDataSet(&ContractDataSet);
    Contract_ActiveDataSource->setDataSet(&Contract_ActiveDataSet);
    ContractDocumentDataSource->setDataSet(&ContractDocumentDataSet);
}
