// The sales-return editor over the customer window's return list, on a local
// SQLite file and on the throwaway PostgreSQL: numbering, the save with the
// number claimed in its unit, the checks of OK in their order, a return
// reviewed meanwhile, a reviewed return read-only, the money question, a
// failed save, closing without saving, channels, and the warehouse locked
// while lines exist.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "DocumentFormTest.h"
#include "SetSaleback_OrderFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/util/KzUtils.h"

namespace {

using Line = PickedLinesProducts::Line;

// Adds nothing to the fixture. It gives the suite a name of its own, which the TEST_P cases and
// the instantiation at the end of the file both refer to.
class SetSaleback_OrderFormTest : public SetSaleback_OrderFixture
{
};

// NewSerialNO is static and is called without a dialog, so this test covers the numbering rule
// alone. The numbering around an open editor is covered by the tests that save.
TEST_P(SetSaleback_OrderFormTest, TheNextNumberFollowsTheHighestOfThePrefixAndLength)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // A sale order numbered like a return stands beside each case: the
    // sale orders' numbers do not count.
    storeOrder(QStringLiteral("SO1"), QStringLiteral("TH0900"), QStringLiteral("CS"));
    // The helper works through three callbacks: empty the return table, store a return under a
    // given id and number, and ask for the next number. The emptying touches Saleback_Order only,
    // so the sale order TH0900 stays in place throughout. If numbering looked at sale orders too,
    // the low-numbered cases would jump past 0900.
    kzExpectNextNumbers(
        QStringLiteral("TH"), [this] { db().exec(QStringLiteral("delete from Saleback_Order")); },
        [this](const QString &id, const QString &number) { storeReturn(id, number, QStringLiteral("CS")); },
        [] { return TSetSaleback_OrderForm::NewSerialNO(); });
}

