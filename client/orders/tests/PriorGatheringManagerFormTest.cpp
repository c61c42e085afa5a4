// The payment window and its two editors over the payment data module, on a
// local SQLite file and on the throwaway PostgreSQL: the order tab's state
// filter and line titles, the account tab's lists, the account and line
// actions with their rights, the editors' checks, the mended faults (a line
// entered from the order tab on no account, an account deleted with its
// lines, actions open to every user of the window) and pictures of both tabs
// and both editors.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ModalDialogs.h"
#include "PriorGatheringFixture.h"
#include "client/core/KzDataSource.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/orders/PriorGatheringManager.h"
#include "client/orders/SetPriorGathering.h"
#include "client/orders/SetPriorGathering_In.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// logInLimited() uses this ID both for the login and for the row that opens userA's data to the
// group; the two have to match.
const QString kPriorLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000PG");

// Keeps a picture of the widget in $KZ_TEST_ARTIFACTS when that is set.
void keepPicture(QWidget *widget, const QString &name)
{
    widget->ensurePolished();
    // The widget is drawn and checked for a null image even when no folder is set, so a painting
    // failure shows up in ordinary runs too.
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
}

// Types into a bound box as a user does: the text, then leaving the box.
void typeText(QLineEdit *box, const QString &text)
{
    // setText() alone doesn't emit textEdited, which Qt keeps for changes by the user, nor
    // editingFinished. Both are sent by hand, in the order a user would cause them, so that code
    // listening to either one runs.
    box->setText(text);
    Q_EMIT box->textEdited(text);
    Q_EMIT box->editingFinished();
}

// Drives the payment window through its commands and search boxes and checks the outcome in the
// database as well as in the window's datasets. A test adds its rows first, then calls open(),
// then searches, because the commands work on the current row of a search result.
class PriorGatheringManagerFormTest : public PriorGatheringFixture
{
protected:
    void TearDown() override
    {
        // The window goes before the base class releases the data module and the client under it.
        window.reset();
        PriorGatheringFixture::TearDown();
    }

    TPriorGatheringManagerForm &open()
    {
        // The new window is created before reset() deletes the old one, so for a moment both
        // exist. A test that changes the login drops the old window first, as logInLimited() does.
        window.reset(CreateForm<TPriorGatheringManagerForm>());
        return *window;
    }
    // Needs open() first, as it goes through the window.
    TPriorGatheringManagerDMForm &dmOf() { return *window->DM(); }

    // The order numbers the order grid shows through its filter, sorted.
    QStringList shownOrders()
    {
        // Reads through the grid's model because the dataset also holds the rows that the state
        // filter hides. A position among the filtered rows is turned into a dataset row before the
        // value is taken.
        QStringList serials;
        TKzGrid *grid = window->cxGrid1;
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(QStringLiteral("SerialNO"));
        for (int i = 0; i < grid->model()->filteredRowCount(); ++i)
            serials << rows->valueAt(grid->model()->filteredDataRow(i), column).toString();
        serials.sort();
        return serials;
    }

    // Kinds are positions in ed_OrderType: the tests use 0 for sale orders, 1 for purchases, 3 for
    // returns to a supplier and 4 for channel orders. State 0 shows both, 1 the unfinished and 2
    // the settled ones. The dates are cleared because addOrder() stores no order date.
    void searchOrders(int kind, int state)
    {
        window->ed_OrderType->setCurrentIndex(kind);
        window->ed_StateType->setCurrentIndex(state);
        window->ed_DateFrom->clearDate();
        window->ed_DateTo->clearDate();
        window->bn_Search1Click();
    }

    // Kind 0 finds customers' accounts, 1 channels' and 2 suppliers'. Without a name the box is
    // emptied, so a name from an earlier search doesn't narrow this one.
    void searchAccounts(int kind, const QString &name = QString())
    {
        window->cxPageControl1->setCurrentWidget(window->tab_customer);
        window->ed_Type->setCurrentIndex(kind);
        window->ed_CompanyName->setText(name);
        window->bn_SearchClick();
    }

    // Runs the command; the line editor that opens gets the amount (and the
    // order number when given) and OK; returns the messages it showed.
    QStringList enterLine(const QString &commandName, const QString &amount, const QString &order = QString())
    {
        // The watch has to be in place before the trigger, since the editor is modal and the
        // trigger doesn't return until it closes. Messages recorded before the call are returned
        // too if the editor refuses, so a test that expects one exact message clears them first.
        QStringList seen;
        auto watch = whenModalShows<TSetPriorGathering_InForm>([&](TSetPriorGathering_InForm *editor) {
            typeText(editor->ed_Money, amount);
            if (!order.isEmpty()) {
                typeText(editor->ed_OrderID, order);
            }
            editor->bn_OK->click();
            // Still visible after OK means the editor refused. Cancel then closes it, as otherwise
            // the modal loop would go on and the trigger would never return.
            if (editor->isVisible()) {
                seen << messages.errors;
                editor->bn_Cancel->click();
            }
        });
        window->Command(commandName)->trigger();
        return seen;
    }

