// The quotation editor offscreen on both databases: the party kind taken from
// the row, lines through the picker and the line dialog, the money recount,
// the warehouse lock, renewal, prepared lines, a reviewed quotation
// read-only, closing without OK, the money type, the calendar and the face.
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "SetQuoteFormFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzReportServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"

namespace {

// Drives TSetQuoteForm as a user would and compares what it shows with what reaches the database.
// A test puts a quotation row into the caller's list with appendNew or loadList, then hands
// openEditor a callback that works the open dialog through its buttons, boxes and actions. Checks
// inside the callback see the unsaved row and lines; checks after openEditor read the tables
// through stored and count, or the list itself. The list, the recorded picker requests in products
// and the texts in messages are shared by callback and test body, so a test that opens several
// editors or expects an exact message clears them in between.
class SetQuoteFormTest : public SetQuoteFormFixture
{
};

// Reads through QuoteDataSource, so the field belongs to the row the dialog is bound to, unsaved
// changes included. It is returned by reference: a setter called on the result changes the
// quotation the dialog is showing.
KzField &headField(TSetQuoteForm *d, const char *name)
{
    return d->QuoteDataSource->DataSet()->FieldByName(QString::fromLatin1(name));
}

// The party kind is the row's Quote_Type whatever the caller said: the
// label, the picker's product kind and the party checked follow it.
TEST_P(SetQuoteFormTest, ThePartyKindFollowsTheRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Type and party shape the row; label and pickKind are expectations. A channel quotation
    // shares the customer's product kind, so a supplier's is the one that asks the picker for
    // SPTProvideQuote.
    const struct
    {
        const char *what;
        int type;
        QString party;
        QString label;
        TSelect_ProductType pickKind;
    } cases[] = {
        {"customer", 0, QStringLiteral("C1"), kzUiText(QStringLiteral("QuoteManagerForm_Quote_Customer")),
         SPTCustomerQuote},
        {"supplier", 1, QStringLiteral("PA"), kzUiText(QStringLiteral("QuoteManagerForm_Quote_Provide")),
         SPTProvideQuote},
        {"channel", 2, QStringLiteral("HA"), kzUiText(QStringLiteral("QuoteManagerForm_Quote_Channel")),
         SPTCustomerQuote},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // One pick is expected per case. Without clearing, the supplier case would find two
        // recorded picks, and picks[0] would still be the customer's.
        products.picks.clear();
        const QString id = appendNew(c.type, c.party);
        // The last argument changes the request before the editor opens. It claims qetCustomer in
        // all three cases, so the supplier and channel cases pass only if the row's own type wins
        // over the caller's.
        openEditor(
            QTNew,
            [&](TSetQuoteForm *dialog) {
                // The cast relies on TQuoteEditType having the same numbers as the stored
                // Quote_Type: 0 customer, 1 supplier, 2 channel. Renumbering the enum would break
                // this check.
                EXPECT_EQ(dialog->QuoteEditType, TQuoteEditType(c.type));
                EXPECT_EQ(dialog->labelOf(QStringLiteral("Quote_Customer"))->text(), c.label);
                addLines(dialog, {{QStringLiteral("P1"), money("2"), money("5")}});
                // Guards the index below. A failed ASSERT returns from the callback alone, not
                // from the test, so the checks after openEditor still run.
                ASSERT_EQ(products.picks.size(), 1);
                EXPECT_EQ(products.picks[0].Kind, c.pickKind);
                EXPECT_EQ(products.picks[0].Cust_ID, c.party);
                // The picker is told the warehouse W1 although the callback chose none: the
                // default is already in place before the first line is added.
                EXPECT_EQ(products.picks[0].DefaultStorageID, QStringLiteral("W1"));
                fillHead(dialog);
                keepPicture(dialog, QStringLiteral("quote-editor-new-%1").arg(QString::fromLatin1(c.what)));
                dialog->Button_OK->click();
                // A refused save leaves the dialog visible, so the collected error texts are
                // printed to show which check stopped it.
                EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
            },
            [](KzQuoteEditorRequest &r) { r.QuoteEditType = qetCustomer; });
        EXPECT_EQ(stored(QStringLiteral("select Quote_CustID from Quote where Quote_ID='%1'").arg(id)).toString(),
                  c.party);
        // The caller's list must still stand on the saved quotation after the editor closes, not
        // just contain it somewhere.
        EXPECT_EQ(kzFieldText(list, QStringLiteral("Quote_ID")), id);
    }
}

// The money is the sum of the line totals to the fourth decimal; the
// warehouse is locked while lines exist; all lines deleted shows 0 and the
// save is refused.
TEST_P(SetQuoteFormTest, TheMoneyFollowsTheLinesAndTheWarehouseIsLockedWhileTheyExist)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        KzDataSet &quote = *dialog->QuoteDataSource->DataSet();
        // The number and the maker are in the row before anything has been saved, so the user sees
        // them while filling in the quotation.
        EXPECT_EQ(quote.FieldByName(QStringLiteral("Quote_SerialNO")).AsString(), QStringLiteral("BJ0001"));
        EXPECT_EQ(quote.FieldByName(QStringLiteral("Quote_Maker")).AsString(), client->User_Name());
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        // The line totals are 3 × 0.3333 = 0.9999 and 1 × 0.00005, which becomes 0.0001. If the
        // half were cut off or rounded to even, the second line would count 0 and the quotation
        // would show 0.9999 instead of 1.
        addLines(dialog,
                 {{QStringLiteral("P1"), money("3"), money("0.3333")},
                  {QStringLiteral("P2"), money("1"), money("0.00005")}});
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        // 0.9999 + 0.0001 (0.00005 half away from zero)
        EXPECT_EQ(quote.FieldByName(QStringLiteral("Quote_Money")).AsCurrency(), money("1"));
        // The delete command works on the focused line, so row 0 is focused before each deletion.
        // The first deletion leaves one line and the warehouse must stay locked; the second leaves
        // none and must free it.
        dialog->KzGrid1->focusDataRow(0);
        dialog->DeleteProduct->trigger();
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        dialog->KzGrid1->focusDataRow(0);
        dialog->DeleteProduct->trigger();
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 0);
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        EXPECT_EQ(quote.FieldByName(QStringLiteral("Quote_Money")).AsCurrency(), KzMoney());
        // Checked apart from the value: with no lines left the head has to hold a stored 0, not an
        // empty field.
        EXPECT_FALSE(quote.FieldByName(QStringLiteral("Quote_Money")).IsNull());
        // The head texts are filled in before OK, so that the missing money is what stops the save
        // and not an empty title or another head field.
        fillHead(dialog);
        messages.errors.clear();
        dialog->Button_OK->click();
        // The refusal must leave the dialog open and usable, because the steps below go on in the
        // same dialog and finally save from it.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(messages.errors.join(u'|'), kzUiText(QStringLiteral("SetQuoteForm_QuoteMoneyIsEmpty")));
        // Another warehouse, then a line: the quotation keeps that warehouse.
        dialog->Edit_StorageName->setCurrentIndex(dialog->Edit_StorageName->findText(QStringLiteral("仓库二")));
        // The price is held at four decimals, half away from zero: 10.1235.
        addLines(dialog, {{QStringLiteral("P1"), money("2"), money("10.12345")}});
        // The order of rounding shows here. The price is rounded first, 10.12345 to 10.1235, and 2
        // × 10.1235 is 20.2470. Multiplying the price as typed would give 20.2469.
        EXPECT_EQ(quote.FieldByName(QStringLiteral("Quote_Money")).AsCurrency(), money("20.247"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
    });
    EXPECT_EQ(stored(QStringLiteral("select Product_Storage_ID from Quote where Quote_ID='%1'").arg(id)).toString(),
              QStringLiteral("W2"));
    // Read back as money and compared by value, so the check does not depend on how either
    // database writes a decimal as text.
    EXPECT_EQ(moneyAt(queryDb(db(), QStringLiteral("select Quote_Money from Quote where Quote_ID='%1'").arg(id)), 0, 0),
              money("20.247"));
    // The two lines deleted before the save must leave no trace; just the line added afterwards is
    // stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID='%1'").arg(id)), 1);
}

