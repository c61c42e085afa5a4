/*
 * Keeps the receipts and payments booked on the accounts of customers, channels and suppliers, and
 * the lists the payment window shows of them. A posting goes through the account postings object,
 * which writes to the database; the method then copies the result into the open lists, so they
 * follow without a new search. When a posting fails, the lists are read again from the database.
 * Scrolling the account or order list starts a short timer, and the lines are loaded when it runs
 * out. The window's actions check the right first, then put up a pending row and hand it to a
 * dialog, with the timers stopped so that no reload replaces the row.
 */
#include "client/orders/PriorGatheringManagerDM.h"

#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

// The key of an account. The account lines carry it too, which is how a line is matched to its
// account.
const QString kPriorGatheringManagerDMAccountKey = QStringLiteral("Sale_Prior_Gathering_ID");
const QString kPriorGatheringManagerDMCompanyField = QStringLiteral("Sale_Prior_Gathering_Company_ID");
const QString kMoneyField = QStringLiteral("Sale_Prior_Gathering_Money");

// The position is the order kind: 0 sale, 1 stock, 2 sale return, 3 stock return, 4 channel sale,
// 5 channel sale return. IsReceiptKind and orderPartyType rely on the same numbers, so a new or
// moved entry has to be followed there.
const char *const kOrderQueries[] = {
    "PriorGatheringManagerDM_GetOrderBySale",        "PriorGatheringManagerDM_GetOrderByStock",
    "PriorGatheringManagerDM_GetOrderBySaleback",    "PriorGatheringManagerDM_GetOrderByStockback",
    "PriorGatheringManagerDM_GetOrderByChannelSale", "PriorGatheringManagerDM_GetOrderByChannelSaleback",
};

} // namespace