    // Makes the order's line of that amount the current one.
    bool locatePayLine(const char *amount)
    {
        // Returning from inside the loop leaves the cursor on the match, which is what Pay_Edit
        // and Pay_Delete then act on. Of two lines with the same amount the first is taken. It
        // reads the receipts' field, so it doesn't serve an order whose lines are payments.
        KzDataSet &pays = dmOf().PayDataSet;
        for (pays.First(); !pays.Eof(); pays.Next())
            if (pays.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_Money")).AsCurrency() == money(amount))
                return true;
        return false;
    }

    // Signs in again as a group that holds just the given rights on the payment module. It may be
    // called repeatedly in one test with other bits: the scope row is inserted the first time and
    // found by its ID afterwards.
    void logInLimited(int bits)
    {
        // The window and the module belong to the previous login and its rights, so both go before
        // the new one; the test calls open() again afterwards.
        window.reset();
        dm.reset();
        kzLoginLimitedGroup(db(), *client, kPriorLimitedGroup, {{QStringLiteral("rcSalePriorGathering"), bits}});
        // The limited group sees 张三's companies.
        if (db().count(QStringLiteral("select count(*) from Right_QueryRight where Right_QueryRight_ID='QR-LIMITED'"))
            == 0)
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-LIMITED")},
                         {QStringLiteral("User_ID"), KzStandardCustomers::userA},
                         {QStringLiteral("Right_Module_ID"), kPriorLimitedGroup}});
    }

    std::unique_ptr<TPriorGatheringManagerForm, FreeForm> window;
};

TEST_P(PriorGatheringManagerFormTest, OpensOnTheOrderTabWithUnsettledOrdersAndEmptyLists)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("资金往来管理"));
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->tab_order);
    EXPECT_EQ(window->KzPageControl1->currentWidget(), window->Tab_In);
    EXPECT_EQ(window->ed_StateType->currentText(), QStringLiteral("未完成"));
    // The position of a kind in this list is what searchOrders() selects by, so a kind inserted
    // before the last one would shift the cases of the tests below.
    EXPECT_EQ(window->ed_OrderType->count(), 6);
    EXPECT_EQ(window->ed_OrderType->itemText(5), QStringLiteral("渠道销售退货"));
    EXPECT_EQ(window->ed_Type->currentText(), QStringLiteral("客户"));
    EXPECT_TRUE(window->Label1->text().isEmpty());
    EXPECT_EQ(dmOf().OrderDataSet.RecordCount(), 0);
    EXPECT_EQ(dmOf().MainDataSet.RecordCount(), 0);
    // Departments with "all" first; a department narrows the owners.
    ASSERT_EQ(window->ed_Department->itemText(0), QStringLiteral("全部"));
    // One entry before a department is chosen; the handler called below has to refill the list
    // with the entry for all and the department's owners.
    EXPECT_EQ(window->ed_User->count(), 1);
    window->ed_Department->setCurrentIndex(window->ed_Department->findText(QStringLiteral("销售部")));
    window->ed_DepartmentPropertiesEditValueChanged();
    QStringList owners;
    for (int i = 0; i < window->ed_User->count(); ++i)
        owners << window->ed_User->itemText(i);
    EXPECT_EQ(owners, (QStringList{"全部", "张三", "李四"}));
    // Without several currencies the currency columns are gone.
    EXPECT_EQ(window->KzGrid1->columnByField(QStringLiteral("CurrencyFormat")), nullptr);
    EXPECT_EQ(window->cxGrid1->columnByField(QStringLiteral("CurrencyFormat")), nullptr);
}