// The validity date typed and confirmed with OK's key letter is the one
// saved: the box hands it over before OK checks and saves the quotation.
TEST_P(SetQuoteFormTest, AValidityDateConfirmedWithTheKeyLetterIsSaved)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        addLines(dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
        fillHead(dialog);
        // Emptied after fillHead, so the date found in the database at the end can only have come
        // from the keys typed below.
        dialog->QuoteDataSource->DataSet()->FieldByName(QStringLiteral("Quote_ValidDate")).setValue(QVariant());
        // Focus and shortcut keys depend on the window being active. The keys are therefore sent
        // only once activation is confirmed; if that does not happen, the callback ends without
        // typing.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        messages.errors.clear();
        // The date box still has the focus when Alt+O arrives. That is the case under test: no
        // click elsewhere or Tab key has made the box give up its text beforehand.
        dialog->Edit_Quote_ValidDate->setFocus();
        QTest::keyClicks(dialog->Edit_Quote_ValidDate, QStringLiteral("2027-03-03"));
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        // The shortcut may take effect a little later through the event loop, so the loop polls up
        // to 25 times 20 ms, half a second in all, and stops as soon as the dialog has closed.
        for (int i = 0; i < 25 && dialog->isVisible(); ++i)
            QTest::qWait(20);
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    });
    // The first ten characters are the date, as in 2027-03-03; cutting there drops any time part a
    // database may return with it.
    EXPECT_EQ(
        stored(QStringLiteral("select Quote_ValidDate from Quote where Quote_ID='%1'").arg(id)).toString().left(10),
        QStringLiteral("2027-03-03"));
}

