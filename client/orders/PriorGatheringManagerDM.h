#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <memory>

#include "client/core/DM_Root.h"
#include "client/core/KzRights.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/KzAccountPostings.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzDataAccessStockData;
class QTimer;

// The payment accounts: one balance per company (customer, channel or
// supplier) and currency, its receipt lines (In) and payment lines (Out).
// Every review of an order posts through it; the payment-account window
// shows its account list with the lines, and the orders of one kind with the
// money received or paid against each. The money rules themselves are
// KzAccountPostings'; this module keeps the window's datasets in step.
class TPriorGatheringManagerDMForm : public TDM_RootForm, public IPriorGatheringManagerDM
{
    Q_OBJECT
public:
    static constexpr int Timer1DelayMs = 100;
    static constexpr int Timer2DelayMs = 100;

    // What the payment window tells the module: it is open, which order kind
    // its order-type box shows (0..5, -1 none) and whether its detail pages
    // show the payment lines (Tab_Out).
    struct WindowState
    {
        bool Open = false;
        int OrderKind = -1;
        bool ShowsOut = false;
    };

    // Needs DM_ClientForm and DM_DataAccessForm: runs InitData.
    explicit TPriorGatheringManagerDMForm(QObject *owner = nullptr);
    ~TPriorGatheringManagerDMForm() override;

    // The empty account and order lists with their columns, and the lines of
    // no account.
    void InitData() override;

    // ---- review postings (IPriorGatheringManagerDM)
    void MoneyIn(TPriorGatheringType AType, KzMoney InMoney, const QString &MainID, const QString &CompanyID,
                 const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                 const QDate &ADate) override;
    void MoneyOut(TPriorGatheringType AType, KzMoney OutMoney, const QString &MainID, const QString &CompanyID,
                  const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                  const QDate &ADate) override;
    void DeleteBySerialNo(const QString &SerialNo, const QString &Company_ID, const QString &CurrencyFormat) override;
    void LockAccounts(const QList<KzAccountKey> &Accounts) override;

    // ---- window postings, on the line the line editor left pending
    // The new line of Detail_In_DataSet / Detail_Out_DataSet goes to the
    // account of the company in the currency (made when missing); returns
    // that account's id, which the line carries.
    QString MoneyIn(const QString &Company_ID, const QString &CurrencyFormat);
    QString MoneyOut(const QString &Company_ID, const QString &CurrencyFormat);
    // An edited line's new amount, moving the balance of the account the line
    // is on (and setting the company's account in the currency from its
    // lines when that is another one); refused with
    // "PriorGatheringManagerForm_NoAccount" when the line's account is gone.
    void MoneyInEdit(const QString &Company_ID, const QString &CurrencyFormat);
    void MoneyOutEdit(const QString &Company_ID, const QString &CurrencyFormat);
    // The window's delete of the current line of Lines (an account's lines or
    // an order's), after "PriorGatheringManagerForm_DeleteQuestion"; Account
    // is the account dataset the line belongs to.
    void DeleteInLine(KzDataSet &Account, KzDataSet &Lines);
    void DeleteOutLine(KzDataSet &Account, KzDataSet &Lines);

    // ---- the window's account and line actions
    // Each needs the right "rcSalePriorGathering" for its operation (New,
    // Edit or Delete), refused with "MainForm_NotRight" otherwise, and
    // changes money only under the payment lock of the accounts it touches.
    static constexpr const char *RightClass = "rcSalePriorGathering";
    static bool MayDo(TUserRightOper Operation);
    // Account tab: the account editor on a new or the current account; the
    // current account's delete, refused while it has lines.
    void Main_AddExecute();
    void Main_EditExecute();
    void Main_DeleteExecute();
    // Account tab: the line editor on a new or the current line of the
    // current account's receipts (In) or payments (Out); the line's delete.
    void Detail_In_AddExecute();
    void Detail_In_EditExecute();
    void Detail_In_DeleteExecute();
    void Detail_Out_AddExecute();
    void Detail_Out_EditExecute();
    void Detail_Out_DeleteExecute();
    // Order tab (Window.OrderKind): a new line for the current order on its
    // party's account, the current line of the order edited or deleted.
    void Pay_NewExecute();
    void Pay_EditExecute();
    void Pay_DeleteExecute();
    // The account editor's save of the current row of MainDataSet; Before is
    // the company and currency the row had (empty for a new one).
    void SaveAccount(const KzAccountKey &Before);

