/*
 * Holds the data and commands behind the purchase-order window. The shared list helper m_list
 * works on two datasets, the orders and the lines of the current order, and does the searching,
 * appending, copying and deleting. Commands that make or change an order prepare the current row,
 * then showEditor runs the dialog on that same dataset and reads the lines again. ConvertToStock
 * works apart from the list, on a dataset given by its caller. Review and unreview share
 * runReview, which builds a reviewer for the chosen order.
 */
#include "client/products/StockManagerDM.h"

#include <QDateTime>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzProductsServices.h"
#include "client/products/StockOrderReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kOrderID = QStringLiteral("Stock_ID");

} // namespace

TStockManagerDMForm::TStockManagerDMForm(QObject *owner)
    : TDM_RootForm(owner), m_list(*this, Stock_OrderDataSet, Stock_Order_DetailDataSet,
                                  {.Kind = &KzStockOrderReview::Kind(),
                                   .ListName = QStringLiteral("Stock_Order"),
                                   .LinesName = QStringLiteral("Stock_Order_Detail"),
                                   .DateField = QStringLiteral("Stock_Date"),
                                   .LinesDelayMs = Timer1DelayMs,
                                   // A running timer is not restarted: scrolling reads the lines
                                   // at most once per interval, those of the row current when it
                                   // fires.
                                   .RestartOnScroll = false,
                                   .CloseLinesWithoutCurrent = true},
                                  [this] { LoadDetail(); })
{
    setObjectName(QString::fromLatin1(RegistryName));
    // These members are second names for objects made by m_list. The window reaches the sources
    // through pointers to these members, so they must be set before a window uses the module.
    Stock_OrderDataSource = m_list.ListSource;
    Stock_Order_DetailDataSource = m_list.LinesSource;
    Timer1 = m_list.Timer;
    InitData();
}

TStockManagerDMForm::~TStockManagerDMForm() = default;

// ---------------------------------------------------------------- the lists

void TStockManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    m_list.clear();
}

void TStockManagerDMForm::GetData(const KzDocumentFilter &filter)
{
    m_list.search(filter);
}

// Reached in two ways: through the callback given to m_list in the constructor, and directly from
// showEditor, which does not wait for the timer.
void TStockManagerDMForm::LoadDetail()
{
    m_list.loadLines();
}

void TStockManagerDMForm::RefreshOrder(const QString &Stock_ID)
{
    m_list.refresh(Stock_ID);
}

// ---------------------------------------------------------------- commands

bool TStockManagerDMForm::showEditor(TStock_OrderType type, const QString &reNewID)
{
    // Quote_ID and Product_Storage_ID are left unset: orders opened from this list do not start
    // from a quotation. ConvertToStock fills them in a request of its own.
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &Stock_OrderDataSet;
    request.Type = type;
    request.ReNewID = reNewID;
    const bool saved = KzProductsFace::get().ShowStock_OrderEditor(request);
    // Runs after a cancel as well as a save, so the lines shown fit whichever row is current once
    // the dialog has closed.
    LoadDetail();
    return saved;
}

void TStockManagerDMForm::NewStock()
{
    // An open list without rows is enough for a new order, whereas copying and editing need a
    // current row.
    if (!Stock_OrderDataSet.Active())
        return;
    m_list.appendNew(
        {QStringLiteral("Provide_ID"), QStringLiteral("Provide_Name")},
        {{QStringLiteral("Stock_UserName"), DM_ClientForm->User_Name()}, {QStringLiteral("Stock_Review"), false}});
    // The empty QTime makes Qt use midnight, so the field holds a date with no time of day.
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_PayMoney")).setAsCurrency(KzMoney());
    showEditor(SOTNew, QString());
}