// Adding lines needs a warehouse first.
TEST_P(SetQuoteFormTest, LinesNeedAWarehouseFirst)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        // Index -1 leaves the combo box with nothing selected, which takes away the warehouse a
        // new quotation otherwise starts with.
        dialog->Edit_StorageName->setCurrentIndex(-1);
        addLines(dialog, {{QStringLiteral("P1"), money("1"), money("1")}});
        // The refusal has to come before the picker opens. An empty pick list proves that the user
        // was not asked for products first and turned away afterwards.
        EXPECT_TRUE(products.picks.isEmpty());
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 0);
        EXPECT_EQ(messages.errors.join(u'|'), kzUiText(QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty")));
    });
}

// Editing a line: another product brings its own texts, the same product
// keeps what was typed into the line; the money follows.
TEST_P(SetQuoteFormTest, EditingALineReplacesTheTextsOnlyForAnotherProduct)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The product chosen in the line dialog is the one input that differs. Both answers carry a
    // text of their own, P1的说明 or P2的说明, so the typed 手填说明 survives in the first case because the
    // product is unchanged, not because the answer had no text.
    const struct
    {
        const char *what;
        QString product;
        QString text1;
    } cases[] = {
        {"the same product", QStringLiteral("P1"), QStringLiteral("手填说明")},
        {"another product", QStringLiteral("P2"), QStringLiteral("P2的说明")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        appendNew();
        openEditor(QTNew, [&](TSetQuoteForm *dialog) {
            addLines(dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
            // Writes the typed text straight into the current line and posts it, so that it is
            // part of the line before the edit command reads it.
            dialog->Detail_DataSet.Edit();
            dialog->Detail_DataSet.FieldByName(QStringLiteral("Product_TextCustom1"))
                .setAsString(QStringLiteral("手填说明"));
            dialog->Detail_DataSet.Post();
            KzProductLineResult result;
            result.Succeed = true;
            result.Product = {{QStringLiteral("Product_ID"), c.product},
                              {QStringLiteral("Product_Name"), QStringLiteral("商品") + c.product},
                              {QStringLiteral("Product_TextCustom1"), c.product + QStringLiteral("的说明")},
                              {QStringLiteral("Product_Price"), QVariant::fromValue(money("7.5"))}};
            result.QuantityText = QStringLiteral("4");
            // The total is given apart from price, number and agio: 4 × 7.5 is 30, with the 75 not
            // worked in. The quotation must then show 30, which proves that the total is taken
            // from the line dialog as it is and not calculated again.
            result.Product_Agio = money("75");
            result.Total = money("30");
            // The answer has to be in place before the action is triggered, because the trigger
            // asks for it at once.
            products.nextEdit = result;
            dialog->EditProduct->trigger();
            // The recorded request must describe the line as it was, P1 at price 5 from warehouse
            // W1, and not the answer prepared above.
            ASSERT_EQ(products.edits.size(), 1);
            EXPECT_EQ(products.edits[0].Kind, SPTCustomerQuote);
            EXPECT_EQ(products.edits[0].Product_ID, QStringLiteral("P1"));
            EXPECT_EQ(products.edits[0].Product_Price, money("5"));
            EXPECT_EQ(products.edits[0].Product_Storage_ID, QStringLiteral("W1"));
            KzDataSet &line = dialog->Detail_DataSet;
            EXPECT_EQ(kzFieldText(line, QStringLiteral("Product_ID")), c.product);
            EXPECT_EQ(kzFieldText(line, QStringLiteral("Product_TextCustom1")), c.text1);
            EXPECT_EQ(line.FieldByName(QStringLiteral("Product_Num")).AsCurrency(), money("4"));
            EXPECT_EQ(line.FieldByName(QStringLiteral("Product_Agio")).AsCurrency(), money("75"));
            EXPECT_EQ(headField(dialog, "Quote_Money").AsCurrency(), money("30"));
        });
        // The next case expects one recorded edit again. OK was not pressed, so whatever is still
        // pending in the list is discarded too and the next quotation starts without it.
        products.edits.clear();
        kzDiscardChanges(list);
    }
}

// A renewal shows copies of the old lines with new keys for the new
// quotation; saving it leaves the old one untouched.
TEST_P(SetQuoteFormTest, ARenewalCopiesTheLinesWithNewKeys)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The old quotation is stored as reviewed, with lines worth 2 × 5 + 1 × 0.5 = 10.5, the sum
    // the renewal must show.
    storeQuote(QStringLiteral("Q7"), QStringLiteral("BJ0007"), QStringLiteral("C1"), 0, true,
               {{QStringLiteral("P1"), money("2"), money("5")}, {QStringLiteral("P2"), money("1"), money("0.5")}});
    const QString id = appendNew();
    // Warehouse and currency are set on the new row before the editor opens. Stored quotations
    // open with W1, so finding W2 in the dialog shows that the copied lines did not bring the old
    // warehouse along.
    list.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(QStringLiteral("W2"));
    list.FieldByName(QStringLiteral("CurrencyFormat")).setAsString(QStringLiteral("美元"));
    openEditor(
        QTNew,
        [&](TSetQuoteForm *dialog) {
            KzDataSet &lines = dialog->Detail_DataSet;
            ASSERT_EQ(lines.RecordCount(), 2);
            // Walks through the copies. The old detail keys begin with Q7, so the prefix tells a
            // copied key from a fresh one, while Quote_ID has to be the new quotation's already.
            for (lines.First(); !lines.Eof(); lines.Next()) {
                EXPECT_EQ(kzFieldText(lines, QStringLiteral("Quote_ID")), id);
                EXPECT_FALSE(kzFieldText(lines, QStringLiteral("Quote_Detail_ID")).startsWith(QStringLiteral("Q7")));
                EXPECT_EQ(kzFieldText(lines, QStringLiteral("Product_TextCustom1")), QStringLiteral("货品说明"));
            }
            EXPECT_EQ(headField(dialog, "Quote_Money").AsCurrency(), money("10.5"));
            EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W2"));
            EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
            fillHead(dialog, QStringLiteral("续签报价"));
            dialog->Button_OK->click();
            EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
        },
        [](KzQuoteEditorRequest &r) { r.ReNewID = QStringLiteral("Q7"); });
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID='Q7'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID='%1'").arg(id)), 2);
    // Two keys beginning with Q7 must remain after the save. Fewer would mean that old lines had
    // been moved or replaced, more that copies had kept their old keys.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_Detail_ID like 'Q7%'")), 2);
    EXPECT_EQ(stored(QStringLiteral("select CurrencyFormat from Quote where Quote_ID='%1'").arg(id)).toString(),
              QStringLiteral("美元"));
    EXPECT_EQ(stored(QStringLiteral("select Quote_Review from Quote where Quote_ID='Q7'")).toInt(), 1);
}

