/*
 * Keeps the list of purchase returns and the lines of the current one, and runs the commands that
 * change a return. Nearly all list work goes through m_list, which fills the two public datasets
 * and takes its table, key and queries from KzStockbackReview::Kind(). Search loads the list, and
 * the timer's callback loads the lines a little after the current row moves. New and edit hand the
 * list's dataset to the products face's editor, while review and unreview build a
 * KzStockbackReview for the return.
 */
#include "client/products/StockbackManagerDM.h"

#include <QDateTime>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/products/StockbackReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

// The datasets are declared before m_list in the class, so they exist before it is built and
// outlive it.
TStockbackManagerDMForm::TStockbackManagerDMForm(QObject *owner)
    : TDM_RootForm(owner), m_list(*this, Stockback_OrderDataSet, Stockback_Order_DetailDataSet,
                                  {.Kind = &KzStockbackReview::Kind(),
                                   .ListName = QStringLiteral("Stockback_Order"),
                                   .LinesName = QStringLiteral("Stockback_Order_Detail"),
                                   .DateField = QStringLiteral("Stockback_Date"),
                                   .LinesDelayMs = Timer1DelayMs},
                                  [this] { Timer1Timer(); })
{
    setObjectName(QString::fromLatin1(RegistryName));
    // These members are aliases of what m_list made; the window binds to the sources by these
    // names, so they must be set here.
    Stockback_OrderDataSource = m_list.ListSource;
    Stockback_Order_DetailDataSource = m_list.LinesSource;
    Timer1 = m_list.Timer;
    // A virtual call in a constructor runs this class's version, so an override in a subclass
    // would not be reached from here.
    InitData();
}

TStockbackManagerDMForm::~TStockbackManagerDMForm() = default;

// ---------------------------------------------------------------- the lists

void TStockbackManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    m_list.clear();
}

void TStockbackManagerDMForm::Search(const KzDocumentFilter &filter)
{
    m_list.search(filter);
}

void TStockbackManagerDMForm::Timer1Timer()
{
    // Stopped first, so that a direct call does not leave a pending shot that would load the same
    // lines a second time.
    Timer1->stop();
    m_list.loadLines();
}

// ---------------------------------------------------------------- review

void TStockbackManagerDMForm::CheckReviewState(const QString &Stockback_ID)
{
    kzCheckStoredReviewState(KzStockbackReview::Kind().Document, Stockback_ID, true);
}

void TStockbackManagerDMForm::CheckUnReviewState(const QString &Stockback_ID)
{
    kzCheckStoredReviewState(KzStockbackReview::Kind().Document, Stockback_ID, false);
}

void TStockbackManagerDMForm::ReviewStockback_Order()
{
    runReview(true);
}

void TStockbackManagerDMForm::UnReviewStockback_Order()
{
    runReview(false);
}

// Shared by both directions: review is the state wanted, so with true a return listed as reviewed
// is skipped, and with false an unreviewed one. The reviewer and its data access are made anew
// inside the callback, so no state passes from one run to the next.
void TStockbackManagerDMForm::runReview(bool review)
{
    // A return the list shows in the wanted state already is left alone.
    m_list.reviewCurrent(
        {.RightClass = QStringLiteral("rcStockbackReview"), .LeaveListedAs = review},
        [&](const QString &id) {
            KzDataAccessStockData data(*DM_DataAccessForm);
            KzStockbackReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                        kzPaymentAccounts(), DM_ClientForm->DataScopeValues()});
            review ? reviewer.Review(id) : reviewer.UnReview(id);
        },
        SOTCustomer);
}

// ---------------------------------------------------------------- commands

bool TStockbackManagerDMForm::showEditor(TStockback_OrderType type)
{
    // The editor gets the list's own dataset, not a copy, so for a new return it works on the row
    // just appended with its defaults.
    KzStockback_OrderEditorRequest request;
    request.OrderDataSet = &Stockback_OrderDataSet;
    request.Type = type;
    return KzProductsFace::get().ShowStockback_OrderEditor(request);
}

void TStockbackManagerDMForm::NewStockback()
{
    if (!Stockback_OrderDataSet.Active())
        return;
    m_list.appendNew({QStringLiteral("Provide_ID"), QStringLiteral("Provide_Name")},
                     {{QStringLiteral("Stockback_UserName"), DM_ClientForm->User_Name()},
                      {QStringLiteral("Stockback_Review"), false}});
    // A null QTime gives midnight, so the field holds the start of the day that GetDate returns.
    // These values go into the row appendNew has begun, and must be there before the editor opens.
    Stockback_OrderDataSet.FieldByName(QStringLiteral("Stockback_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    Stockback_OrderDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    Stockback_OrderDataSet.FieldByName(QStringLiteral("Stockback_PayMoney")).setAsCurrency(KzMoney());
    showEditor(SOTNew);
}

void TStockbackManagerDMForm::EditStockback()
{
    if (!kzHasRows(Stockback_OrderDataSet))
        return;
    // The editor opens a reviewed return read-only itself.
    showEditor(SOTEdit);
}

void TStockbackManagerDMForm::DeleteStockback()
{
    // A return listed as reviewed is left alone, without the question.
    if (!kzHasRows(Stockback_OrderDataSet) || m_list.currentReviewed())
        return;
    // The deletion goes through a copy of the stored row, so that a refusal
    // leaves nothing pending in the list.
    m_list.deleteCurrent(QStringLiteral("StockbackManagerForm_DeleteQuestion"), [this](const QString &id) {
        // Comes back empty when the return is already gone from the database; then nothing is
        // deleted or sent. Otherwise the copy's deleted row is what the overload below saves.
        KzDataSet doomed;
        doomed.setData(m_list.fetch({m_list.keyField()}, {id}, QString()));
        if (!doomed.IsEmpty()) {
            doomed.Delete();
            DeleteStockback(doomed);
        }
    });
}

// The lists pair up by position: Stockback_Detail takes the second Stockback_ID and the second
// &DataSet. Its key here is the return's, not Stockback_Detail_ID, which is how one header row
// reaches all its lines.
void TStockbackManagerDMForm::DeleteStockback(KzDataSet &DataSet)
{
    // The header dataset stands for both tables: the lines carrying the
    // return's key go with it.
    DM_DataAccessForm->UpdateData(QStringLiteral("Stockback,Stockback_Detail"),
                                  QStringLiteral("Stockback_ID,Stockback_ID"), {&DataSet, &DataSet},
                                  KzStockbackReview::Kind().LogName);
}

void TStockbackManagerDMForm::DeleteStockback(const QString &Stockback_ID)
{
    m_list.drop(Stockback_ID);
}

void TStockbackManagerDMForm::NewConsignment()
{
    if (!kzHasRows(Stockback_OrderDataSet))
        return;
    KzSalesFace::get().NewConsignment_1(
        kzFieldText(Stockback_OrderDataSet, QStringLiteral("Stockback_SerialNO")),
        kzFieldText(Stockback_OrderDataSet, QStringLiteral("Provide_Name")), QStringLiteral("stock_consignment"),
        kzFieldText(Stockback_OrderDataSet, QStringLiteral("Provide_ID")), TSelectType::stStockback);
}