TEST_P(PriorGatheringManagerFormTest, TheOrderTabFiltersBySettlementAndTitlesTheLinesByKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-1"), QStringLiteral("S-PAID"), QStringLiteral("C1"),
             "100");
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-2"), QStringLiteral("S-OPEN"), QStringLiteral("C1"),
             "100");
    addOrder(QStringLiteral("Stock"), QStringLiteral("ST-1"), QStringLiteral("P-OPEN"), QStringLiteral("P1"), "50");
    addOrder(QStringLiteral("Stockback"), QStringLiteral("SB-1"), QStringLiteral("R-OPEN"), QStringLiteral("P1"), "20");
    auto &m = module();
    m.MoneyIn(pgtCustomer, money("100"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
              QStringLiteral("S-PAID"), QString(), today());
    // One cent short of the order's 100. The order must still count as unfinished, which shows
    // that the filter allows no tolerance.
    m.MoneyIn(pgtCustomer, money("99.99"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
              QStringLiteral("S-OPEN"), QString(), today());
    open();
    struct Case
    {
        int kind, state;
        QStringList shown;
        const char *title;
        const char *lineMoneyField;
    };
    // Sale orders and returns to a supplier bring money in, purchases send it out. The last case
    // follows a purchase, so the title and the columns have to change back from payments to
    // receipts.
    const QList<Case> cases = {
        {0, 1, {"S-OPEN"}, "收款记录", "Sale_Prior_Gathering_In_Money"},
        {0, 2, {"S-PAID"}, "收款记录", "Sale_Prior_Gathering_In_Money"},
        {0, 0, {"S-OPEN", "S-PAID"}, "收款记录", "Sale_Prior_Gathering_In_Money"},
        {1, 1, {"P-OPEN"}, "付款记录", "Sale_Prior_Gathering_Out_Money"},
        {3, 1, {"R-OPEN"}, "收款记录", "Sale_Prior_Gathering_In_Money"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.state);
        searchOrders(c.kind, c.state);
        EXPECT_EQ(shownOrders(), c.shown);
        EXPECT_EQ(window->Label1->text(), QString::fromUtf8(c.title));
        // The amount column carries the side in its field name, so finding it shows that the grid
        // was set up for this kind's lines.
        EXPECT_NE(window->KzGrid4->columnByField(QString::fromLatin1(c.lineMoneyField)), nullptr);
    }
    // The lines of the current order follow it.
    searchOrders(0, 0);
    ASSERT_TRUE(dmOf().OrderDataSet.Locate(QStringLiteral("SerialNO"), QStringLiteral("S-OPEN")));
    // The lines are loaded some time after the cursor has moved to another order, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return dmOf().PayDataSet.RecordCount() == 1; }));
    EXPECT_EQ(dmOf().PayDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_Money")).AsCurrency(),
              money("99.99"));
}

TEST_P(PriorGatheringManagerFormTest, ALineEnteredOnTheOrderTabGoesToTheAccountItsPostingFindsOrMakes)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // C1 has no account yet: the line must not be saved on no account.
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-9"), QStringLiteral("S-9"), QStringLiteral("C1"), "100");
    addOrder(QStringLiteral("Stock"), QStringLiteral("ST-9"), QStringLiteral("P-9"), QStringLiteral("P2"), "80");
    open();
    searchOrders(0, 1);
    ASSERT_EQ(shownOrders(), QStringList{"S-9"});
    // No order number is typed: the line takes it from the current order, which is why the stored
    // line reads S-9. The account is made in the order's currency, RMB.
    EXPECT_TRUE(enterLine(QStringLiteral("Pay_New"), QStringLiteral("40")).isEmpty());
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-9|40|C1"});
    EXPECT_EQ(accounts(), QStringList{"C1|RMB|40|客户C1"});
    ASSERT_TRUE(dmOf().OrderDataSet.Locate(QStringLiteral("SerialNO"), QStringLiteral("S-9")));
    // The test has run no new search, so saving the line must itself have brought the order's paid
    // amount up to date.
    EXPECT_EQ(dmOf().OrderDataSet.FieldByName(QStringLiteral("PayMoney")).AsCurrency(), money("40"));
    // A second line finds that account; a purchase pays its supplier.
    EXPECT_TRUE(enterLine(QStringLiteral("Pay_New"), QStringLiteral("60")).isEmpty());
    // C1's order is now paid in full with 40 + 60 = 100 and would no longer show as unfinished,
    // which is why the search for it further down uses state 0.
    searchOrders(1, 1);
    EXPECT_TRUE(enterLine(QStringLiteral("Pay_New"), QStringLiteral("30")).isEmpty());
    EXPECT_EQ(lines(KzLineSide::Out), QStringList{"P-9|30|P2"});
    // Both receipts are on one account, 40 + 60 = 100. P2 has just a payment, so its new account
    // goes to 0 - 30 = -30.
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|100|客户C1", "P2|RMB|-30|供应商P2"}));
    expectBalancesFollowLines();

    // The order's line edited and deleted from the order tab.
    searchOrders(0, 0);
    ASSERT_TRUE(dmOf().OrderDataSet.Locate(QStringLiteral("SerialNO"), QStringLiteral("S-9")));
    ASSERT_TRUE(waitUntil([&] { return dmOf().PayDataSet.RecordCount() == 2; }));
    ASSERT_TRUE(locatePayLine("60"));
    // 40 + 65 = 105 is more than the order's 100, and the line is accepted without a message: an
    // order may be overpaid.
    EXPECT_TRUE(enterLine(QStringLiteral("Pay_Edit"), QStringLiteral("65")).isEmpty());
    EXPECT_EQ(lines(KzLineSide::In), (QStringList{"S-9|40|C1", "S-9|65|C1"}));
    // The list has to hold both lines again before locatePayLine() walks it, or the line of 40
    // might not be found.
    ASSERT_TRUE(waitUntil([&] { return dmOf().PayDataSet.RecordCount() == 2; }));
    ASSERT_TRUE(locatePayLine("40"));
    // Deleting asks first, and this answer lets it go through. The remaining line of 65 is then
    // the whole balance.
    messages.answer = KzClientMessages::Yes;
    window->Command(QStringLiteral("Pay_Delete"))->trigger();
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-9|65|C1"});
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|65|客户C1", "P2|RMB|-30|供应商P2"}));
    expectBalancesFollowLines();
}