// Lines a caller prepared (the stock-limit warning's shortages) are the
// editor's lines; the warehouse it names is shown and kept; the row read by
// number has no warehouse name and saves without one.
TEST_P(SetQuoteFormTest, PreparedLinesAndTheCallersWarehouseAreTaken)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendNew(1, QStringLiteral("PA"));
    list.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(QStringLiteral("W2"));
    // The request carries a pointer to this data set, so it must live until openEditor has
    // returned.
    KzDataSet prepared;
    // No lines are stored yet under the new id, so this brings an empty data set that has the
    // right columns for the rows appended below.
    prepared.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetDetailByQuoteID"),
                                                {QStringLiteral("Quote_ID")}, {id}));
    for (const char *product : {"P1", "P2"}) {
        prepared.Append();
        prepared.FieldByName(QStringLiteral("Quote_Detail_ID")).setAsString(NewGUIDText());
        prepared.FieldByName(QStringLiteral("Quote_ID")).setAsString(id);
        prepared.FieldByName(QStringLiteral("Product_ID")).setAsString(QString::fromLatin1(product));
        prepared.FieldByName(QStringLiteral("Product_Name"))
            .setAsString(QStringLiteral("商品") + QLatin1String(product));
        prepared.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(money("10"));
        prepared.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(money("100"));
        // Number and total start at 0. The quotation is worth 0 as well, yet the save goes through
        // because lines exist; a quotation with no lines at all is refused, as the test of the
        // money shows.
        prepared.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(KzMoney());
        prepared.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(KzMoney());
        prepared.Post();
    }
    openEditor(
        QTNew,
        [&](TSetQuoteForm *dialog) {
            EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 2);
            EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W2"));
            EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
            EXPECT_EQ(headField(dialog, "Quote_Money").AsCurrency(), KzMoney());
            fillHead(dialog, QStringLiteral("补货询价"));
            dialog->Button_OK->click();
            EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
        },
        [&](KzQuoteEditorRequest &r) {
            r.QuoteEditType = qetProvide;
            r.FStorageID = QStringLiteral("W2");
            r.Lines = &prepared;
        });
    EXPECT_EQ(stored(QStringLiteral("select Product_Storage_ID from Quote where Quote_ID='%1'").arg(id)).toString(),
              QStringLiteral("W2"));
    // Agio 100 and number 0 are asked for in the query itself, so both lines have to be stored
    // exactly as the caller prepared them.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID='%1' and Product_Agio=100 "
                                   "and Product_Num=0")
                        .arg(id)),
              2);
}

