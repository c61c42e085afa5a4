/*
 * Holds the list of sales returns and the lines of the current one, and passes its commands on:
 * editing to the sales face, reviews to KzSalebackReview, deletions to the data access module. The
 * list mechanics sit in m_list, which works on the module's two public datasets and calls back
 * when the lines are due. FCurrentSaleback_OrderType is the state the commands share: reviews,
 * deletions and the editor take the listed returns to be of that source, so it has to stay in step
 * with the last search.
 */
#include "client/orders/SalebackManagerDM.h"

#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/orders/SalebackReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

TSalebackManagerDMForm::TSalebackManagerDMForm(QObject *owner)
    : TDM_RootForm(owner), m_list(*this, Saleback_OrderDataSet, Saleback_Order_DetailDataSet,
                                  {.Kind = &KzSalebackReview::Kind(),
                                   .ListName = QStringLiteral("Saleback_Order"),
                                   .LinesName = QStringLiteral("Saleback_Order_Detail"),
                                   .DateField = QStringLiteral("Saleback_Order_Date"),
                                   .LinesDelayMs = Timer1DelayMs},
                                  [this] { Timer1Timer(); })
{
    setObjectName(QString::fromLatin1(ISalebackManagerDM::RegistryName));
    // The public pointers are second names for objects that m_list holds; Timer1Timer relies on
    // Timer1 being set.
    Saleback_OrderDataSource = m_list.ListSource;
    Saleback_Order_DetailDataSource = m_list.LinesSource;
    Timer1 = m_list.Timer;
    InitData();
}

TSalebackManagerDMForm::~TSalebackManagerDMForm() = default;

QString TSalebackManagerDMForm::ListQuery(TSaleback_OrderType SourceType)
{
    return KzSalebackReview::Kind().listQuery(SourceType);
}

// ---------------------------------------------------------------- the lists

void TSalebackManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // During construction the type is still SOTCustomer, so the first empty list is the customers'
    // one.
    m_list.clear(FCurrentSaleback_OrderType);
}

void TSalebackManagerDMForm::Search(TSaleback_OrderType SourceType, const KzDocumentFilter &filter)
{
    // The type is stored only once the search has returned: if it throws, the field still names
    // the source of the search before.
    m_list.search(filter, SourceType);
    FCurrentSaleback_OrderType = SourceType;
}

void TSalebackManagerDMForm::Timer1Timer()
{
    // The lines may also be asked for directly while the delay is running; stopping the timer
    // first keeps the same lines from being loaded again when it runs out.
    Timer1->stop();
    m_list.loadLines();
}

// ---------------------------------------------------------------- review

void TSalebackManagerDMForm::CheckReviewState(const QString &Saleback_Order_ID)
{
    kzCheckStoredReviewState(KzSalebackReview::Kind().Document, Saleback_Order_ID, true);
}

void TSalebackManagerDMForm::CheckUnReviewState(const QString &Saleback_Order_ID)
{
    kzCheckStoredReviewState(KzSalebackReview::Kind().Document, Saleback_Order_ID, false);
}

void TSalebackManagerDMForm::ReviewSaleback_Order()
{
    runReview(true);
}

void TSalebackManagerDMForm::UnReviewSaleback_Order()
{
    runReview(false);
}

void TSalebackManagerDMForm::runReview(bool review)
{
    // A return the list shows in the wanted state already is left alone.
    m_list.reviewCurrent(
        {.RightClass = QStringLiteral("rcSalebackReview"), .LeaveListedAs = review},
        [&](const QString &id) {
            // Adapter and reviewer live for this one call; the reviewer works on the adapter, so
            // the adapter has to be declared first.
            KzDataAccessStockData data(*DM_DataAccessForm);
            KzSalebackReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                       kzPaymentAccounts(), DM_ClientForm->DataScopeValues()});
            review ? reviewer.Review(id, FCurrentSaleback_OrderType)
                   : reviewer.UnReview(id, FCurrentSaleback_OrderType);
        },
        FCurrentSaleback_OrderType);
}

// ---------------------------------------------------------------- commands

void TSalebackManagerDMForm::showEditor(TSaleback_OrderEditType editType)
{
    KzSalesFace::get().ShowSaleback_OrderEditor(Saleback_OrderDataSet, editType, FCurrentSaleback_OrderType);
}

void TSalebackManagerDMForm::NewSaleback()
{
    // An empty list will do here, as a row is added to it; editing and deleting need a row and
    // therefore test for one.
    if (!Saleback_OrderDataSet.Active())
        return;
    m_list.appendNew({QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name")},
                     {{QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                      {QStringLiteral("Saleback_Order_Review"), false},
                      {QStringLiteral("Saleback_Order_PayMoney"), QVariant::fromValue(KzMoney())}});
    showEditor(SOETNew);
}

void TSalebackManagerDMForm::EditSaleback()
{
    if (!kzHasRows(Saleback_OrderDataSet))
        return;
    // The editor opens a reviewed return read-only itself.
    showEditor(SOETEdit);
}

void TSalebackManagerDMForm::DeleteSaleback()
{
    // A return listed as reviewed is left alone, without the question.
    if (!kzHasRows(Saleback_OrderDataSet) || m_list.currentReviewed())
        return;
    // The deletion goes through a copy of the stored row, so that a refusal
    // leaves nothing pending in the list.
    m_list.deleteCurrent(
        QStringLiteral("SalebackManagerForm_DeleteQuery"),
        [](const QString &id) {
            KzDataSet doomed;
            // If the return is gone from the store, the copy is empty and the lambda ends normally
            // without saving, just as after a real deletion.
            doomed.setData(DM_DataAccessForm->GetData(QStringLiteral("SalebackManager_GetSaleback_OrderByID"),
                                                      {QStringLiteral("Saleback_Order_ID")}, {id}));
            if (!doomed.IsEmpty()) {
                doomed.Delete();
                // The dataset argument picks the static overload, which the lambda can call
                // without capturing the module.
                DeleteSaleback(doomed);
            }
        },
        FCurrentSaleback_OrderType);
}

void TSalebackManagerDMForm::DeleteSaleback(KzDataSet &DataSet)
{
    // The header dataset stands for both tables: the lines carrying the
    // return's key go with it.
    DM_DataAccessForm->UpdateData(QStringLiteral("Saleback_Order,Saleback_Order_Detail"),
                                  QStringLiteral("Saleback_Order_ID,Saleback_Order_ID"), {&DataSet, &DataSet},
                                  KzSalebackReview::Kind().LogName);
}

void TSalebackManagerDMForm::DeleteSaleback(const QString &Saleback_Order_ID)
{
    // Only the listed row is concerned: the module that calls this has made the deletion itself.
    m_list.drop(Saleback_Order_ID);
}
