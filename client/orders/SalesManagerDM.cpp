/*
 * Runs the data side of the sale orders: the list with its delayed lines, the commands on the
 * current order, and the passing of results to other modules that show the same orders. The list
 * work is done by m_list, and each review by a reviewer built for that call. CurrentType, set by
 * the last search, tells the commands whether the listed parties are customers or channels. A
 * review that went through is copied into the customer and contract modules' open datasets; a
 * deletion is announced through the customers' face.
 */
#include "client/orders/SalesManagerDM.h"
#include "client/core/KzDataModule.h"

#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SaleOrderReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kOrderID = QStringLiteral("Sale_Order_ID");
const QString kSalesManagerDMLogName = QStringLiteral("Sale_Order");

// Fetches the payment-account module by its registry name, handing over a maker for it. The
// registry deals in TDM_RootForm, so the cast checks that the module really offers the account
// interface. It throws instead of returning null because the reviewer takes a reference.
IPriorGatheringManagerDM &paymentAccounts()
{
    auto *accounts = dynamic_cast<IPriorGatheringManagerDM *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(IPriorGatheringManagerDM::RegistryName), [] {
            // The cast sets the lambda's return type to the base pointer; without it the lambda
            // would return the derived type.
            return static_cast<TDM_RootForm *>(new TPriorGatheringManagerDMForm(nullptr));
        }));
    if (!accounts)
        throw KzError(QStringLiteral("PriorGatheringManagerDMForm is not a payment-account module"));
    return *accounts;
}

} // namespace

TSalesManagerDMForm::TSalesManagerDMForm(QObject *owner)
    : TDM_RootForm(owner), m_list(*this, Sale_OrderDataSet, Sale_Order_DetailDataSet,
                                  {.Kind = &KzSaleOrderReview::Kind(),
                                   .ListName = QStringLiteral("Sale_Order"),
                                   .LinesName = QStringLiteral("Sale_Order_Detail"),
                                   .DateField = QStringLiteral("Sale_Order_Date"),
                                   .LinesDelayMs = Timer1DelayMs},
                                  [this] { LoadDetail(); })
{
    setObjectName(QString::fromLatin1(ISalesManagerDM::RegistryName));
    Sale_OrderDataSource = m_list.ListSource;
    Sale_Order_DetailDataSource = m_list.LinesSource;
    Timer1 = m_list.Timer;
    InitData();
    CurrentSale_Order_ID.clear();
    // Starting the timer here makes LoadDetail run after the delay even when no search has been
    // made yet.
    Timer1->start();
}

TSalesManagerDMForm::~TSalesManagerDMForm() = default;

QString TSalesManagerDMForm::ListQuery(TSale_OrderType SourceType)
{
    return KzSaleOrderReview::Kind().listQuery(SourceType);
}

// ---------------------------------------------------------------- the lists

void TSalesManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    m_list.clear(CurrentType);
}

void TSalesManagerDMForm::GetData(TSale_OrderType SourceType, const KzSaleOrderFilter &filter)
{
    m_list.search(filter, SourceType);
    // Set after the search, so that a search that throws leaves the earlier type in place.
    CurrentType = SourceType;
}

void TSalesManagerDMForm::LoadDetail()
{
    // Recorded before the loading, so the field names the current order even if its lines can't be
    // fetched.
    CurrentSale_Order_ID = m_list.currentID();
    m_list.loadLines();
}

// ---------------------------------------------------------------- mirroring

void TSalesManagerDMForm::DeleteBySale_Order_ID(const QString &Sale_Order_ID)
{
    m_list.drop(Sale_Order_ID);
}

KzDataSet *TSalesManagerDMForm::FindDataSet(const QString &Name)
{
    // The order list is the one dataset offered by name, in any letter case; other names give
    // null, which callers have to test for.
    return Name.compare(QLatin1String("Sale_OrderDataSet"), Qt::CaseInsensitive) == 0 ? &Sale_OrderDataSet : nullptr;
}

void TSalesManagerDMForm::BeginSyncActive()
{
    // Until EndSyncActive is called the source has no dataset, so controls bound to it don't
    // follow the changes made in between. The two calls must be paired, or the list stays
    // detached.
    Sale_OrderDataSource->setDataSet(nullptr);
}

void TSalesManagerDMForm::EndSyncActive()
{
    Sale_OrderDataSource->setDataSet(&Sale_OrderDataSet);
}

// ---------------------------------------------------------------- review