// A reviewed quotation opens read-only: no line commands, boxes locked; it
// still prints and goes into the calendar; OK changes nothing.
TEST_P(SetQuoteFormTest, AReviewedQuotationIsOnlyLookedAt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeQuote(QStringLiteral("Q7"), QStringLiteral("BJ0007"), QStringLiteral("C1"), 0, true,
               {{QStringLiteral("P1"), money("2"), money("5")}});
    loadList(QStringLiteral("Q7"));
    QStringList events;
    // The callback keeps a reference to events. The guard below is declared after events and so
    // runs before it is destroyed, which takes the callback away while the list still exists.
    KzSchedulerServices::setAddEvent([&events](KzSchedulerServices::PartyKind kind, const QString &ID,
                                               const QString &ATitle, const QString &, const QString &APartyName,
                                               const QString &, const QString &) {
        events << QStringLiteral("%1 %2 %3 %4").arg(int(kind)).arg(ID, ATitle, APartyName);
    });
    const auto noCalendar = qScopeGuard([] { KzSchedulerServices::setAddEvent({}); });
    openEditor(QTEdit, [&](TSetQuoteForm *dialog) {
        EXPECT_TRUE(dialog->Edit_Quote_Title->isReadOnly());
        EXPECT_TRUE(dialog->Edit_Quote_Customer->isReadOnly());
        EXPECT_TRUE(dialog->Edit_PayMoney->isReadOnly());
        EXPECT_TRUE(dialog->Edit_Quote_Memo->isReadOnly());
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        EXPECT_FALSE(dialog->SpeedButton2->isEnabled());
        EXPECT_FALSE(dialog->AddProduct->isEnabled());
        EXPECT_FALSE(dialog->DeleteProduct->isEnabled());
        // The line commands could also be reached by a right click on the grid, so its context
        // menu has to be off as well as the actions.
        EXPECT_EQ(dialog->KzGrid1->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_TRUE(dialog->Button_Print->isEnabled());
        EXPECT_TRUE(dialog->Button_Scheduler->isEnabled());
        dialog->Button_Scheduler->click();
        keepPicture(dialog, QStringLiteral("quote-editor-reviewed"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
    });
    // One event is expected, made up of party kind 0 for a customer, the quotation's id, its title
    // and the party's name.
    EXPECT_EQ(events, QStringList{QStringLiteral("0 Q7 旧报价 客户C1")});
    EXPECT_EQ(stored(QStringLiteral("select Quote_Title from Quote where Quote_ID='Q7'")).toString(),
              QStringLiteral("旧报价"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID='Q7'")), 1);
}

// Closing without OK: a new row disappears from the caller's list, an edited
// one returns to its saved values; nothing is stored.
TEST_P(SetQuoteFormTest, ClosingWithoutOKCancelsTheRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeQuote(QStringLiteral("Q7"), QStringLiteral("BJ0007"), QStringLiteral("C1"), 0, false,
               {{QStringLiteral("P1"), money("2"), money("5")}});
    loadList(QStringLiteral("Q7"));
    openEditor(QTEdit, [&](TSetQuoteForm *dialog) {
        // The stored quotation brings a line with it, so the warehouse is locked from the start.
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        // Head and lines are both changed, so that Cancel has something to undo in each of them.
        headField(dialog, "Quote_Title").setAsString(QStringLiteral("不要了"));
        addLines(dialog, {{QStringLiteral("P2"), money("1"), money("1")}});
        dialog->Button_Cancel->click();
    });
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Quote_Title")), QStringLiteral("旧报价"));
    // The title alone could look right while a change was still waiting; no pending change may
    // remain that a later save of the list would write.
    EXPECT_EQ(list.ChangeCount(), 0);
    appendNew();
    // This callback ends without pressing OK or Cancel, so the new row has to go when the dialog
    // is merely closed. The single row left in the list and in the table is Q7.
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        addLines(dialog, {{QStringLiteral("P2"), money("1"), money("1")}});
        fillHead(dialog);
    });
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail")), 1);
}

// With money types in use a new quotation starts with an empty money type
// and is saved so; the party's contacts fill the contact box and a contact
// brings its phone and fax.
TEST_P(SetQuoteFormTest, TheMoneyTypeStartsEmptyAndAContactBringsItsNumbers)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    client->SystemOptions()->UseMoneyType = true;
    client->SystemOptions()->MoneyTypeList = QStringLiteral("人民币\n美元");
    const QString id = appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        EXPECT_TRUE(dialog->Edit_CurrencyFormat->isVisibleTo(dialog));
        // The list holds one currency per line, so two names make two entries. The empty current
        // text shows that nothing is chosen, not even the first entry.
        EXPECT_EQ(dialog->Edit_CurrencyFormat->count(), 2);
        EXPECT_EQ(dialog->Edit_CurrencyFormat->currentText(), QString());
        EXPECT_EQ(dialog->Edit_Quote_Contact->findText(QStringLiteral("王经理")), 0);
        dialog->Edit_Quote_Contact->setCurrentText(QStringLiteral("王经理"));
        // The phone field need only contain the contact's number, while the fax must match
        // exactly.
        EXPECT_EQ(headField(dialog, "Quote_Phone").AsString().contains(QStringLiteral("010-1234")), true);
        EXPECT_EQ(headField(dialog, "Quote_Fax").AsString(), QStringLiteral("010-5678"));
        addLines(dialog, {{QStringLiteral("P1"), money("1"), money("1")}});
        fillHead(dialog);
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
    });
    // A null column also reads as an empty text here, so the check accepts either and refuses any
    // currency name.
    EXPECT_EQ(stored(QStringLiteral("select CurrencyFormat from Quote where Quote_ID='%1'").arg(id)).toString(),
              QString());
    EXPECT_EQ(stored(QStringLiteral("select Quote_Contact from Quote where Quote_ID='%1'").arg(id)).toString(),
              QStringLiteral("王经理"));
}