// The number passes through three stages here. TH0041 is stored, so the dialog shows TH0042;
// another return then takes TH0042 while the dialog is open; OK must therefore store TH0043. The
// shown number is a preview, and only the save decides.
TEST_P(SetSaleback_OrderFormTest, ANewReturnIsSavedWithItsLinesUnderTheNumberTakenAtSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Stored for C1 while the new return is for CS, so the sequence is seen to run across
    // customers and not per customer.
    storeReturn(QStringLiteral("OLD"), QStringLiteral("TH0041"), QStringLiteral("C1"));
    // The appended row carries no number, maker or warehouse, so whatever the dialog shows for
    // these was filled in by the editor.
    const QString id = appendReturn();
    QString shown;
    QString party;
    // Through the sales face, as the customer window opens it.
    auto watch = whenModalShows<TSetSaleback_OrderForm>([&](TSetSaleback_OrderForm *dialog) {
        // Copied into locals of the test so that they can be compared once the editor call has
        // returned.
        shown = dialog->Edit_Saleback_SerialNO->text();
        party = dialog->Edit_CustName->text();
        // Follows from AutoCreateSaleback_SerialNO, which SetUp switches on. The test below
        // switches it off and expects an editable field.
        EXPECT_TRUE(dialog->Edit_Saleback_SerialNO->isReadOnly());
        EXPECT_EQ(dialog->Edit_Saleback_Maker->text(), QStringLiteral("admin"));
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        // Quantity times price gives the expected total: 2 × 15.5 + 1 × 30 = 61.00. The fourth
        // value of each line does not enter into it.
        addReturnLines(products, dialog,
                       {{QStringLiteral("P1"), money("2"), money("15.5"), money("10")},
                        {QStringLiteral("P2"), money("1"), money("30"), money("20")}});
        // One trigger must ask the picker exactly once. The assertion also guards the indexing
        // into picks[0] in the next lines.
        ASSERT_EQ(products.picks.size(), 1);
        // The picker is told that it serves a return, for which party, and from which warehouse to
        // start. The party and warehouse come from the dialog's current state.
        EXPECT_EQ(products.picks[0].Kind, SPTSaleback);
        EXPECT_EQ(products.picks[0].Cust_ID, QStringLiteral("CS"));
        EXPECT_EQ(products.picks[0].DefaultStorageID, QStringLiteral("W1"));
        EXPECT_TRUE(dialog->Edit_Money->text().endsWith(QStringLiteral("61.00")))
            << dialog->Edit_Money->text().toStdString();
        // Another user saves the shown number meanwhile.
        storeReturn(QStringLiteral("OTHER"), QStringLiteral("TH0042"), QStringLiteral("C1"));
        // TH0042 is taken by now, so a save that trusted the displayed text would give two returns
        // the same number.
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible());
        // The editor call below blocks until the dialog closes, so a refused OK has to be followed
        // by a cancel or the test would hang.
        if (dialog->isVisible())
            dialog->KzButton2->click();
    });
    // Blocks while the watcher above works in the dialog, so the checks after it see the finished
    // save.
    KzSalesFace::get().ShowSaleback_OrderEditor(returns, SOETNew, SOTCustomer);
    EXPECT_EQ(shown, QStringLiteral("TH0042"));
    // The list carries no party name: the stored customer's is shown, and
    // the return stays the customer's.
    EXPECT_EQ(party, QStringLiteral("客户CS"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    // One higher than the number shown, because the claim is made against the numbers stored at
    // the moment of saving.
    EXPECT_EQ(storedReturn(id, QStringLiteral("Saleback_Order_SerialNO")).toString(), QStringLiteral("TH0043"));
    EXPECT_EQ(storedReturn(id, QStringLiteral("Cust_ID")).toString(), QStringLiteral("CS"));
    EXPECT_EQ(storedReturn(id, QStringLiteral("Product_Storage_ID")).toString(), QStringLiteral("W1"));
    // appendReturn sets User_Name but not Saleback_Maker, so this value was written by the editor.
    EXPECT_EQ(storedReturn(id, QStringLiteral("Saleback_Maker")).toString(), QStringLiteral("admin"));
    // The header total was never set by the test. It has to equal the sum of the two lines, the
    // same 61 the dialog displayed.
    EXPECT_EQ(moneyAt(queryDb(db(),
                              QStringLiteral("select Saleback_Order_Money from Saleback_Order where "
                                             "Saleback_Order_ID=%1")
                                  .arg(db().p(1)),
                              {id}),
                      0, 0),
              money("61"));
    EXPECT_EQ(storedLines(id), 2);
    // The list stands on the saved return, with nothing pending.
    EXPECT_EQ(kzFieldText(returns, QStringLiteral("Saleback_Order_ID")), id);
    // The row was appended to the list before the editor opened and counted as a pending change.
    // The save has to settle it there as well as in the database.
    EXPECT_EQ(returns.ChangeCount(), 0);
    EXPECT_EQ(kzFieldText(returns, QStringLiteral("Saleback_Order_SerialNO")), QStringLiteral("TH0043"));
}

TEST_P(SetSaleback_OrderFormTest, ATypedNumberIsKeptWithoutAutomaticNumberingAndAMissingOneIsClaimed)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Without automatic numbering the field opens empty and editable, and the user may type any
    // number or leave it blank.
    client->SystemOptions()->AutoCreateSaleback_SerialNO = false;
    storeReturn(QStringLiteral("OLD"), QStringLiteral("TH0041"), QStringLiteral("C1"));
    // What is entered and what must be found in the database. Both are UTF-8 literals, hence
    // fromUtf8 where they are used.
    struct Case
    {
        const char *typed;
        const char *stored;
    };
    // The cases share one database. The handwritten number kept by the first does not have the
    // form TH plus 4 digits, so it does not disturb the sequence, and the blank second case still
    // continues from TH0041 to TH0042.
    for (const Case &c : {Case{"TH-手写-1", "TH-手写-1"}, Case{"", "TH0042"}}) {
        // appendReturn loads the list only when it is not active, so closing it makes each case
        // start from a freshly read list.
        returns.Close();
        const QString id = appendReturn();
        openReturn(SOETNew, [&](TSetSaleback_OrderForm *dialog) {
            EXPECT_FALSE(dialog->Edit_Saleback_SerialNO->isReadOnly());
            EXPECT_EQ(dialog->Edit_Saleback_SerialNO->text(), QString());
            addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            // The number goes straight into the row's field, which is where the save takes it
            // from, without simulating key strokes in the edit.
            dialog->Saleback_OrderDataSource->DataSet()
                ->FieldByName(QStringLiteral("Saleback_Order_SerialNO"))
                .setAsString(QString::fromUtf8(c.typed));
            dialog->KzButton1->click();
        });
        EXPECT_EQ(storedReturn(id, QStringLiteral("Saleback_Order_SerialNO")).toString(), QString::fromUtf8(c.stored));
    }
}