// The postings object works on *m_data, so m_data has to be constructed before it.
TPriorGatheringManagerDMForm::TPriorGatheringManagerDMForm(QObject *owner)
    : TDM_RootForm(owner), m_data(std::make_unique<KzDataAccessStockData>(*DM_DataAccessForm)),
      m_postings(std::make_unique<KzAccountPostings>(*m_data, DM_ClientForm->User_Name()))
{
    MainDataSet.setName(QStringLiteral("MainDataSet"));
    Detail_In_DataSet.setName(QStringLiteral("Detail_In_DataSet"));
    Detail_Out_DataSet.setName(QStringLiteral("Detail_Out_DataSet"));
    OrderDataSet.setName(QStringLiteral("OrderDataSet"));
    PayDataSet.setName(QStringLiteral("PayDataSet"));
    TempDataSet.setName(QStringLiteral("TempDataSet"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(Timer1DelayMs);
    // Single shot: each start gives one load of the account lines, not a repeating one.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(Timer2DelayMs);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    // The scroll handlers start the timers, so the timers have to exist before the handlers are
    // set and the first data is loaded.
    MainDataSet.AfterScroll = [this](KzDataSet &) { MainDataSetAfterScroll(); };
    OrderDataSet.AfterScroll = [this](KzDataSet &) { OrderDataSetAfterScroll(); };
    InitData();
}

TPriorGatheringManagerDMForm::~TPriorGatheringManagerDMForm() = default;

// Gives the account list query for a kind of company. pgtNull has no query of its own and keeps
// the one used last.
QString TPriorGatheringManagerDMForm::accountQuery(TPriorGatheringType kind) const
{
    switch (kind) {
    case pgtCustomer: return QStringLiteral("PriorGatheringManagerDM_GetMainByCustomer");
    case pgtChannel: return QStringLiteral("PriorGatheringManagerDM_GetMainByChannel");
    case pgtProvide: return QStringLiteral("PriorGatheringManagerDM_GetMainByProvide");
    case pgtNull: break;
    }
    return QueryName;
}

// An empty result means there is no such order kind: -1 and 6 both give it, 0 to 5 give a query.
// Other methods use this as their test for a usable kind.
QString TPriorGatheringManagerDMForm::OrderQuery(int OrderKind)
{
    if (OrderKind < 0 || OrderKind >= int(std::size(kOrderQueries)))
        return QString();
    return QString::fromLatin1(kOrderQueries[OrderKind]);
}

// Money comes in for sales (0), stock returns (3) and channel sales (4), and goes out for the
// rest. A number outside the table also gives false, so a caller has to rule it out first or it
// would be taken for a payment.
bool TPriorGatheringManagerDMForm::IsReceiptKind(int OrderKind)
{
    return OrderKind == 0 || OrderKind == 3 || OrderKind == 4;
}

// Opens the lists with their columns but no rows: a newly made GUID is searched for as the key,
// and no stored row has it. Main_AddExecute depends on this to have a row to append to before the
// first search.
void TPriorGatheringManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    QueryName = accountQuery(pgtCustomer);
    // The search is stored, not just run, because reloadGrids repeats it after a failed posting.
    m_searchParams = {kPriorGatheringManagerDMAccountKey};
    m_searchValues = {NewGUIDText()};
    MainDataSet.setData(DM_DataAccessForm->GetData(QueryName, m_searchParams, m_searchValues,
                                                   TDM_ClientForm::DataScopeParams(),
                                                   DM_ClientForm->DataScopeValues()));
    OrderDataSet.setData(DM_DataAccessForm->GetData(OrderQuery(0), {QStringLiteral("SerialNO")}, {NewGUIDText()},
                                                    TDM_ClientForm::DataScopeParams(),
                                                    DM_ClientForm->DataScopeValues()));
    // Starts the timer for the order's lines; when it runs out, nothing is loaded unless the
    // window is open.
    OrderDataSetAfterScroll();
    LoadDetailOut();
}

// ------------------------------------------------------------ reloading

template <typename Work>
auto TPriorGatheringManagerDMForm::reloadingOnFailure(Work work)
{
    // With no unit of work open yet, the posting's own unit ends inside this call, so a failure
    // can be answered with a reload at once. Inside a caller's unit the outcome is known only
    // later, hence the rollback hook.
    const bool ownUnit = !DM_DataAccessForm->InWork();
    // The unit's number is remembered so that several postings in one unit register one hook:
    // three lines posted in unit 7 lead to one reload on rollback, not three.
    if (!ownUnit && DM_DataAccessForm->WorkNumber() != m_reloadHookUnit) {
        // The caller's unit may still roll back after this call returned:
        // the grids would show accounts and lines the database never kept.
        // The hook runs before the road has ended the unit, so the reload
        // waits for the event loop.
        m_reloadHookUnit = DM_DataAccessForm->WorkNumber();
        DM_DataAccessForm->whenRolledBack([this] { QTimer::singleShot(0, this, [this] { reloadGrids(); }); });
    }
    // The guard has to stand before the work runs, so that an exception leaving work() passes
    // through it. In a caller's unit it does nothing and leaves the reload to the hook.
    const KzRestoreOnFailure onFailure([&] {
        if (ownUnit)
            reloadGrids();
    });
    return work();
}

void TPriorGatheringManagerDMForm::reloadGrids()
{
    // The grids show what the database holds: a search, account lines,
    // order lines. A failure here only leaves them as they were; the
    // failure that made the reload is the one the user hears of.
    try {
        // The accounts come first, because both loads below take their key from the current
        // account.
        MainDataSet.setData(DM_DataAccessForm->GetData(QueryName, m_searchParams, m_searchValues,
                                                       TDM_ClientForm::DataScopeParams(),
                                                       DM_ClientForm->DataScopeValues()));
        LoadDetailIn();
        LoadDetailOut();
        // The order's lines are read again only while an order is shown. IsReceiptKind is false
        // for a negative kind as well, so the second branch checks the number itself.
        if (Window.Open && OrderDataSet.Active() && !OrderDataSet.IsEmpty()) {
            if (IsReceiptKind(Window.OrderKind))
                LoadPayIn();
            else if (Window.OrderKind >= 0)
                LoadPayOut();
        }
    } catch (const KzError &e) {
        qWarning("KzClient: reloading the payment accounts: %s", qUtf8Printable(e.message()));
    }
}

// ------------------------------------------------------------ postings

void TPriorGatheringManagerDMForm::MoneyIn(TPriorGatheringType AType, KzMoney InMoney, const QString &,
                                           const QString &CompanyID, const QString &CurrencyFormat,
                                           const QString &OrderID, const QString &AMemo, const QDate &ADate)
{
    postReviewLine(KzLineSide::In, AType, InMoney, CompanyID, CurrencyFormat, OrderID, AMemo, ADate);
}

// This form and its MoneyIn twin post a given amount against an order. The forms with two
// parameters post the row pending in the line grid instead.
void TPriorGatheringManagerDMForm::MoneyOut(TPriorGatheringType AType, KzMoney OutMoney, const QString &,
                                            const QString &CompanyID, const QString &CurrencyFormat,
                                            const QString &OrderID, const QString &AMemo, const QDate &ADate)
{
    postReviewLine(KzLineSide::Out, AType, OutMoney, CompanyID, CurrencyFormat, OrderID, AMemo, ADate);
}

// Posts one line in the database and then shows it: the account if the list lacks it, the line if
// its account is current, and the new balance.
void TPriorGatheringManagerDMForm::postReviewLine(KzLineSide side, TPriorGatheringType kind, KzMoney amount,
                                                  const QString &companyID, const QString &currencyFormat,
                                                  const QString &orderID, const QString &memo, const QDate &date)
{
    // From here on a reload uses this kind's query, together with the search values stored last.
    if (kind != pgtNull)
        QueryName = accountQuery(kind);
    reloadingOnFailure([&] {
        const KzAccountPostings::Posted posted =
            m_postings->PostLine(side, kind, amount, companyID, currencyFormat, orderID, memo, date);
        showPosted(kind, posted.AccountID, posted.AccountMade, side, posted.Line);
        showBalances(companyID, currencyFormat);
    });
    // Reached only when the posting went through, since a failure leaves the method as an
    // exception.
    RefreshOrder(orderID);
}

// Removes an order's lines from one company's account in that currency, first in the database and
// then in the two line grids.
void TPriorGatheringManagerDMForm::DeleteBySerialNo(const QString &SerialNo, const QString &Company_ID,
                                                    const QString &CurrencyFormat)
{
    reloadingOnFailure([&] {
        m_postings->DeleteBySerialNo(SerialNo, Company_ID, CurrencyFormat);
        // The grids know a line's account by its id, not by company and currency, so the id is
        // looked up for the comparison below.
        const QString account = m_postings->FindAccount(Company_ID, CurrencyFormat);
        for (KzDataSet *lines : {&Detail_In_DataSet, &Detail_Out_DataSet}) {
            if (!lines->Active())
                continue;
            const KzLineSide side = lines == &Detail_In_DataSet ? KzLineSide::In : KzLineSide::Out;
            const QString orderField = KzAccountPostings::LineTable(side) + QStringLiteral("_OrderID");
            // Runs from the last row to the first because a deletion moves the later rows up. With
            // rows 2 and 3 both to go, deleting 2 first would make the old row 3 the new row 2,
            // and a forward loop would step past it.
            for (int row = lines->RecordCount(); row >= 1; --row) {
                lines->setRecNo(row);
                // Both have to match: a line with the same order number on another account stays
                // in the grid.
                if (lines->FieldByName(orderField).AsString() == SerialNo
                    && lines->FieldByName(kPriorGatheringManagerDMAccountKey).AsString() == account)
                    lines->DeleteUnlogged();
            }
        }
        showBalances(Company_ID, CurrencyFormat);
    });
    RefreshOrder(SerialNo);
}

void TPriorGatheringManagerDMForm::LockAccounts(const QList<KzAccountKey> &Accounts)
{
    // The locks for the whole list are requested in one call, inside a unit of work.
    m_data->RunInWork([&] { m_postings->LockAccounts(Accounts); });
}

// The grid that holds an account's lines of one side. The order actions use it too, as the place
// where a line is entered or edited.
KzDataSet &TPriorGatheringManagerDMForm::detailLines(KzLineSide side)
{
    return side == KzLineSide::In ? Detail_In_DataSet : Detail_Out_DataSet;
}

QString TPriorGatheringManagerDMForm::MoneyIn(const QString &Company_ID, const QString &CurrencyFormat)
{
    return postWindowLine(KzLineSide::In, Company_ID, CurrencyFormat);
}

QString TPriorGatheringManagerDMForm::MoneyOut(const QString &Company_ID, const QString &CurrencyFormat)
{
    return postWindowLine(KzLineSide::Out, Company_ID, CurrencyFormat);
}

// Posts the row pending in the line grid under CurrentType, so that has to name the right kind of
// company before the editor opens. The id returned is the account the posting found or made, which
// may differ from the one the row started with.
QString TPriorGatheringManagerDMForm::postWindowLine(KzLineSide side, const QString &companyID,
                                                     const QString &currencyFormat)
{
    return reloadingOnFailure([&] {
        const KzAccountPostings::Posted posted =
            m_postings->PostPendingLine(side, CurrentType, detailLines(side), companyID, currencyFormat);
        // The line is passed empty because it already stands in the grid; passing it would show it
        // twice.
        showPosted(CurrentType, posted.AccountID, posted.AccountMade, side, QVariantMap());
        showBalances(companyID, currencyFormat);
        return posted.AccountID;
    });
}

void TPriorGatheringManagerDMForm::MoneyInEdit(const QString &Company_ID, const QString &CurrencyFormat)
{
    editWindowLine(KzLineSide::In, Company_ID, CurrencyFormat);
}

void TPriorGatheringManagerDMForm::MoneyOutEdit(const QString &Company_ID, const QString &CurrencyFormat)
{
    editWindowLine(KzLineSide::Out, Company_ID, CurrencyFormat);
}

// Saves a changed line and shows the balances it touched.
void TPriorGatheringManagerDMForm::editWindowLine(KzLineSide side, const QString &companyID,
                                                  const QString &currencyFormat)
{
    reloadingOnFailure([&] {
        // The posting reports the account the line belongs to, which need not be the company and
        // currency handed in. Both balances are therefore shown, the second only if a company was
        // given.
        const KzAccountKey own = m_postings->SaveEditedLine(side, detailLines(side), companyID, currencyFormat);
        showBalances(own.Company_ID, own.CurrencyFormat);
        if (!companyID.isEmpty())
            showBalances(companyID, currencyFormat);
    });
}

void TPriorGatheringManagerDMForm::DeleteInLine(KzDataSet &Account, KzDataSet &Lines)
{
    deleteLine(KzLineSide::In, Account, Lines);
}

void TPriorGatheringManagerDMForm::DeleteOutLine(KzDataSet &Account, KzDataSet &Lines)
{
    deleteLine(KzLineSide::Out, Account, Lines);
}

// Deletes the current line after asking the user. The account is settled before the deletion
// starts, so a line whose account cannot be found is refused with nothing changed.
void TPriorGatheringManagerDMForm::deleteLine(KzLineSide side, KzDataSet &account, KzDataSet &lines)
{
    if (!lines.Active() || lines.IsEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("PriorGatheringManagerForm_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // Read before the deletion, since the row is gone by the time the order is refreshed.
    const QString orderID =
        lines.FieldByName(KzAccountPostings::LineTable(side) + QStringLiteral("_OrderID")).AsString();
    // The line's own account decides whose balance moves: an order's lines
    // are shown without their account.
    QString companyID, currency;
    const QString lineAccount = lines.FieldByName(kPriorGatheringManagerDMAccountKey).AsString();
    if (account.Active() && account.Locate(kPriorGatheringManagerDMAccountKey, lineAccount)) {
        companyID = account.FieldByName(kPriorGatheringManagerDMCompanyField).AsString();
        currency = account.FieldByName(QStringLiteral("CurrencyFormat")).AsString();
    } else {
        // The account list holds just the result of the last search, so the line's account may not
        // be in it; then it is read from the database by its id.
        TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("PriorGatheringManagerDM_GetMain"),
                                                       {kPriorGatheringManagerDMAccountKey}, {lineAccount}));
        if (TempDataSet.IsEmpty())
            throw KzError(kzUiText(QStringLiteral("PriorGatheringManagerForm_NoAccount")));
        companyID = TempDataSet.FieldByName(kPriorGatheringManagerDMCompanyField).AsString();
        currency = TempDataSet.FieldByName(QStringLiteral("CurrencyFormat")).AsString();
    }
    reloadingOnFailure([&] {
        m_postings->DeleteLine(side, lines, companyID, currency);
        showBalances(companyID, currency);
    });
    RefreshOrder(orderID);
}

// ------------------------------------------------------------ showing postings

void TPriorGatheringManagerDMForm::showPosted(TPriorGatheringType kind, const QString &accountID, bool made,
                                              KzLineSide side, const QVariantMap &line)
{
    // An account outside the last search, or one made by this posting, is added to the list so
    // that its balance can be shown.
    if (!MainDataSet.ContainsKey(kPriorGatheringManagerDMAccountKey, accountID)) {
        TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("PriorGatheringManagerDM_GetMain"),
                                                       {kPriorGatheringManagerDMAccountKey}, {accountID}));
        if (!TempDataSet.IsEmpty()) {
            QVariantMap row = TempDataSet.CurrentValues();
            if (made && kind != pgtNull) {
                // The owner and department of the company, for display.
                KzDataSet owner;
                // Asks with the query of the posted kind, not the one on screen, which may belong
                // to another kind. If the user's data scope excludes the account, the result is
                // empty and the row goes in without the two names.
                owner.setData(DM_DataAccessForm->GetData(accountQuery(kind), {kPriorGatheringManagerDMAccountKey},
                                                         {accountID}, TDM_ClientForm::DataScopeParams(),
                                                         DM_ClientForm->DataScopeValues()));
                if (!owner.IsEmpty()) {
                    row.insert(QStringLiteral("User_Name"), owner.FieldByName(QStringLiteral("User_Name")).Value());
                    row.insert(QStringLiteral("Department_Name"),
                               owner.FieldByName(QStringLiteral("Department_Name")).Value());
                }
            }
            // The row comes from another query than the list, so only values whose field the list
            // has are kept, under the list's own field name.
            QVariantMap known;
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                if (MainDataSet.FindField(it.key()))
                    known.insert(MainDataSet.FindField(it.key())->FieldName(), it.value());
            }
            // The user's current account stays current, so the line grid still belongs to it.
            MainDataSet.AppendUnloggedKeepingCurrent(known);
        }
    }
    KzDataSet &lines = detailLines(side);
    // The line grid shows the lines of the current account only. A line posted to another account
    // must not be added here; it appears when that account is selected and its lines are loaded.
    if (!line.isEmpty() && lines.Active() && MainDataSet.Active() && !MainDataSet.IsEmpty()
        && MainDataSet.FieldByName(kPriorGatheringManagerDMAccountKey).AsString() == accountID)
        lines.AppendUnloggedKeepingCurrent(line);
}