// Every kind numbers from 00000001: a sale order of C1 and a purchase order
// of P1 share the number, and each party has lines of it on its own
// accounts, the one on the order tab's side in a currency the order is not
// kept in (with no account of the party in the order's currency, or with
// one). The order tab lists and sums only its party's lines, as the order's
// paid amount counts them, and an edit there moves the balance of the
// account the line is on.
TEST_P(PriorGatheringManagerFormTest, TheOrderTabListsAndEditsOnlyTheOrderPartysLines)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *name;
        int orderKind;
        const char *table;
        const char *party;
        TPriorGatheringType partyType;
        const char *orderCurrency;
        KzLineSide tabSide;
        const char *paid;        // on the tab's side, in USD
        const char *orderAmount; // on the other side, in RMB
        const char *edited;      // the paid line's new amount
        const char *ownAccount;  // the USD account afterwards
    } cases[] = {
        {"sale order, no account in its currency", 0, "Sale_Order", "C1", pgtCustomer, "EUR", KzLineSide::In, "30",
         "100", "35", "C1|USD|35|客户C1"},
        {"purchase order, an account in its currency", 1, "Stock", "P1", pgtProvide, "RMB", KzLineSide::Out, "20", "60",
         "25", "P1|USD|-25|供应商P1"},
    };
    const QString no = QStringLiteral("00000001");
    // Posts under the shared number directly through the module, so that the lines exist before
    // the window opens.
    auto post = [&](KzLineSide side, TPriorGatheringType kind, const char *amount, const QString &company,
                    const QString &currency) {
        if (side == KzLineSide::In)
            module().MoneyIn(kind, money(amount), QString(), company, currency, no, QString(), today());
        else
            module().MoneyOut(kind, money(amount), QString(), company, currency, no, QString(), today());
    };
    for (const Case &c : cases) {
        const QString table = QLatin1String(c.table);
        addOrder(table, table + QStringLiteral("-1"), no, QLatin1String(c.party), "500");
        // addOrder() stores RMB for any order, so the case's currency is written over it here.
        db().exec(QStringLiteral("update %1 set CurrencyFormat=%2").arg(table, db().p(1)),
                  {QLatin1String(c.orderCurrency)});
        const KzLineSide other = c.tabSide == KzLineSide::In ? KzLineSide::Out : KzLineSide::In;
        // After both cases the receipts under this number are 30 of C1 and 60 of P1, and the
        // payments 100 of C1 and 20 of P1. A list taken by number alone would show two receipts
        // for the sale order and add them up to 90 instead of 30.
        post(c.tabSide, c.partyType, c.paid, QLatin1String(c.party), QStringLiteral("USD"));
        post(other, c.partyType, c.orderAmount, QLatin1String(c.party), QStringLiteral("RMB"));
    }
    open();
    const QString amountField = QStringLiteral("Sale_Prior_Gathering_%1_Money");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString amount = amountField.arg(c.tabSide == KzLineSide::In ? u"In" : u"Out");
        searchOrders(c.orderKind, 0);
        KzDataSet &orders = dmOf().OrderDataSet;
        ASSERT_EQ(orders.RecordCount(), 1);
        // The wait is for the timer to stop, not for one line to arrive, so that a list with too
        // many lines reaches the checks below instead of running into a timeout.
        ASSERT_TRUE(waitUntil([&] { return !dmOf().Timer2->isActive(); }));
        // The other party's line of that number is not the order's.
        KzDataSet &pays = dmOf().PayDataSet;
        QStringList shown;
        KzMoney sum;
        for (pays.First(); !pays.Eof(); pays.Next()) {
            shown << pays.FieldByName(amount).AsCurrency().toString();
            sum = sum + pays.FieldByName(amount).AsCurrency();
        }
        EXPECT_EQ(shown, QStringList{QLatin1String(c.paid)});
        // Amounts are added up without conversion: the sale order is in EUR, its receipt of 30 is
        // in USD, and the paid amount is still 30.
        EXPECT_EQ(sum, orders.FieldByName(QStringLiteral("PayMoney")).AsCurrency());

        // The walk above left the cursor at the end. It goes back to the paid line because
        // Pay_Edit changes the current one, and locatePayLine() can't help here as it doesn't know
        // the payments' field.
        pays.First();
        while (!pays.Eof() && pays.FieldByName(amount).AsCurrency() != money(c.paid))
            pays.Next();
        ASSERT_FALSE(pays.Eof());
        EXPECT_TRUE(enterLine(QStringLiteral("Pay_Edit"), QLatin1String(c.edited)).isEmpty());
        // Each party also has an RMB account from its other line, so the list is searched for the
        // USD one and not compared whole. For P1 a payment raised from 20 to 25 moves the balance
        // from -20 to -25.
        EXPECT_TRUE(accounts().contains(QString::fromUtf8(c.ownAccount))) << accounts().join(u' ').toStdString();
        EXPECT_TRUE(lines(c.tabSide).contains(no + u'|' + QLatin1String(c.edited) + u'|' + QLatin1String(c.party)))
            << lines(c.tabSide).join(u' ').toStdString();
        expectBalancesFollowLines();
        // The order's paid amount must follow the edit with no new search, here from 30 to 35 or
        // from 20 to 25.
        EXPECT_EQ(orders.FieldByName(QStringLiteral("PayMoney")).AsCurrency(), money(c.edited));
    }
    // The other side's lines are as posted.
    EXPECT_EQ(lines(KzLineSide::Out), (QStringList{no + "|100|C1", no + "|25|P1"}));
    EXPECT_EQ(lines(KzLineSide::In), (QStringList{no + "|35|C1", no + "|60|P1"}));
}