void TSalesManagerDMForm::CheckReviewState(const QString &Sale_Order_ID)
{
    kzCheckStoredReviewState(KzSaleOrderReview::Kind().Document, Sale_Order_ID, true);
}

void TSalesManagerDMForm::CheckUnReviewState(const QString &Sale_Order_ID)
{
    kzCheckStoredReviewState(KzSaleOrderReview::Kind().Document, Sale_Order_ID, false);
}

bool TSalesManagerDMForm::askStockShortage(const QString &productName) const
{
    // A StockQuestion that has been set replaces the message box entirely, and its answer is taken
    // as it is.
    if (StockQuestion)
        return StockQuestion(productName);
    // The product's name takes the place of %s in the interface text. Only Yes lets the review go
    // on; any other answer counts as a refusal.
    return QueryMessage(
               kzUiText(QStringLiteral("SalesManagerForm_StorageWarning")).replace(QStringLiteral("%s"), productName))
        == KzClientMessages::Yes;
}

KzReviewOutcome TSalesManagerDMForm::ReviewSale_Order()
{
    return runReview(true);
}

KzReviewOutcome TSalesManagerDMForm::UnReviewSale_Order()
{
    return runReview(false);
}

KzReviewOutcome TSalesManagerDMForm::runReview(bool review)
{
    KzSaleOrderReview::Result result;
    // Declined stands until the lambda stores a real result, so if no review is run the caller
    // sees it as not done and nothing is mirrored.
    result.Outcome = KzReviewOutcome::Declined;
    QString id;
    m_list.reviewCurrent(
        {.RightClass = QStringLiteral("rcSalesReview")},
        [&](const QString &current) {
            // Kept outside the lambda because the mirroring below needs the key after
            // reviewCurrent has returned.
            id = current;
            KzDataAccessStockData data(*DM_DataAccessForm);
            KzSaleOrderReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                        paymentAccounts(), DM_ClientForm->DataScopeValues(),
                                        [this](const QString &name) { return askStockShortage(name); }});
            result = review ? reviewer.Review(current, CurrentType) : reviewer.UnReview(current, CurrentType);
        },
        CurrentType);
    // Comes after reviewCurrent because mirrorReview takes the review fields from the order list's
    // own row.
    if (result.Outcome == KzReviewOutcome::Done)
        mirrorReview(id, result.Cust_ID, result.PointsApplied, result.Cust_Integral);
    return result.Outcome;
}

void TSalesManagerDMForm::mirrorReview(const QString &Sale_Order_ID, const QString &Cust_ID, bool pointsApplied,
                                       const QVariant &Cust_Integral)
{
    // Looked up by key, so the result doesn't depend on which row is current by now.
    const QVariantMap stored = Sale_OrderDataSet.ValuesByKey(kOrderID, Sale_Order_ID);
    QVariantMap review;
    for (const char *field : {"Sale_Order_Review", "Sale_Order_ReviewUserName", "Sale_Order_ReviewDate"})
        review.insert(QString::fromLatin1(field), stored.value(QString::fromLatin1(field)));
    if (!DM_ClientForm)
        return;
    // No maker is passed here, unlike in paymentAccounts: mirroring only serves a module that is
    // there to be updated, and a null result skips the block.
    if (auto *customers = dynamic_cast<ICustomerManagerDM *>(
            DM_ClientForm->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName)))) {
        KzDataSet &sales = customers->saleDataSet();
        // A dataset in the middle of an edit or insert is left untouched, since only Browse is
        // accepted. The unlogged call is used because the review has already saved these values.
        if (sales.Active() && sales.State() == KzDataSetState::Browse)
            sales.ModifyUnloggedByKey(kOrderID, Sale_Order_ID, review);
        KzDataSet &list = customers->customerDataSet();
        // The customer's points are written only if the review applied some; otherwise the listed
        // value is still right.
        if (pointsApplied && list.Active() && list.State() == KzDataSetState::Browse) {
            KzDataSource *source = customers->customerDataSource();
            // The source is detached during the change, so views bound to it don't follow the
            // lookup, and attached again below.
            if (source)
                source->setDataSet(nullptr);
            list.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), Cust_ID,
                                     {{QStringLiteral("Cust_Integral"), Cust_Integral}});
            if (source)
                source->setDataSet(&list);
        }
    }
    // The contract module is reached through the base class and a dataset name alone, so its own
    // type isn't needed here.
    if (TDM_RootForm *contracts = DM_ClientForm->GetDataModule(QString::fromLatin1(ContractModuleName))) {
        KzDataSet *sales = contracts->FindDataSet(QStringLiteral("ContractSaleDataSet"));
        if (sales && sales->Active() && sales->State() == KzDataSetState::Browse)
            sales->ModifyUnloggedByKey(kOrderID, Sale_Order_ID, review);
    }
}