void TPriorGatheringManagerDMForm::showBalances(const QString &companyID, const QString &currencyFormat)
{
    // Balances are read from the database, never added up here, so the list shows what the posting
    // stored. The account is found by company and account currency, the latter derived from the
    // currency format.
    TempDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("PriorGatheringManagerDM_CheckMain"),
                                   {kPriorGatheringManagerDMCompanyField, QStringLiteral("Account_Currency")},
                                   {companyID, KzAccountPostings::AccountCurrency(currencyFormat)}));
    for (TempDataSet.First(); !TempDataSet.Eof(); TempDataSet.Next())
        MainDataSet.ModifyUnloggedByKey(kPriorGatheringManagerDMAccountKey,
                                        TempDataSet.FieldByName(kPriorGatheringManagerDMAccountKey).Value(),
                                        {{kMoneyField, TempDataSet.FieldByName(kMoneyField).Value()}});
}

// ------------------------------------------------------------ lists

QString TPriorGatheringManagerDMForm::GetMainID(const QString &Company_ID, const QString &CurrencyFormat)
{
    return m_postings->FindAccount(Company_ID, CurrencyFormat);
}

// Searches accounts of the current kind by name, narrowed by department and owner; an empty one of
// these adds no condition.
void TPriorGatheringManagerDMForm::Search(const QString &Name, const QString &Department, const QString &UserName)
{
    QueryName = accountQuery(CurrentType);
    // Names and values are parallel lists: whatever is appended to one needs its partner in the
    // other at the same position. They stay stored for the next reload.
    m_searchParams = {QStringLiteral("%Sale_Prior_Gathering_Company_Name%")};
    m_searchValues = {Name.trimmed()};
    if (!Department.isEmpty()) {
        m_searchParams.append(QStringLiteral("fieldvalue"));
        m_searchValues.append(Department);
    }
    if (!UserName.isEmpty()) {
        m_searchParams.append(QStringLiteral("User_Name"));
        m_searchValues.append(UserName);
    }
    MainDataSet.setData(DM_DataAccessForm->GetData(QueryName, m_searchParams, m_searchValues,
                                                   TDM_ClientForm::DataScopeParams(),
                                                   DM_ClientForm->DataScopeValues()));
    // Called directly so that the lines follow the new result, whatever row becomes current.
    MainDataSetAfterScroll();
}