TEST_P(PriorGatheringManagerFormTest, AnAccountWithLinesIsNotDeletedAnEmptyOneIs)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addAccount(QStringLiteral("A-EMPTY"), QStringLiteral("C2"), QStringLiteral("RMB"), QStringLiteral("客户C2"));
    module().MoneyIn(pgtCustomer, money("10"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    // Receipt and payment cancel out, 10 - 10 = 0, so a check that looked at the balance alone
    // would let this account be deleted.
    module().MoneyOut(pgtCustomer, money("10"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                      QStringLiteral("R-1"), QString(), today());
    open();
    // With the question already answered Yes, a deletion that doesn't happen was stopped by the
    // check on the lines and not by the user.
    messages.answer = KzClientMessages::Yes;
    searchAccounts(0, QStringLiteral("客户C1"));
    ASSERT_EQ(dmOf().MainDataSet.RecordCount(), 1);
    // Its balance is 0, but the lines of reviewed documents stay with it.
    window->Command(QStringLiteral("Main_Delete"))->trigger();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("该账户下还有收付款记录，不能删除！")});
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|0|客户C1", "C2|RMB|0|客户C2"}));
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-1|10|C1"});
    // The refused account must stay in the list too, not just in the table.
    EXPECT_EQ(dmOf().MainDataSet.RecordCount(), 1);

    messages.errors.clear();
    searchAccounts(0, QStringLiteral("客户C2"));
    window->Command(QStringLiteral("Main_Delete"))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u' ').toStdString();
    EXPECT_EQ(accounts(), QStringList{"C1|RMB|0|客户C1"});
    EXPECT_EQ(dmOf().MainDataSet.RecordCount(), 0);
}

TEST_P(PriorGatheringManagerFormTest, AccountAndLineActionsNeedTheirRight)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addAccount(QStringLiteral("A-1"), QStringLiteral("C1"), QStringLiteral("RMB"), QStringLiteral("客户C1"));
    module().MoneyIn(pgtCustomer, money("10"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    // Each case below takes one right out of this full set, so a refusal can be put down to that
    // right alone.
    const int all = KzRightBits::New | KzRightBits::Edit | KzRightBits::Delete | KzRightBits::ReadOnly;
    using Action = void (TPriorGatheringManagerDMForm::*)();
    struct Case
    {
        int bits;
        const char *command;
        // The module's own method behind the command, so that a refused case can call it directly,
        // past the disabled action.
        Action action;
        bool refused;
    };
    using M = TPriorGatheringManagerDMForm;
    // The last two cases take away a right that the action doesn't need: adding must work without
    // Edit and deleting without New.
    const QList<Case> cases = {
        {all & ~KzRightBits::New, "Detail_In_Add", &M::Detail_In_AddExecute, true},
        {all & ~KzRightBits::New, "Main_Add", &M::Main_AddExecute, true},
        {all & ~KzRightBits::New, "Pay_New", &M::Pay_NewExecute, true},
        {all & ~KzRightBits::Edit, "Detail_In_Edit", &M::Detail_In_EditExecute, true},
        {all & ~KzRightBits::Edit, "Main_Edit", &M::Main_EditExecute, true},
        {all & ~KzRightBits::Delete, "Detail_In_Delete", &M::Detail_In_DeleteExecute, true},
        {all & ~KzRightBits::Delete, "Main_Delete", &M::Main_DeleteExecute, true},
        {all & ~KzRightBits::Edit, "Detail_In_Add", &M::Detail_In_AddExecute, false},
        {all & ~KzRightBits::New, "Detail_In_Delete", &M::Detail_In_DeleteExecute, false},
    };
    messages.answer = KzClientMessages::Yes;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with bits " + std::to_string(c.bits));
        // Rights come with the login, so each case signs in anew and opens its own window.
        logInLimited(c.bits);
        open();
        searchAccounts(0);
        ASSERT_TRUE(dmOf().MainDataSet.Locate(QStringLiteral("Sale_Prior_Gathering_Company_ID"), QStringLiteral("C1")));
        // Loads the receipts at once instead of waiting for them, because the edit and delete
        // actions need a current line.
        dmOf().LoadDetailIn();
        // Taken anew for each case, as the allowed ones change the lines: the add case leaves a
        // receipt of 5 beside the one of 10 for the delete case after it.
        const QStringList before = lines(KzLineSide::In);
        window->ApplyRight();
        QAction *command = window->Command(QString::fromLatin1(c.command));
        EXPECT_EQ(command->isEnabled(), !c.refused);
        messages.errors.clear();
        if (c.refused) {
            // Reached anyway (a shortcut, a script), the action refuses.
            EXPECT_EQ(errorOf([&] { (dmOf().*c.action)(); }), QStringLiteral("你没有使用该功能的权限！"));
            EXPECT_EQ(lines(KzLineSide::In), before);
        } else {
            // This also serves the delete case: the amount is typed if the line editor shows, and
            // the Yes set above confirms the deletion.
            enterLine(QString::fromLatin1(c.command), QStringLiteral("5"));
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u' ').toStdString();
            EXPECT_NE(lines(KzLineSide::In), before);
        }
        expectBalancesFollowLines();
    }
}