// Printing lists the quotation templates and prints what the dialog shows,
// saved or not, with its lines.
TEST_P(SetQuoteFormTest, PrintingTakesTheQuotationAsShown)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Calls the base first, so that the call itself is still recorded, then notes title and line
    // count during the call, while the data sets handed over by reference are as the dialog
    // printed them. The starting value -1 tells "not printed" from "printed without lines".
    struct Recorder : KzReportServicesStandIn
    {
        QString title;
        int lines = -1;
        void Print(KzPrintDocument document, const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet,
                   const QString &Report_ID, const QList<KzSortField> &sorted) override
        {
            KzReportServicesStandIn::Print(document, MainDataSet, DetailDataSet, Report_ID, sorted);
            title = MainDataSet.FieldByName(QStringLiteral("Quote_Title")).AsString();
            lines = DetailDataSet.RecordCount();
        }
    } printer;
    KzReportFace::install(&printer);
    // The installed face points at the local printer. The guard is declared later and therefore
    // runs first, removing the pointer before the object goes.
    const auto uninstall = qScopeGuard([] { KzReportFace::install(nullptr); });
    appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        addLines(dialog,
                 {{QStringLiteral("P1"), money("1"), money("1")}, {QStringLiteral("P2"), money("1"), money("2")}});
        fillHead(dialog, QStringLiteral("未保存的报价"));
        // The menu must hold at least one template before first() may be used; that first entry
        // then prints.
        ASSERT_FALSE(dialog->dxBarPopupMenu2->actions().isEmpty());
        dialog->dxBarPopupMenu2->actions().first()->trigger();
    });
    ASSERT_EQ(printer.calls.size(), 1);
    // The blank after the document number matters: without it, a number such as 1 would also match
    // a call that begins with 12.
    EXPECT_TRUE(printer.calls[0].startsWith(QStringLiteral("Print %1 ").arg(int(KzPrintDocument::Quote))))
        << printer.calls[0].toStdString();
    EXPECT_EQ(printer.title, QStringLiteral("未保存的报价"));
    EXPECT_EQ(printer.lines, 2);
    // The quotation was printed and then left without OK, so printing must not have saved it on
    // the way.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 0);
}