// Lists the orders of one kind. An unknown kind leaves the present list as it is.
void TPriorGatheringManagerDMForm::SearchByOrder(int OrderKind, const QDate &From, const QDate &To)
{
    const QString query = OrderQuery(OrderKind);
    if (query.isEmpty())
        return;
    QVariantList params, values;
    // The period counts only with both ends. With just one valid date no date condition is sent at
    // all, and orders of any date are found.
    if (From.isValid() && To.isValid()) {
        params << QStringLiteral("OrderDate>=") << QStringLiteral("OrderDate<=");
        values << DM_ClientForm->GetKzDate(From) << DM_ClientForm->GetKzDate(To);
    }
    // Here OrderCompleted is a condition of the query. After loading, SetOrdersCompleted
    // overwrites the column with a different meaning: whether the order is paid. The condition on
    // CustName leaves out orders without a party name.
    params << QStringLiteral("OrderCompleted") << QStringLiteral("CustName<>");
    values << true << kzNull();
    OrderDataSet.setData(DM_DataAccessForm->GetData(query, params, values, TDM_ClientForm::DataScopeParams(),
                                                    DM_ClientForm->DataScopeValues()));
    SetOrdersCompleted(OrderDataSet);
    OrderDataSetAfterScroll();
}

namespace {

void setRowCompleted(KzDataSet &orders)
{
    // An order with nothing paid yet has a null here, and then the whole order amount remains.
    const KzField &pay = orders.FieldByName(QStringLiteral("PayMoney"));
    const KzMoney order = orders.FieldByName(QStringLiteral("OrderMoney")).AsCurrency();
    const KzMoney remaining = kzIsNull(pay.Value()) ? order : order - pay.AsCurrency();
    // Amounts carry four decimals: a remaining 0.0099 is settled, 0.01 is not.
    orders.Edit();
    // The limit is 100 units of 0.0001, which is 0.01. An overpaid order counts as settled too:
    // 100 ordered and 120 paid leaves -20, which is below the limit.
    orders.FieldByName(QStringLiteral("OrderCompleted")).setAsBoolean(remaining < KzMoney::fromUnits(100));
    orders.Post();
}

} // namespace