TEST_P(PriorGatheringManagerFormTest, ReceiptsAndPaymentsOfAnAccountFollowItsPages)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    module().MoneyIn(pgtChannel, money("10"), QString(), QStringLiteral("CH1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    open();
    searchAccounts(1);
    ASSERT_EQ(dmOf().MainDataSet.RecordCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return dmOf().Detail_In_DataSet.RecordCount() == 1; }));
    window->KzPageControl1->setCurrentWidget(window->Tab_Out);
    // A line entered on the account tab has no current order to take a number from, so the number
    // is typed.
    EXPECT_TRUE(enterLine(QStringLiteral("Detail_Out_Add"), QStringLiteral("4"), QStringLiteral("X-1")).isEmpty());
    EXPECT_EQ(lines(KzLineSide::Out), QStringList{"X-1|4|CH1"});
    // The account row in the list must follow the new payment without a search: 10 - 4 = 6.
    EXPECT_EQ(dmOf().MainDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).AsCurrency(), money("6"));
    ASSERT_TRUE(waitUntil([&] { return dmOf().Detail_Out_DataSet.RecordCount() == 1; }));
    // A receipt edited on the receipts' page.
    window->KzPageControl1->setCurrentWidget(window->Tab_In);
    ASSERT_TRUE(waitUntil([&] { return dmOf().Detail_In_DataSet.RecordCount() == 1; }));
    EXPECT_TRUE(enterLine(QStringLiteral("Detail_In_Edit"), QStringLiteral("12")).isEmpty());
    // The receipt went from 10 to 12 and the payment of 4 stayed, so 12 - 4 = 8.
    EXPECT_EQ(accounts(), QStringList{"CH1|RMB|8|渠道CH1"});
    expectBalancesFollowLines();
}

TEST_P(PriorGatheringManagerFormTest, AShortMessageGoesToTheOrdersPartyOfItsKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-1"), QStringLiteral("S-1"), QStringLiteral("C1"), "10");
    // A channel's order is in the same table as a customer's, with the channel's ID in Cust_ID.
    // Kinds 0 and 4 must therefore tell the two apart, which the record count of 1 checks for
    // each.
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-2"), QStringLiteral("S-2"), QStringLiteral("CH1"), "10");
    addOrder(QStringLiteral("Stock"), QStringLiteral("ST-1"), QStringLiteral("P-1"), QStringLiteral("P1"), "10");
    open();
    using Kind = KzMessagingServicesStandIn::Kind;
    struct Case
    {
        int orderKind;
        Kind kind;
        const char *party;
    };
    const QList<Case> cases = {
        {0, Kind::NoteByCustomer, "C1"}, {4, Kind::NoteByChannel, "CH1"}, {1, Kind::NoteByProvide, "P1"}};
    for (const Case &c : cases) {
        KzMessagingFace::standIn().calls.clear();
        searchOrders(c.orderKind, 0);
        ASSERT_EQ(dmOf().OrderDataSet.RecordCount(), 1);
        window->SendNoteExecute();
        ASSERT_EQ(KzMessagingFace::standIn().calls.size(), 1) << c.party;
        EXPECT_EQ(KzMessagingFace::standIn().calls.first().kind, c.kind) << c.party;
        EXPECT_EQ(KzMessagingFace::standIn().calls.first().recipients, QStringList{QString::fromLatin1(c.party)});
    }
}