bool TStockManagerDMForm::ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID)
{
    KzDataSet quote;
    // The lookup is bound to Quote_ID, whatever the query's name suggests, so QuoteID must be the
    // id and not the serial number.
    quote.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"),
                                             {QStringLiteral("Quote_ID")}, {QuoteID}));
    // Only a supplier's quotation that is still reviewed becomes a purchase
    // order: one deleted, unreviewed or of another party kind meanwhile
    // gives none.
    constexpr int supplierQuotation = 1;
    // IsEmpty comes first so that the fields are read only when there is a row. A reviewed
    // quotation of type 1 goes on; one of type 2, or an unreviewed one, returns false before
    // StockDataSet is touched.
    if (quote.IsEmpty() || !kzFieldValue(quote, QStringLiteral("Quote_Review")).toBool()
        || kzFieldValue(quote, QStringLiteral("Quote_Type")).toInt() != supplierQuotation)
        return false;
    // A closed dataset first needs the order's columns. Asking for a newly made id matches no
    // stored order, so it brings the layout without rows. A dataset that is already open keeps its
    // rows and gets one more.
    if (!StockDataSet.Active())
        StockDataSet.setData(kzFetchListed(KzStockOrderReview::Kind(), {kOrderID}, {NewGUIDText()}, QString()));
    StockDataSet.Append();
    // A second new id, unrelated to the one used for the fetch above.
    StockDataSet.FieldByName(kOrderID).setAsString(NewGUIDText());
    const auto copy = [&](const char *to, const char *from) {
        kzSetIfPresent(StockDataSet, QString::fromLatin1(to), kzFieldValue(quote, QString::fromLatin1(from)));
    };
    copy("Provide_ID", "Quote_CustID");
    copy("Provide_Name", "Quote_Customer");
    copy("Stock_Money", "Quote_Money");
    copy("CurrencyFormat", "CurrencyFormat");
    copy("Stock_Memo", "Quote_Memo");
    // Despite its name, Quote_Order_ID takes the quotation's serial number, not its id; the id
    // goes to the editor in the request.
    copy("Quote_Order_ID", "Quote_SerialNO");
    copy("Product_Storage_ID", "Product_Storage_ID");
    kzSetIfPresent(StockDataSet, QStringLiteral("Stock_UserName"), DM_ClientForm->User_Name());
    kzSetIfPresent(StockDataSet, QStringLiteral("Stock_Review"), false);
    StockDataSet.FieldByName(QStringLiteral("Stock_PayMoney")).setAsCurrency(KzMoney());
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &StockDataSet;
    request.Type = SOTNew;
    request.Quote_ID = QuoteID;
    // The warehouse is passed in the request as well as copied to the row, because
    // kzShowStock_OrderEditor sets the form's warehouse from the request.
    request.Product_Storage_ID = kzFieldText(quote, QStringLiteral("Product_Storage_ID"));
    return kzShowStock_OrderEditor(request);
}

void TStockManagerDMForm::ReNewStock()
{
    if (!kzHasRows(Stock_OrderDataSet))
        return;
    // Supplier, warehouse, currency, contacts, paid amount, memo and
    // quotation stay those of the copied order.
    const QString oldID =
        m_list.appendCopy({{QStringLiteral("Stock_Review"), false}, {QStringLiteral("Stock_SerialNO"), QString()}});
    // The copy is now the current row, so this and the next steps change the new order and not its
    // source. oldID still names the source and goes to the editor as ReNewID.
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    // The copy starts unreviewed, so the reviewer and the review date of the source must not stay
    // on it. The date is cleared to null rather than given a value.
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_ReviewUserName")).setAsString(QString());
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_ReviewDate")).Clear();
    showEditor(SOTNew, oldID);
}

void TStockManagerDMForm::EditStock()
{
    if (!kzHasRows(Stock_OrderDataSet))
        return;
    // The editor opens a reviewed order read-only itself.
    showEditor(SOTEdit, QString());
}

void TStockManagerDMForm::DeleteStock()
{
    // The id goes into the statement as text in place of &Stock_ID, not as a bound parameter,
    // hence kzQuotedLiteral; without it the value would not be a string literal in the SQL.
    m_list.deleteCurrent(QStringLiteral("SetStock_OrderForm_DeleteQuery"), [](const QString &id) {
        DM_DataAccessForm->ExecSQL(QStringLiteral("StockManagerDMForm_DeleteStock_OrderByID"), {}, {},
                                   QStringLiteral("&Stock_ID"), {kzQuotedLiteral(id)},
                                   KzStockOrderReview::Kind().LogName);
    });
}

// ---------------------------------------------------------------- review

void TStockManagerDMForm::CheckReviewState(const QString &AID)
{
    // Looks the order up by id rather than in the list's current row. The unreview check differs
    // in its last argument alone.
    kzCheckStoredReviewState(KzStockOrderReview::Kind().Document, AID, true);
}

void TStockManagerDMForm::CheckUnReviewState(const QString &AID)
{
    kzCheckStoredReviewState(KzStockOrderReview::Kind().Document, AID, false);
}

void TStockManagerDMForm::Review()
{
    runReview(true);
}

void TStockManagerDMForm::UnReview()
{
    runReview(false);
}

void TStockManagerDMForm::runReview(bool review)
{
    // The callback holds review by reference, so it is valid only while runReview is still
    // running.
    m_list.reviewCurrent({.RightClass = QStringLiteral("rcStockReview")}, [&](const QString &id) {
        // Declared before the reviewer that is built on it, so it is also destroyed after it.
        KzDataAccessStockData data(*DM_DataAccessForm);
        KzStockOrderReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                     kzPaymentAccounts(), DM_ClientForm->DataScopeValues()});
        review ? reviewer.Review(id) : reviewer.UnReview(id);
    });
}