TEST_P(SetSaleback_OrderFormTest, OKChecksTheEntriesInOrderAndSavesNothingOnARefusal)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // `spoil` damages one entry of an otherwise complete return, and `message` is the single error
    // OK must then give. `label` names the case in a failure.
    struct Case
    {
        const char *label;
        std::function<void(TSetSaleback_OrderForm *)> spoil;
        QString message;
    };
    // The explicit return type matters: with plain deduction the lambda would return a copy of the
    // field, and Clear() would act on that copy. The cases below capture this helper by reference,
    // so it has to be declared before them and outlive them.
    const auto field = [](TSetSaleback_OrderForm *d, const char *name) -> KzField & {
        return d->Saleback_OrderDataSource->DataSet()->FieldByName(QString::fromLatin1(name));
    };
    // The first and last cases both concern the customer but differ in their message: one has a
    // typed name that matches nobody, the other a party that was valid when the dialog opened and
    // has vanished from the database by the time of OK.
    const QList<Case> cases = {
        {"a name no customer has",
         [](TSetSaleback_OrderForm *d) { d->Edit_CustName->setText(QStringLiteral("无此客户")); },
         kzUiText(QStringLiteral("SetSale_OrderForm_CustomerIsEmpty"))},
        {"no date", [&](TSetSaleback_OrderForm *d) { field(d, "Saleback_Order_Date").Clear(); },
         kzUiText(QStringLiteral("SetSaleback_OrderForm_SalebackDateIsEmpty"))},
        {"no lines",
         [](TSetSaleback_OrderForm *d) {
             // Removes the one line the loop adds before calling `spoil`. The expected message
             // speaks of the amount, since a return without lines has none.
             d->KzGrid1->focusDataRow(0);
             d->DeleteProduct->trigger();
         },
         kzUiText(QStringLiteral("SetSaleback_OrderForm_Saleback_Order_MoneyIsEmpty"))},
        {"no refunded amount", [&](TSetSaleback_OrderForm *d) { field(d, "Saleback_Order_PayMoney").Clear(); },
         kzUiText(QStringLiteral("SetSaleback_OrderForm_Saleback_Order_PayMoneyIsEmpty"))},
        {"the customer deleted meanwhile",
         [this](TSetSaleback_OrderForm *) { db().exec(QStringLiteral("delete from Customers where Cust_ID='CS'")); },
         kzUiText(QStringLiteral("DM_ClientForm_CustomerNotExisted"))},
    };
    for (const Case &c : cases) {
        messages.errors.clear();
        // The last case deletes this customer, so each round puts it back. Deleting first keeps
        // the insert from meeting a row that already exists.
        db().exec(QStringLiteral("delete from Customers where Cust_ID='CS'"));
        kzInsertCustomer(db(), QStringLiteral("CS"), me());
        returns.Close();
        const QString id = appendReturn();
        bool stayedOpen = false;
        openReturn(SOETNew, [&](TSetSaleback_OrderForm *dialog) {
            addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            // Runs after the line has been added, so that adding works normally and only the
            // spoiled entry can cause the refusal.
            c.spoil(dialog);
            dialog->KzButton1->click();
            // Must be read inside the callback: openReturn cancels a dialog that is still open, so
            // afterwards it would be closed in every case.
            stayedOpen = dialog->isVisible();
        });
        EXPECT_TRUE(stayedOpen) << c.label;
        // Comparing the whole list proves that OK stopped at one message and did not report
        // further ones.
        EXPECT_EQ(messages.errors, QStringList{c.message}) << c.label;
        EXPECT_EQ(storedCount(QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_ID"), id), 0) << c.label;
        EXPECT_EQ(storedLines(id), 0) << c.label;
        // Closing dropped the appended row.
        EXPECT_FALSE(returns.Locate(QStringLiteral("Saleback_Order_ID"), id)) << c.label;
        EXPECT_EQ(returns.ChangeCount(), 0) << c.label;
    }
}

TEST_P(SetSaleback_OrderFormTest, AFailedSaveWritesNothingTakesTheNumberBackAndOKCanBePressedAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendReturn();
    // The failure is placed on the lines, not on the header, so the test shows that a header
    // belonging to the same save does not survive when its lines cannot be written.
    failOn(QStringLiteral("Saleback_Order_Detail"), QStringLiteral("insert"));
    openReturn(SOETNew, [&](TSetSaleback_OrderForm *dialog) {
        addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        const QString shown = dialog->Edit_Saleback_SerialNO->text();
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(messages.errors.size(), 1);
        EXPECT_EQ(storedCount(QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_ID"), id), 0);
        // The number claimed during the failed attempt is withdrawn from the dialog, which shows
        // the earlier preview again.
        EXPECT_EQ(dialog->Edit_Saleback_SerialNO->text(), shown);
        // With the cause removed, the same dialog and the same entries must save on the second
        // press, without being reopened.
        dropFailure(QStringLiteral("Saleback_Order_Detail"), QStringLiteral("insert"));
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors.size(), 1);
    // The failed attempt used up no number: the second claim still gets the first one of the
    // sequence.
    EXPECT_EQ(storedReturn(id, QStringLiteral("Saleback_Order_SerialNO")).toString(), QStringLiteral("TH0001"));
    EXPECT_EQ(storedLines(id), 1);
    EXPECT_EQ(returns.ChangeCount(), 0);
}

TEST_P(SetSaleback_OrderFormTest, AReturnReviewedMeanwhileIsRefusedAtSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeReturn(QStringLiteral("R1"), QStringLiteral("TH0007"), QStringLiteral("CS"), false,
                {{QStringLiteral("P1"), money("1"), money("8"), money("5")}});
    loadReturns();
    // The editor works on the list's current row, so the cursor has to stand on R1 before it
    // opens.
    ASSERT_TRUE(returns.Locate(QStringLiteral("Saleback_Order_ID"), QStringLiteral("R1")));
    const bool saved = openReturn(SOETEdit, [&](TSetSaleback_OrderForm *dialog) {
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 1);
        dialog->Saleback_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Saleback_Order_Memo"))
            .setAsString(QStringLiteral("改了"));
        // Changes the database behind the dialog. The loaded list row still says not reviewed, so
        // only a check against the stored state at save time can notice it.
        db().exec(QStringLiteral("update Saleback_Order set Saleback_Order_Review=1 where Saleback_Order_ID='R1'"));
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
    EXPECT_TRUE(storedReturn(QStringLiteral("R1"), QStringLiteral("Saleback_Order_Memo")).isNull());
    // The memo typed in the dialog was undone in the list when openReturn cancelled it, so the
    // list again agrees with the database.
    EXPECT_EQ(kzFieldText(returns, QStringLiteral("Saleback_Order_Memo")), QString());
    EXPECT_EQ(returns.ChangeCount(), 0);
}

TEST_P(SetSaleback_OrderFormTest, AReviewedReturnOpensReadOnlyAndOKIsRefused)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeReturn(QStringLiteral("R1"), QStringLiteral("TH0007"), QStringLiteral("CS"), true,
                {{QStringLiteral("P1"), money("1"), money("8"), money("5")}});
    loadReturns();
    ASSERT_TRUE(returns.Locate(QStringLiteral("Saleback_Order_ID"), QStringLiteral("R1")));
    openReturn(SOETEdit, [&](TSetSaleback_OrderForm *dialog) {
        // The caller asked for SOETEdit. The editor itself turns to read-only because the row is
        // marked as reviewed.
        EXPECT_EQ(dialog->Saleback_OrderEditType, SOETReadOnly);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("查看退货信息"));
        for (QAction *command : {dialog->AddProduct, dialog->EditProduct, dialog->DeleteProduct})
            EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
        EXPECT_TRUE(dialog->Edit_CustName->isReadOnly());
        EXPECT_TRUE(dialog->Edit_PayMoney->isReadOnly());
        EXPECT_TRUE(dialog->Edit_Saleback_SerialNO->isReadOnly());
        EXPECT_FALSE(dialog->SpeedButton2->isEnabled());
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        // Showing it changed nothing of the row.
        EXPECT_EQ(returns.State(), KzDataSetState::Browse);
        // OK can still be pressed in read-only mode. It answers with the same message as a return
        // reviewed meanwhile and leaves the dialog open, and openReturn then cancels it.
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
}

TEST_P(SetSaleback_OrderFormTest, NoToTheMoneyQuestionSavesNothingAndKeepsTheDialogOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The same entries are saved under both answers, so the difference in outcome comes from the
    // answer alone. The recorded questions are cleared each round because they accumulate.
    for (const KzClientMessages::Answer answer : {KzClientMessages::No, KzClientMessages::Yes}) {
        messages.questions.clear();
        messages.answer = answer;
        returns.Close();
        const QString id = appendReturn();
        bool stayedOpen = false;
        openReturn(SOETNew, [&](TSetSaleback_OrderForm *dialog) {
            addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            // The line is worth 1 × 5 = 5 and the refunded amount is set to 6, which is what
            // brings up the question.
            dialog->Saleback_OrderDataSource->DataSet()
                ->FieldByName(QStringLiteral("Saleback_Order_PayMoney"))
                .setAsCurrency(money("6"));
            dialog->KzButton1->click();
            stayedOpen = dialog->isVisible();
        });
        EXPECT_EQ(messages.questions, QStringList{QStringLiteral("已退金额大于应退金额，是否继续？")});
        EXPECT_EQ(stayedOpen, answer == KzClientMessages::No);
        // No leaves nothing stored and the dialog open for a correction; Yes stores the return
        // although more was refunded than is due.
        EXPECT_EQ(storedCount(QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_ID"), id),
                  answer == KzClientMessages::Yes ? 1 : 0);
    }
}

TEST_P(SetSaleback_OrderFormTest, CancellingANewReturnLeavesNoRowBehind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendReturn();
    const bool saved = openReturn(SOETNew, [&](TSetSaleback_OrderForm *dialog) {
        addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        // Cancels explicitly. openReturn finds the dialog closed afterwards and does not press the
        // button a second time.
        dialog->KzButton2->click();
    });
    EXPECT_FALSE(saved);
    // The row was in the list before the editor opened, so cancelling has to remove it and not
    // merely leave the values unsaved.
    EXPECT_FALSE(returns.Locate(QStringLiteral("Saleback_Order_ID"), id));
    EXPECT_EQ(returns.ChangeCount(), 0);
    EXPECT_EQ(storedCount(QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_ID"), id), 0);
    EXPECT_EQ(storedLines(id), 0);
}

TEST_P(SetSaleback_OrderFormTest, TheWarehouseIsLockedWhileLinesExistAndLinesNeedOneFirst)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendReturn();
    openReturn(SOETNew, [&](TSetSaleback_OrderForm *dialog) {
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        // The lines belong to the chosen warehouse, so it may be changed only while there are
        // none. Deleting the last line below unlocks it again.
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        dialog->KzGrid1->focusDataRow(0);
        dialog->DeleteProduct->trigger();
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        // Without a warehouse the picker is not opened.
        dialog->Edit_StorageName->setCurrentIndex(-1);
        // The first addition left its request recorded. Without this clearing, the check that no
        // picker was opened would fail.
        products.picks.clear();
        addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        EXPECT_TRUE(products.picks.isEmpty());
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 0);
    });
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择仓库名！")});
}

TEST_P(SetSaleback_OrderFormTest, AChannelReturnFindsItsChannelByNameAndTheLineDialogIsTheReturns)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // A channel module's list carries the party's name.
    returns.CreateDataSet({{QStringLiteral("Saleback_Order_ID"), KzFieldType::String, 36},
                           {QStringLiteral("Saleback_Order_SerialNO"), KzFieldType::String, 50},
                           {QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                           {QStringLiteral("Cust_Name"), KzFieldType::String, 100},
                           {QStringLiteral("Saleback_Order_Date"), KzFieldType::DateTime},
                           {QStringLiteral("Saleback_Order_Money"), KzFieldType::Currency},
                           {QStringLiteral("Saleback_Order_PayMoney"), KzFieldType::Currency},
                           {QStringLiteral("Saleback_Order_Review"), KzFieldType::Boolean},
                           {QStringLiteral("Saleback_Maker"), KzFieldType::String, 50},
                           {QStringLiteral("User_Name"), KzFieldType::String, 50},
                           {QStringLiteral("CurrencyFormat"), KzFieldType::String, 50},
                           {QStringLiteral("Product_Storage_ID"), KzFieldType::String, 36}});
    // No Cust_ID is set on this row, unlike in appendReturn, so the key found in the database
    // later can only come from the lookup by name.
    returns.Append();
    returns.FieldByName(QStringLiteral("Saleback_Order_ID")).setAsString(QStringLiteral("TH-CH"));
    // Only the name: the editor finds the channel's key by it.
    returns.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("渠道HS"));
    returns.FieldByName(QStringLiteral("Saleback_Order_Review")).setAsBoolean(false);
    returns.FieldByName(QStringLiteral("Saleback_Order_PayMoney")).setAsCurrency(KzMoney());
    // The prepared answer of the line dialog: quantity 3 at price 7, total 21. It replaces the
    // picked line, which was worth 1 × 5 = 5.
    products.nextEdit.Succeed = true;
    products.nextEdit.Product = {{QStringLiteral("Product_ID"), QStringLiteral("P1")},
                                 {QStringLiteral("Product_Name"), QStringLiteral("商品P1")},
                                 {QStringLiteral("Product_Price"), QStringLiteral("7")}};
    products.nextEdit.Product_Agio = money("100");
    products.nextEdit.QuantityText = QStringLiteral("3");
    products.nextEdit.Total = money("21");
    const bool saved = openReturn(
        SOETNew,
        [&](TSetSaleback_OrderForm *dialog) {
            // The party label has no member used here, so it is found by its object name. Opening
            // with SOTChannel switches its caption to the channel's.
            EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("Label_Cust_Name"))->text(),
                      kzUiText(QStringLiteral("SetSale_OrderForm_Channel_Name")));
            addReturnLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            dialog->KzGrid1->focusDataRow(0);
            dialog->EditProduct->trigger();
            ASSERT_EQ(products.edits.size(), 1);
            EXPECT_EQ(products.edits[0].Kind, SPTSaleback);
            // The channel's key is already resolved while the dialog is open, before OK, so the
            // line dialog can be asked for the right party.
            EXPECT_EQ(products.edits[0].Cust_ID, QStringLiteral("HS"));
            dialog->KzButton1->click();
        },
        SOTChannel);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedReturn(QStringLiteral("TH-CH"), QStringLiteral("Cust_ID")).toString(), QStringLiteral("HS"));
    // Reads the table without a condition, which works because this is the only return stored in
    // the test. 21 instead of 5 shows that the header total followed the edited line.
    EXPECT_EQ(moneyAt(queryDb(db(), QStringLiteral("select Saleback_Order_Money from Saleback_Order")), 0, 0),
              money("21"));
}

TEST_P(SetSaleback_OrderFormTest, ScreenshotOfTheEditor)
{
    // One picture is enough: the roads draw the same dialog.
    if (IsSkipped() || HasFatalFailure() || GetParam() != TestRoad::LocalSqlite)
        return;
    storeReturn(QStringLiteral("R1"), QStringLiteral("TH0007"), QStringLiteral("CS"), false,
                {{QStringLiteral("P1"), money("2"), money("8"), money("5")},
                 {QStringLiteral("P2"), money("1"), money("30"), money("20")}});
    loadReturns();
    ASSERT_TRUE(returns.Locate(QStringLiteral("Saleback_Order_ID"), QStringLiteral("R1")));
    // Nothing is changed in the dialog. After the picture is taken openReturn cancels it, and its
    // result is of no interest here.
    openReturn(SOETEdit, [&](TSetSaleback_OrderForm *dialog) {
        kzGrabWidget(dialog, QStringLiteral("SetSaleback_OrderForm-system"));
    });
}

// Runs each test above once for every road in SALE_EDIT_ROADS, with GetParam() telling which one.
// Without an instantiation the TEST_P cases would not run at all.
INSTANTIATE_TEST_SUITE_P(Roads, SetSaleback_OrderFormTest, SALE_EDIT_ROADS);

} // namespace