TEST_P(PriorGatheringManagerFormTest, PicturesOfBothTabsAndBothEditors)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-1"), QStringLiteral("S-1"), QStringLiteral("C1"), "100");
    module().MoneyIn(pgtCustomer, money("30"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    if (GetParam() != TestRoad::LocalSqlite)
        return; // one set of pictures
    // The system user comes first, since logInLimited() replaces the login for the rest of the
    // test.
    for (const QString &who : {QStringLiteral("system"), QStringLiteral("limited")}) {
        if (who == QStringLiteral("limited"))
            logInLimited(KzRightBits::ReadOnly | KzRightBits::New);
        open();
        window->resize(1180, 640);
        window->show();
        searchOrders(0, 0);
        // The result of the wait isn't checked: it gives the lines time to appear in the picture,
        // and a picture is taken either way.
        waitUntil([&] { return dmOf().PayDataSet.RecordCount() == 1; });
        keepPicture(window.get(), QStringLiteral("PriorGatheringManagerForm-orders-") + who);
        searchAccounts(0);
        waitUntil([&] { return dmOf().Detail_In_DataSet.RecordCount() == 1; });
        // Applied before the pictures, so that they show the commands enabled or disabled as this
        // login has them.
        window->ApplyRight();
        keepPicture(window.get(), QStringLiteral("PriorGatheringManagerForm-accounts-") + who);
        keepPicture(window->dxBarPopupMenu1, QStringLiteral("PriorGatheringManagerForm-accountmenu-") + who);
        {
            auto watch = whenModalShows<TSetPriorGathering_InForm>([&](TSetPriorGathering_InForm *editor) {
                keepPicture(editor, QStringLiteral("SetPriorGathering_InForm-") + who);
                editor->bn_Cancel->click();
            });
            // The trigger stays inside the watch's scope, and the block ends the watch before the
            // next editor is awaited.
            window->Command(QStringLiteral("Detail_In_Add"))->trigger();
        }
        // The limited group has the New right but not Edit, so Main_Edit wouldn't open the account
        // editor for it.
        if (who == QStringLiteral("system")) {
            auto watch = whenModalShows<TSetPriorGatheringForm>([&](TSetPriorGatheringForm *editor) {
                keepPicture(editor, QStringLiteral("SetPriorGatheringForm-") + who);
                editor->bn_Cancel->click();
            });
            window->Command(QStringLiteral("Main_Edit"))->trigger();
        }
        // Both editors were cancelled, so neither the changed account nor the added receipt may be
        // left pending in its dataset.
        EXPECT_EQ(dmOf().MainDataSet.ChangeCount(), 0);
        EXPECT_EQ(dmOf().Detail_In_DataSet.ChangeCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PriorGatheringManagerFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

// ---------------------------------------------------------------- the account editor

class SetPriorGatheringTest : public PriorGatheringManagerFormTest
{
protected:
    // Main_Add or Main_Edit with the name typed and, when given, the
    // currency chosen; the errors the editor showed (it stays open on one).
    QStringList saveAccount(const char *commandName, const QString &name, const QString &currency = QString())
    {
        // Returns an empty list when the account was saved. The watch comes before the trigger for
        // the same reason as in enterLine().
        QStringList seen;
        auto watch = whenModalShows<TSetPriorGatheringForm>([&](TSetPriorGatheringForm *editor) {
            if (!currency.isEmpty())
                editor->Edit_CurrencyFormat->setCurrentText(currency);
            // What typing into the name box writes (typing itself would open
            // the quick lookup), then leaving the box.
            editor->DataSource1->DataSet()
                ->FieldByName(QStringLiteral("Sale_Prior_Gathering_Company_Name"))
                .setAsString(name);
            Q_EMIT editor->ed_Name->editingFinished();
            // Cleared after the name box is left, so that the result holds just what OK reports.
            messages.errors.clear();
            editor->bn_OK->click();
            if (editor->isVisible()) {
                seen = messages.errors;
                editor->bn_Cancel->click();
            }
        });
        window->Command(QString::fromLatin1(commandName))->trigger();
        return seen;
    }
};

TEST_P(SetPriorGatheringTest, ANewAccountNeedsACompanyOfTheKindAndAFreeNameInItsCurrency)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TSystemOptions *options = client->SystemOptions();
    // Set before open(), because without several currencies the window has no currency columns.
    options->UseMoneyType = true;
    options->MoneyTypeList = QStringLiteral("RMB\nUSD");
    open();
    searchAccounts(0);
    struct Case
    {
        const char *name;
        const char *currency;
        const char *error; // "" saved
    };
    // The cases run in order and build on each other. The third saves C1 in RMB, so the same entry
    // is refused in the fourth, while the fifth passes: a company may have one account for each
    // currency.
    const QList<Case> cases = {
        {"", "RMB", "公司名不能为空，请检查！"},
        {"渠道CH1", "RMB", "公司名不能为空，请检查！"}, // a channel, not a customer
        {"客户C1", "RMB", ""},
        {"客户C1", "RMB", "该公司名已存在！"},
        {"客户C1", "USD", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.currency);
        EXPECT_EQ(saveAccount("Main_Add", QString::fromUtf8(c.name), QString::fromLatin1(c.currency)),
                  *c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList());
        // Holds after a refusal as well as after a save: the cancelled row is taken back, and a
        // saved one is no longer pending.
        EXPECT_EQ(dmOf().MainDataSet.ChangeCount(), 0);
    }
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|0|客户C1", "C1|USD|0|客户C1"}));
    // The account list shows both, with the company's owner.
    ASSERT_EQ(dmOf().MainDataSet.RecordCount(), 2);
    EXPECT_EQ(kzFieldText(dmOf().MainDataSet, QStringLiteral("Sale_Prior_Gathering_Company_ID")), QStringLiteral("C1"));
    EXPECT_EQ(kzFieldText(dmOf().MainDataSet, QStringLiteral("User_Name")), QStringLiteral("张三"));

    // The supplier kind takes suppliers' names.
    searchAccounts(2);
    EXPECT_EQ(saveAccount("Main_Add", QStringLiteral("客户C2")),
              QStringList{QStringLiteral("公司名不能为空，请检查！")});
    // No currency is chosen this time, and the new account is stored in RMB.
    EXPECT_TRUE(saveAccount("Main_Add", QStringLiteral("供应商P1")).isEmpty());
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|0|客户C1", "C1|USD|0|客户C1", "P1|RMB|0|供应商P1"}));
}

TEST_P(SetPriorGatheringTest, AnEditedAccountKeepsItsBalanceFromItsLines)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    module().MoneyIn(pgtCustomer, money("25"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    addAccount(QStringLiteral("A-C2"), QStringLiteral("C2"), QStringLiteral("RMB"), QStringLiteral("客户C2"));
    open();
    searchAccounts(0, QStringLiteral("客户C1"));
    ASSERT_EQ(dmOf().MainDataSet.RecordCount(), 1);
    // Renamed onto another account's company: refused, nothing changed.
    EXPECT_EQ(saveAccount("Main_Edit", QStringLiteral("客户C2")), QStringList{QStringLiteral("该公司名已存在！")});
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|25|客户C1", "C2|RMB|0|客户C2"}));
    EXPECT_EQ(dmOf().MainDataSet.ChangeCount(), 0);
    // A memo changed: the balance is still its lines'.
    auto watch = whenModalShows<TSetPriorGatheringForm>([&](TSetPriorGatheringForm *editor) {
        typeText(editor->ed_Memo, QStringLiteral("老客户"));
        editor->bn_OK->click();
    });
    window->Command(QStringLiteral("Main_Edit"))->trigger();
    watch.reset();
    // The balance must not be lost when the row is saved from the editor: one receipt of 25 and no
    // payment still make 25.
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|25|客户C1", "C2|RMB|0|客户C2"}));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Sale_Prior_Gathering where Sale_Prior_Gathering_Memo=%1")
                             .arg(db().p(1)),
                         {QStringLiteral("老客户")}),
              1);
}

TEST_P(SetPriorGatheringTest, TheLineEditorNeedsAnAmountAndADate)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    module().MoneyIn(pgtCustomer, money("25"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    open();
    searchAccounts(0);
    ASSERT_EQ(dmOf().MainDataSet.RecordCount(), 1);
    // The editor opens with today's date filled in, so the empty amount is what it refuses here;
    // the second part clears the date instead.
    EXPECT_EQ(enterLine(QStringLiteral("Detail_In_Add"), QString()),
              QStringList{QStringLiteral("金额或者日期不能为空！")});
    QStringList seen;
    auto watch = whenModalShows<TSetPriorGathering_InForm>([&](TSetPriorGathering_InForm *editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("入账"));
        EXPECT_EQ(editor->ed_Date->date(), today());
        typeText(editor->ed_Money, QStringLiteral("5"));
        editor->ed_Date->clearDate();
        editor->bn_OK->click();
        seen = messages.errors;
        editor->bn_Cancel->click();
    });
    // The first refusal left the same text behind, so without clearing it the second check would
    // see it twice.
    messages.errors.clear();
    window->Command(QStringLiteral("Detail_In_Add"))->trigger();
    watch.reset();
    EXPECT_EQ(seen, QStringList{QStringLiteral("金额或者日期不能为空！")});
    // Nothing saved, nothing left pending.
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-1|25|C1"});
    EXPECT_EQ(dmOf().Detail_In_DataSet.ChangeCount(), 0);
    // Cancel has to end the insertion as well as drop the values; a dataset still inserting would
    // carry the half-entered line into the next action.
    EXPECT_EQ(dmOf().Detail_In_DataSet.State(), KzDataSetState::Browse);
}

// The tests of the base class belong to its own suite and aren't repeated here; this suite needs
// its own list of databases to run at all.
INSTANTIATE_TEST_SUITE_P(Roads, SetPriorGatheringTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