    // ---- lists
    // The accounts of CurrentType whose company name contains Name, of a
    // department (empty: all) and an owner (empty: all).
    void Search(const QString &Name, const QString &Department, const QString &UserName);
    // The reviewed orders of the window's order kind whose party still
    // exists, between two dates when both are valid; OrderCompleted then
    // says "settled".
    void SearchByOrder(int OrderKind, const QDate &From, const QDate &To);
    // The order row's OrderCompleted := remaining < 0.01.
    void SetOrderCompleted();
    // The same on every row of an order list, its change log merged: the
    // list's OrderCompleted then says "settled", no longer "reviewed".
    static void SetOrdersCompleted(KzDataSet &Orders);
    void LoadDetailIn();
    void LoadDetailOut();
    // The current order's receipts or payments: its number's lines on its
    // party's accounts (any currency), as its paid amount counts them.
    void LoadPayIn();
    void LoadPayOut();
    // The first account of a company in a currency; empty when none.
    QString GetMainID(const QString &Company_ID, const QString &CurrencyFormat);

    // The order query of a kind (0..5) and its line side.
    static QString OrderQuery(int OrderKind);
    static bool IsReceiptKind(int OrderKind);

    KzDataSet MainDataSet;
    KzDataSet Detail_In_DataSet;
    KzDataSet Detail_Out_DataSet;
    QTimer *Timer1 = nullptr;
    KzDataSet OrderDataSet;
    KzDataSet PayDataSet;
    QTimer *Timer2 = nullptr;
    KzDataSet TempDataSet;
    TPriorGatheringType CurrentType = pgtCustomer;
    WindowState Window;

private:
    void MainDataSetAfterScroll();
    void OrderDataSetAfterScroll();
    void Timer1Timer();
    void Timer2Timer();
    static void requireRight(TUserRightOper operation);
    // The current account's lines of the side as stored, when a reload of
    // them is still pending.
    void settleAccountLines(KzLineSide side);
    // The line editor on the current line of Lines ("In" or "Out"), posting
    // to the company's account in the currency.
    void showLineEditor(KzLineSide side, KzDataSet &lines, const QString &companyID, const QString &currency);
    // A new line of Lines with its key, the server date, the user and Account.
    void appendLine(KzLineSide side, KzDataSet &lines, const QString &account, const QString &orderID);
    // The order tab's kind sees its party as a customer, a channel or a
    // supplier.
    static TPriorGatheringType orderPartyType(int orderKind);
    // The order row of SerialNo gets its fresh paid and remaining amounts.
    void RefreshOrder(const QString &SerialNo);

    void postReviewLine(KzLineSide side, TPriorGatheringType kind, KzMoney amount, const QString &companyID,
                        const QString &currencyFormat, const QString &orderID, const QString &memo, const QDate &date);
    QString postWindowLine(KzLineSide side, const QString &companyID, const QString &currencyFormat);
    void editWindowLine(KzLineSide side, const QString &companyID, const QString &currencyFormat);
    void deleteLine(KzLineSide side, KzDataSet &account, KzDataSet &lines);
    KzDataSet &detailLines(KzLineSide side);
    // Shows the stored balance of the company's accounts in the currency in
    // MainDataSet (appending a made account), and a review's new line in the
    // detail grid when it shows that account.
    void showPosted(TPriorGatheringType kind, const QString &accountID, bool made, KzLineSide side,
                    const QVariantMap &line);
    void showBalances(const QString &companyID, const QString &currencyFormat);
    // Runs `work`; when it fails, or its unit later rolls back, the grids are
    // loaded again so that they show what the database holds.
    template <typename Work>
    auto reloadingOnFailure(Work work);
    void reloadGrids();
    void loadLines(KzLineSide side, KzDataSet &into, const QString &field, const QString &value);
    // The current order's lines of the side into PayDataSet.
    void loadOrderLines(KzLineSide side);
    QString accountQuery(TPriorGatheringType kind) const;

    QString QueryName;
    std::unique_ptr<KzDataAccessStockData> m_data;
    std::unique_ptr<KzAccountPostings> m_postings;
    // The last account search, to load again after a rollback.
    QVariantList m_searchParams;
    QVariantList m_searchValues;
    quint64 m_reloadHookUnit = 0;
};

// The account editor asked for (kzModuleDialogs().ask), on the current
// account row of the data module, for accounts of the kind.
struct KzPriorGatheringEditing
{
    TPriorGatheringManagerDMForm &dm;
    TPriorGatheringType kind;
};

// The line editor asked for, on the pending line of `lines` ("In" or "Out"),
// of the company and in the currency of its account.
struct KzPriorGatheringLineEditing
{
    TPriorGatheringManagerDMForm &dm;
    KzDataSet &lines;
    QString side;
    QString companyID;
    QString currency;
};