void TPriorGatheringManagerDMForm::SetOrderCompleted()
{
    if (OrderDataSet.Active() && !OrderDataSet.IsEmpty())
        setRowCompleted(OrderDataSet);
}

// Works out the paid state for the whole list and leaves it on the first row.
void TPriorGatheringManagerDMForm::SetOrdersCompleted(KzDataSet &Orders)
{
    // Moving row by row would start the pay-line timer at each row.
    const KzDataSetEvent afterScroll = Orders.AfterScroll;
    Orders.AfterScroll = nullptr;
    for (Orders.First(); !Orders.Eof(); Orders.Next())
        setRowCompleted(Orders);
    // The flags are computed for display, so they are merged into the data and do not remain as
    // pending changes.
    Orders.MergeChangeLog();
    // Done before the handler is put back, so this move does not start the timer either;
    // SearchByOrder starts it once afterwards.
    Orders.First();
    Orders.AfterScroll = afterScroll;
}

// Brings one order up to date after its lines changed, without repeating the order search. It does
// nothing while the window is closed or no order list is shown, so postings made from elsewhere
// can call it freely.
void TPriorGatheringManagerDMForm::RefreshOrder(const QString &SerialNo)
{
    if (!Window.Open || OrderQuery(Window.OrderKind).isEmpty() || !OrderDataSet.Active())
        return;
    TempDataSet.setData(DM_DataAccessForm->GetData(
        OrderQuery(Window.OrderKind), {QStringLiteral("SerialNO"), QStringLiteral("CustName<>")}, {SerialNo, kzNull()},
        TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues()));
    if (!TempDataSet.IsEmpty() && OrderDataSet.Locate(QStringLiteral("SerialNO"), SerialNo)) {
        OrderDataSet.Edit();
        // Only the two amounts that a posting moves are copied; the rest of the row stays as the
        // search loaded it.
        for (const char *field : {"PayMoney", "ArrearageMoney"})
            OrderDataSet.FieldByName(QLatin1String(field))
                .setValue(TempDataSet.FieldByName(QLatin1String(field)).Value());
        OrderDataSet.Post();
    }
    // Follows the new amounts, from which it is worked out: for an order of 100 whose paid amount
    // went from 60 to 100, the flag turns true.
    SetOrderCompleted();
    OrderDataSet.MergeChangeLog();
    // Both line grids may now be out of date. Starting the timers also resumes the loading that
    // showLineEditor stopped.
    Timer1->start();
    Timer2->start();
}

// Fills a data set with lines of one side, chosen by one field: the account key for an account's
// lines, or the line's own key for a single line.
void TPriorGatheringManagerDMForm::loadLines(KzLineSide side, KzDataSet &into, const QString &field,
                                             const QString &value)
{
    into.setData(DM_DataAccessForm->GetData(
        QStringLiteral("PriorGatheringManagerDM_GetDetail_%1").arg(side == KzLineSide::In ? u"In" : u"Out"), {field},
        {value}));
}