// ---------------------------------------------------------------- commands

void TSalesManagerDMForm::showEditor(TSale_OrderEditType editType, const QString &reNewID)
{
    KzSale_OrderEditorRequest request;
    request.DataSet = &Sale_OrderDataSet;
    request.EditType = editType;
    request.Logname = kSalesManagerDMLogName;
    request.Sale_OrderType = CurrentType;
    // Empty for a new or edited order. For a copy it carries the key of the order copied from,
    // while the edit type is still SOETNew.
    request.ReNewID = reNewID;
    KzSalesFace::get().ShowSale_OrderEditor(request);
}

void TSalesManagerDMForm::NewSale()
{
    if (!Sale_OrderDataSet.Active())
        return;
    m_list.appendNew({QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name")},
                     {{QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                      {QStringLiteral("Sale_Order_Review"), false},
                      {QStringLiteral("sale_Order_PayMoney"), QVariant::fromValue(KzMoney())}});
    showEditor(SOETNew, QString());
}

void TSalesManagerDMForm::ReNewSale()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    // The copy starts as an unreviewed order without a number: serial number, reviewer and review
    // date are blanked and the flag is reset. The key returned is that of the original, which the
    // editor needs to know.
    const QString oldID = m_list.appendCopy({{QStringLiteral("Sale_Order_SerialNO"), QString()},
                                             {QStringLiteral("Sale_Order_Review"), false},
                                             {QStringLiteral("Sale_Order_ReviewUserName"), QString()},
                                             {QStringLiteral("Sale_Order_ReviewDate"), QVariant()}});
    showEditor(SOETNew, oldID);
}

void TSalesManagerDMForm::EditSale()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    showEditor(SOETEdit, QString());
}

void TSalesManagerDMForm::DeleteSale()
{
    const QString id = m_list.deleteCurrent(
        QStringLiteral("SetSale_OrderForm_DeleteQuery"),
        [](const QString &current) {
            // The key is put into the statement as text in place of &Sale_Order_ID, so it must go
            // through kzQuotedLiteral; the two ordinary parameter lists stay empty.
            DM_DataAccessForm->ExecSQL(QStringLiteral("CustomerManagerDM_DeleteSale_OrderByID"), {}, {},
                                       QStringLiteral("&Sale_Order_ID"), {kzQuotedLiteral(current)},
                                       kSalesManagerDMLogName);
        },
        CurrentType);
    // An empty key means nothing was deleted, so the customers' side is told only of a deletion
    // that took place.
    if (!id.isEmpty())
        KzCustomersFace::get().SyncSale(kOrderID, id, Sale_OrderDataSet, usDeleted);
}

void TSalesManagerDMForm::AddExpense()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    TExpenseManagerDMForm *expenses = kzDataModule<TExpenseManagerDMForm>();
    if (!expenses)
        return;
    const QString custID = kzFieldText(Sale_OrderDataSet, QStringLiteral("Cust_ID"));
    // Cust_ID holds the key of either kind of party, so it goes into one of two arguments. With
    // CurrentType SOTChannel and Cust_ID "C7", the second argument is empty and the last is "C7";
    // for a customer it is the other way round.
    expenses->AddExpenseByOrderID(kzFieldText(Sale_OrderDataSet, QStringLiteral("Sale_Order_SerialNO")),
                                  CurrentType == SOTCustomer ? custID : QString(),
                                  kzFieldText(Sale_OrderDataSet, QStringLiteral("Cust_Name")), QString(),
                                  CurrentType == SOTChannel ? custID : QString());
}

void TSalesManagerDMForm::ViewExpense()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    // Read before the expense window is opened, so whatever that command sets off can't change
    // which order is looked up.
    const QString serialNO = kzFieldText(Sale_OrderDataSet, QStringLiteral("Sale_Order_SerialNO"));
    KzMainWindowServices::ClickCommand(KzMainWindowServices::ExpenseWindowCommand);
    // The module is asked for after the command, and if there is none the lookup is skipped.
    if (TExpenseManagerDMForm *expenses = kzDataModule<TExpenseManagerDMForm>())
        expenses->ViewExpenseByOrderID(serialNO);
}