// Bad input: a title longer than its column is refused before anything is
// written; a number prefix holding a quote numbers as any other.
TEST_P(SetQuoteFormTest, OverlongTextsAreRefusedAndAQuoteInThePrefixNumbers)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Set before the row is made and the editor opened, because the number is already shown in the
    // open dialog. The apostrophe would end a string in SQL, so numbering and saving both have to
    // carry it as plain data.
    client->SystemOptions()->QuoteNOPrefix = QStringLiteral("B'J");
    const QString id = appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        EXPECT_EQ(headField(dialog, "Quote_SerialNO").AsString(), QStringLiteral("B'J0001"));
        addLines(dialog, {{QStringLiteral("P1"), money("1"), money("1")}});
        fillHead(dialog, QString(4000, QLatin1Char('x')));
        messages.errors.clear();
        dialog->Button_OK->click();
        EXPECT_TRUE(dialog->isVisible());
        // Exactly one message and an empty table: the refusal comes once and before the quotation
        // is written. The shorter title then saves from the same dialog.
        EXPECT_EQ(messages.errors.size(), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 0);
        fillHead(dialog, QStringLiteral("x"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
    });
    EXPECT_EQ(stored(QStringLiteral("select Quote_SerialNO from Quote where Quote_ID='%1'").arg(id)).toString(),
              QStringLiteral("B'J0001"));
}