void TPriorGatheringManagerDMForm::LoadDetailIn()
{
    const QString account = MainDataSet.Active() && !MainDataSet.IsEmpty()
        ? MainDataSet.FieldByName(kPriorGatheringManagerDMAccountKey).AsString()
        : QString();
    loadLines(KzLineSide::In, Detail_In_DataSet, kPriorGatheringManagerDMAccountKey, account);
}

void TPriorGatheringManagerDMForm::LoadDetailOut()
{
    const QString account = MainDataSet.Active() && !MainDataSet.IsEmpty()
        ? MainDataSet.FieldByName(kPriorGatheringManagerDMAccountKey).AsString()
        : QString();
    loadLines(KzLineSide::Out, Detail_Out_DataSet, kPriorGatheringManagerDMAccountKey, account);
}

void TPriorGatheringManagerDMForm::loadOrderLines(KzLineSide side)
{
    // The order's number on its party's accounts: the order list's paid
    // amount counts these lines and no others.
    const bool haveOrder = OrderDataSet.Active() && !OrderDataSet.IsEmpty();
    const QString serial = haveOrder ? OrderDataSet.FieldByName(QStringLiteral("SerialNO")).AsString() : QString();
    const QString party = haveOrder ? OrderDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString() : QString();
    // The order number is an ordinary condition. The party goes in through the second pair of
    // lists, where other queries pass the data scope, and as a quoted literal because it is a text
    // value.
    PayDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("PriorGatheringManagerDM_GetOrderLines_%1").arg(side == KzLineSide::In ? u"In" : u"Out"),
        {KzAccountPostings::LineTable(side) + QStringLiteral("_OrderID")}, {serial}, QStringLiteral("&Company_ID"),
        {kzQuotedLiteral(party)}));
}

void TPriorGatheringManagerDMForm::LoadPayIn()
{
    loadOrderLines(KzLineSide::In);
}

void TPriorGatheringManagerDMForm::LoadPayOut()
{
    loadOrderLines(KzLineSide::Out);
}

// Each move begins the wait again, so running through twenty accounts loads lines once, for the
// account where the user stops.
void TPriorGatheringManagerDMForm::MainDataSetAfterScroll()
{
    Timer1->stop();
    Timer1->start();
}

void TPriorGatheringManagerDMForm::OrderDataSetAfterScroll()
{
    // Starting a running timer restarts it, so quick moves through the orders also end in one
    // load.
    Timer2->start();
}

void TPriorGatheringManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    if (!Window.Open)
        return;
    // Loads only the side the window shows. The other grid keeps its lines, which may be those of
    // an earlier account.
    if (Window.ShowsOut)
        LoadDetailOut();
    else
        LoadDetailIn();
}

void TPriorGatheringManagerDMForm::Timer2Timer()
{
    Timer2->stop();
    // The kind is checked first because an unknown one would otherwise fall into the payment
    // branch below.
    if (!Window.Open || OrderQuery(Window.OrderKind).isEmpty())
        return;
    if (IsReceiptKind(Window.OrderKind))
        LoadPayIn();
    else
        LoadPayOut();
}

// ------------------------------------------------------------ the window's actions

bool TPriorGatheringManagerDMForm::MayDo(TUserRightOper Operation)
{
    // Without the client module there are no rights, and the answer is no.
    return DM_ClientForm && DM_ClientForm->HasRight(QString::fromLatin1(RightClass), rtEdit, Operation);
}

// Throws when the right is missing. The actions call it before anything else, so a refusal leaves
// no pending row behind.
void TPriorGatheringManagerDMForm::requireRight(TUserRightOper operation)
{
    if (!MayDo(operation))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
}

// Stock orders and their returns (1, 3) belong to suppliers, channel orders (4, 5) to channels,
// and the rest to customers. Kind 3 thus means a receipt from a supplier.
TPriorGatheringType TPriorGatheringManagerDMForm::orderPartyType(int orderKind)
{
    switch (orderKind) {
    case 1:
    case 3: return pgtProvide;
    case 4:
    case 5: return pgtChannel;
    default: return pgtCustomer;
    }
}

void TPriorGatheringManagerDMForm::Main_AddExecute()
{
    requireRight(roInsert);
    // A line load still waiting must not run while the account editor is open.
    Timer1->stop();
    // Columns even before the first search.
    if (!MainDataSet.Active())
        InitData();
    MainDataSet.Append();
    // The key is made here, so the account has its id before it is saved. The balance starts at
    // zero and is moved by postings.
    MainDataSet.FieldByName(kPriorGatheringManagerDMAccountKey).setValue(NewGUIDText());
    MainDataSet.FieldByName(kMoneyField).setAsCurrency(KzMoney());
    KzPriorGatheringEditing editing{*this, CurrentType};
    kzModuleDialogs().ask(editing);
}

void TPriorGatheringManagerDMForm::Main_EditExecute()
{
    requireRight(roEdit);
    if (!kzHasRows(MainDataSet))
        return;
    Timer1->stop();
    MainDataSet.Edit();
    KzPriorGatheringEditing editing{*this, CurrentType};
    kzModuleDialogs().ask(editing);
}

void TPriorGatheringManagerDMForm::Main_DeleteExecute()
{
    requireRight(roDelete);
    if (!kzHasRows(MainDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("PriorGatheringManagerForm_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    // The postings object takes the list itself and deletes its current account; if that fails,
    // the list is read again.
    reloadingOnFailure([&] { m_postings->DeleteAccount(MainDataSet); });
    // Another account is current now, and its lines have to be loaded.
    MainDataSetAfterScroll();
}

// Saves the account row pending in the list. Before is the company and currency the account had
// before the edit.
void TPriorGatheringManagerDMForm::SaveAccount(const KzAccountKey &Before)
{
    // A refusal leaves the row pending in the editor, to be corrected: the
    // list is not loaded again under it (the unit rolled back what it did).
    m_postings->SaveAccount(MainDataSet, Before);
    showBalances(MainDataSet.FieldByName(kPriorGatheringManagerDMCompanyField).AsString(),
                 MainDataSet.FieldByName(QStringLiteral("CurrencyFormat")).AsString());
}

// Adds a pending line with its own new id, today's date without a time, and the current user.
// Field names are built from the side's table name, so one method serves receipts and payments.
void TPriorGatheringManagerDMForm::appendLine(KzLineSide side, KzDataSet &lines, const QString &account,
                                              const QString &orderID)
{
    const QString table = KzAccountPostings::LineTable(side);
    lines.Append();
    lines.FieldByName(table + QStringLiteral("_ID")).setValue(NewGUIDText());
    lines.FieldByName(table + QStringLiteral("_Date")).setAsDateTime(DM_ClientForm->GetDate().startOfDay());
    lines.FieldByName(kPriorGatheringManagerDMAccountKey).setValue(account);
    lines.FieldByName(table + QStringLiteral("_User")).setValue(DM_ClientForm->User_Name());
    // A line entered on an account starts without an order number; the field is left untouched
    // rather than set to an empty text.
    if (!orderID.isEmpty())
        lines.FieldByName(table + QStringLiteral("_OrderID")).setValue(orderID);
}

void TPriorGatheringManagerDMForm::settleAccountLines(KzLineSide side)
{
    // A reload still pending would replace the lines under the editor.
    KzDataSet &lines = detailLines(side);
    // A running timer means the account changed a moment ago and the grid may still hold the
    // previous account's lines. They are loaded now instead of later, so the editor works on the
    // right ones.
    if (Timer1->isActive() || !lines.Active()) {
        Timer1->stop();
        side == KzLineSide::In ? LoadDetailIn() : LoadDetailOut();
    }
}

// Opens the editor on the current row of the given lines. The timers stay stopped afterwards until
// a refresh or a scroll starts them, which is why callers refresh the order next.
void TPriorGatheringManagerDMForm::showLineEditor(KzLineSide side, KzDataSet &lines, const QString &companyID,
                                                  const QString &currency)
{
    // No reload may replace the pending line while the editor is open.
    Timer1->stop();
    Timer2->stop();
    KzPriorGatheringLineEditing editing{
        *this, lines, side == KzLineSide::In ? QStringLiteral("In") : QStringLiteral("Out"), companyID, currency};
    kzModuleDialogs().ask(editing);
}

namespace {

// The texts are copied out before the editor opens, so they do not depend on which account is
// current later.
struct CurrentAccount
{
    QString id, company, currency;
};

CurrentAccount currentAccount(KzDataSet &accounts)
{
    return {accounts.FieldByName(kPriorGatheringManagerDMAccountKey).AsString(),
            accounts.FieldByName(kPriorGatheringManagerDMCompanyField).AsString(),
            accounts.FieldByName(QStringLiteral("CurrencyFormat")).AsString()};
}

} // namespace

void TPriorGatheringManagerDMForm::Detail_In_AddExecute()
{
    requireRight(roInsert);
    if (kzHasRows(MainDataSet))
        settleAccountLines(KzLineSide::In);
    if (!kzHasRows(MainDataSet))
        return;
    const CurrentAccount a = currentAccount(MainDataSet);
    appendLine(KzLineSide::In, Detail_In_DataSet, a.id, QString());
    showLineEditor(KzLineSide::In, Detail_In_DataSet, a.company, a.currency);
    // The order number is read after the editor closes, because the user may have entered one
    // there. That order's paid amount is then brought up to date.
    RefreshOrder(kzFieldText(Detail_In_DataSet, QStringLiteral("Sale_Prior_Gathering_In_OrderID")));
}

void TPriorGatheringManagerDMForm::Detail_In_EditExecute()
{
    requireRight(roEdit);
    if (kzHasRows(MainDataSet))
        settleAccountLines(KzLineSide::In);
    // The lines are checked only after they were settled, since that may just have loaded a
    // different set.
    if (!kzHasRows(MainDataSet) || !kzHasRows(Detail_In_DataSet))
        return;
    const CurrentAccount a = currentAccount(MainDataSet);
    showLineEditor(KzLineSide::In, Detail_In_DataSet, a.company, a.currency);
    RefreshOrder(kzFieldText(Detail_In_DataSet, QStringLiteral("Sale_Prior_Gathering_In_OrderID")));
}

void TPriorGatheringManagerDMForm::Detail_In_DeleteExecute()
{
    requireRight(roDelete);
    if (kzHasRows(MainDataSet))
        DeleteInLine(MainDataSet, Detail_In_DataSet);
}

void TPriorGatheringManagerDMForm::Detail_Out_AddExecute()
{
    requireRight(roInsert);
    if (kzHasRows(MainDataSet))
        settleAccountLines(KzLineSide::Out);
    if (!kzHasRows(MainDataSet))
        return;
    const CurrentAccount a = currentAccount(MainDataSet);
    // Same course as for receipts, on the payment grid and its own fields.
    appendLine(KzLineSide::Out, Detail_Out_DataSet, a.id, QString());
    showLineEditor(KzLineSide::Out, Detail_Out_DataSet, a.company, a.currency);
    RefreshOrder(kzFieldText(Detail_Out_DataSet, QStringLiteral("Sale_Prior_Gathering_Out_OrderID")));
}

void TPriorGatheringManagerDMForm::Detail_Out_EditExecute()
{
    requireRight(roEdit);
    if (kzHasRows(MainDataSet))
        settleAccountLines(KzLineSide::Out);
    if (!kzHasRows(MainDataSet) || !kzHasRows(Detail_Out_DataSet))
        return;
    const CurrentAccount a = currentAccount(MainDataSet);
    showLineEditor(KzLineSide::Out, Detail_Out_DataSet, a.company, a.currency);
    RefreshOrder(kzFieldText(Detail_Out_DataSet, QStringLiteral("Sale_Prior_Gathering_Out_OrderID")));
}

void TPriorGatheringManagerDMForm::Detail_Out_DeleteExecute()
{
    requireRight(roDelete);
    if (kzHasRows(MainDataSet))
        DeleteOutLine(MainDataSet, Detail_Out_DataSet);
}

// Enters a payment against the current order. Kind and side come from the order: 4 posts a channel
// receipt, 5 a channel payment.
void TPriorGatheringManagerDMForm::Pay_NewExecute()
{
    requireRight(roInsert);
    // Without an order there is no party to post to.
    if (OrderQuery(Window.OrderKind).isEmpty() || !kzHasRows(OrderDataSet))
        return;
    // postWindowLine posts under CurrentType, so it has to be the order's party kind and not the
    // one last searched on the account tab. It stays set, and the next account search uses it
    // unless it is changed.
    CurrentType = orderPartyType(Window.OrderKind);
    const KzLineSide side = IsReceiptKind(Window.OrderKind) ? KzLineSide::In : KzLineSide::Out;
    const QString company = kzFieldText(OrderDataSet, QStringLiteral("Cust_ID"));
    const QString currency = kzFieldText(OrderDataSet, QStringLiteral("CurrencyFormat"));
    const QString serial = kzFieldText(OrderDataSet, QStringLiteral("SerialNO"));
    KzDataSet &lines = detailLines(side);
    // The line is appended to the account grid even though the user works on the order tab, so
    // that data set needs its columns first.
    if (!lines.Active())
        side == KzLineSide::In ? LoadDetailIn() : LoadDetailOut();
    // The account id is only a guess here (empty when the party has no
    // account yet): the posting gives the line the account it finds or
    // makes under the lock, before the line is saved.
    appendLine(side, lines, GetMainID(company, currency), serial);
    showLineEditor(side, lines, company, currency);
    RefreshOrder(serial);
}

// The order's line list is for display; the line itself is edited in the account line grid, found
// there by its key.
void TPriorGatheringManagerDMForm::Pay_EditExecute()
{
    requireRight(roEdit);
    if (OrderQuery(Window.OrderKind).isEmpty() || !kzHasRows(OrderDataSet) || !kzHasRows(PayDataSet))
        return;
    const KzLineSide side = IsReceiptKind(Window.OrderKind) ? KzLineSide::In : KzLineSide::Out;
    const QString company = kzFieldText(OrderDataSet, QStringLiteral("Cust_ID"));
    const QString currency = kzFieldText(OrderDataSet, QStringLiteral("CurrencyFormat"));
    const QString serial = kzFieldText(OrderDataSet, QStringLiteral("SerialNO"));
    const QString keyField = KzAccountPostings::LineTable(side) + QStringLiteral("_ID");
    const QString lineID = kzFieldText(PayDataSet, keyField);
    KzDataSet &lines = detailLines(side);
    // A line that is not in the grid is loaded alone and replaces the lines there. The refresh at
    // the end starts the timer that brings back the current account's lines.
    if (!lines.Active() || !lines.Locate(keyField, lineID))
        loadLines(side, lines, keyField, lineID);
    // The line may have been deleted in the database since the list was loaded; then there is
    // nothing to edit.
    if (!kzHasRows(lines))
        return;
    showLineEditor(side, lines, company, currency);
    RefreshOrder(serial);
}

void TPriorGatheringManagerDMForm::Pay_DeleteExecute()
{
    requireRight(roDelete);
    if (OrderQuery(Window.OrderKind).isEmpty() || !kzHasRows(OrderDataSet) || !kzHasRows(PayDataSet))
        return;
    // The line's own account decides whose balance moves (deleteLine reads
    // it from the line when the account list does not hold it).
    deleteLine(IsReceiptKind(Window.OrderKind) ? KzLineSide::In : KzLineSide::Out, MainDataSet, PayDataSet);
}

TDM_RootForm *KzPriorGatheringServices::makeOrdersDataModule()
{
    // Created without an owner, so whoever asked for the module has to delete it.
    return new TPriorGatheringManagerDMForm(nullptr);
}