// The party button opens the picker of the quotation's kind, which writes
// the party's id and name into the row.
TEST_P(SetQuoteFormTest, ThePartyButtonOpensThePickerOfTheKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The supplier picker fills in both fields as a choice by the user would. The channel picker
    // just notes that it was called, so opening the wrong one shows up in picked.
    struct Partners : KzPartnersServicesStandIn
    {
        QStringList picked;
        KzPartyChoice SelectProvide(KzField *id, KzField *name) override
        {
            picked << QStringLiteral("provide");
            id->setAsString(QStringLiteral("PA"));
            name->setAsString(QStringLiteral("供应商甲"));
            return KzPartyChoice();
        }
        KzPartyChoice SelectChannel(KzField *, KzField *) override
        {
            picked << QStringLiteral("channel");
            return KzPartyChoice();
        }
    } partners;
    KzPartnersFace::install(&partners);
    const auto uninstall = qScopeGuard([] { KzPartnersFace::install(nullptr); });
    const QString id = appendNew(1, QString());
    // Id and name are emptied so that the values seen later can come from the picker alone.
    list.FieldByName(QStringLiteral("Quote_CustID")).Clear();
    list.FieldByName(QStringLiteral("Quote_Customer")).Clear();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        Q_EMIT dialog->Edit_Quote_Customer->ButtonClick();
        EXPECT_EQ(partners.picked, QStringList{QStringLiteral("provide")});
        EXPECT_EQ(dialog->Edit_Quote_Customer->text(), QStringLiteral("供应商甲"));
        addLines(dialog, {{QStringLiteral("P1"), money("1"), money("1")}});
        // value(0) gives an empty request when nothing was picked, so a missing pick fails the
        // comparison instead of reading outside the list. PA here means that the choice has
        // already reached the product picker.
        EXPECT_EQ(products.picks.value(0).Cust_ID, QStringLiteral("PA"));
        fillHead(dialog);
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
    });
    EXPECT_EQ(stored(QStringLiteral("select Quote_CustID from Quote where Quote_ID='%1'").arg(id)).toString(),
              QStringLiteral("PA"));
}

// Runs the suite once for each entry of QUOTE_EDIT_ROADS. GoogleTest applies this to the tests of
// the suite defined below this line as well as to those above.
INSTANTIATE_TEST_SUITE_P(Roads, SetQuoteFormTest, QUOTE_EDIT_ROADS);

} // namespace

// A new quotation opens as every editor does for a new user: OK, Cancel and
// the line commands with their keys.
TEST_P(SetQuoteFormTest, ANewQuotationOpensWithTheEditorsKeys)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew();
    openEditor(QTNew, [&](TSetQuoteForm *dialog) {
        EXPECT_EQ(dialog->Button_OK->text(), QStringLiteral("确定(&O)"));
        EXPECT_EQ(dialog->Button_Cancel->text(), QStringLiteral("取消(&C)"));
        // The ampersand marks the letter pressed with Alt. The commands' captions are the plain
        // interface text with the key appended, so a changed text needs no change here, but a
        // changed key does.
        EXPECT_EQ(dialog->AddProduct->text(), kzUiText(QStringLiteral("SetQuoteForm_AddProduct")) + "(&A)");
        EXPECT_EQ(dialog->DeleteProduct->text(), kzUiText(QStringLiteral("SetQuoteForm_DeleteProduct")) + "(&D)");
    });
}
