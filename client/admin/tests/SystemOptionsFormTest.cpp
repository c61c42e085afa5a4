/*
 * Drives the system options dialog inside the test process and checks what it shows, what OK
 * writes to the Lookup rows named SystemOptions, and what stays untouched when a save is refused
 * or fails. The usual path is open, fillPrefixes, fillDays, pressOk and then stored, because OK
 * turns down repeated prefixes and empty day counts before it writes anything. Messages and
 * questions are collected in the fixture's messages object, which also supplies the answers. The
 * points and currency dialogs are reached through a runner that SetUp installs and TearDown
 * removes.
 */
#include <QApplication>
#include <QDir>

#include <memory>

#include <sqlite3.h>

#include "AdminFixture.h"
#include "ModalDialogs.h"
#include "client/admin/SystemOptions.h"
#include "client/core/KzMoneyTypes.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/orders/SetIntegral.h"
#include "client/orders/SetMoneyType.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// These options keep a prefix in Entry and a length in U_Entry. Their order agrees with the
// positions in the dialog's SerialRows that the tests count on: ContractNO is 1, StockNO is 4,
// RedressalNO is 10, so fillPrefixes gives them P1, P4 and P10.
const QStringList kSerialKeys{"CustomerNO", "ContractNO", "Sale_OrderNO",     "QuoteNO",     "StockNO",    "ProductNO",
                              "ProvideNO",  "ChannelNO",  "Saleback_OrderNO", "StockbackNO", "RedressalNO"};

// Every key the dialog writes.
QStringList allKeys()
{
    // No key may appear twice: the first test adds the size of the whole list, 26 + 11 + 7 = 44,
    // to the earlier row count and expects exactly that many rows.
    QStringList keys{"CanCopy",
                     "FindLikeCustomer",
                     "CanGridEdit",
                     "CanReceiveAffiche",
                     "CanBatchDeleteCustomerInfo",
                     "UseIntegral",
                     "UseMoneyType",
                     "AutoCreateCust_SerialNO",
                     "AutoCreateContract_SerialNO",
                     "AutoCreateSales_SerialNO",
                     "AutoCreateQuote_SerialNO",
                     "AutoCreateStock_SerialNO",
                     "AutoCreateProduct_SerialNO",
                     "AutoCreateProvide_SerialNO",
                     "AutoCreateChannel_SerialNO",
                     "AutoCreateSaleback_SerialNO",
                     "AutoCreateStockback_SerialNO",
                     "AutoCreateRedressal_SerialNO",
                     "Country_City_Touch",
                     "Field_Order",
                     "CanModifyRegDate",
                     "ActiveInScheduler",
                     "SystemLog",
                     "ShowUser",
                     "AutoRec",
                     "RecSaveto"};
    keys << kSerialKeys;
    // The list ends with SalesForecastStrategyEnabled, the key on which the failing-save test
    // makes the database refuse the write.
    keys << QStringList{"IntegralConfig",
                        "MoneyTypeConfig",
                        "CurrencyDecimals",
                        "SelectNum",
                        "ActiveStrategyEnabled",
                        "SaleStrategyEnabled",
                        "SalesForecastStrategyEnabled"};
    return keys;
}

// The tests check ready again themselves, because a plain return from SetUp does not keep gtest
// from running the test body.
class SystemOptionsFormTest : public AdminClientTest
{
protected:
    void SetUp() override
    {
        AdminClientTest::SetUp();
        if (!ready)
            return;
        // The orders module's dialogs, as the main window would open them.
        KzMainWindowServices::setRunDialog(
            [](const QString &className, const KzMainWindowServices::DialogSetupFn &setup) {
                // Owns the dialog for the length of the modal call; it is destroyed when the
                // lambda returns, after exec has ended.
                std::unique_ptr<TSetForm> form;
                if (className == QLatin1String("TSetIntegralForm"))
                    form.reset(CreateForm<TSetIntegralForm>());
                else if (className == QLatin1String("TSetMoneyTypeForm"))
                    form.reset(CreateForm<TSetMoneyTypeForm>());
                // An unknown class name opens nothing and reports nothing, so a test that needs
                // another dialog has to add it to the choice above.
                if (!form)
                    return;
                // Has to run before exec, which blocks until the dialog closes: this is where the
                // caller hands in its text, so that the dialog already holds it when it shows.
                if (setup)
                    setup(form.get());
                form->exec();
            });
    }
    void TearDown() override
    {
        // The runner is set through a static function and would otherwise still be in place for
        // whatever test runs next.
        KzMainWindowServices::setRunDialog({});
        AdminClientTest::TearDown();
    }

    // The form is created but not shown. Clicking its buttons works all the same, but isVisible on
    // a child widget is false until the window is shown, so tests that look at visibility call
    // show first.
    std::unique_ptr<TSystemOptionsForm> open()
    {
        return std::unique_ptr<TSystemOptionsForm>(CreateForm<TSystemOptionsForm>());
    }

    // The stored Entry and U_Entry of an option; "-" when it has no row.
    QString stored(const QString &key, const QString &column = QStringLiteral("Entry"))
    {
        // Counting first keeps a missing row apart from a null or empty value; the latter two both
        // come back as an empty string.
        if (base().count(QStringLiteral("select count(*) from Lookup where FieldName='SystemOptions' and FieldValue=%1")
                             .arg(base().p(1)),
                         {key})
            == 0)
            return QStringLiteral("-");
        return base()
            .value(QStringLiteral("select %1 from Lookup where FieldName='SystemOptions' and FieldValue=%2")
                       .arg(column, base().p(1)),
                   {key})
            .toString();
    }
    // Counts all SystemOptions rows, also the StrategyLastDate row that the dialog does not write
    // itself. Tests therefore compare with a count taken earlier and not with a fixed number.
    qint64 optionRows()
    {
        return base().count(QStringLiteral("select count(*) from Lookup where FieldName='SystemOptions'"));
    }
    // OK, and the messages it raised.
    QStringList pressOk(TSystemOptionsForm &form)
    {
        // Cleared first, so the returned list holds just the messages of this click. The success
        // message arrives in the same list as the refusals, so a saved dialog returns one entry
        // and not none.
        messages.errors.clear();
        form.KzButton1->click();
        return messages.errors;
    }
    void fillPrefixes(TSystemOptionsForm &form)
    {
        // Gives P0, P1 and so on, which are all different and so pass the check for duplicates.
        // Hidden rows are overwritten too; a test that wants to keep a loaded prefix must set it
        // again afterwards.
        for (int i = 0; i < form.SerialRows.size(); ++i)
            form.SerialRows[i].prefix->setText(QStringLiteral("P%1").arg(i));
    }
    void fillDays(TSystemOptionsForm &form)
    {
        // Fills only the day counts; the strategies' switches keep what the dialog loaded or its
        // default.
        for (auto &row : form.StrategyRows)
            row.days->setText(QStringLiteral("30"));
    }
    // Makes inserting or updating the option row of `key` fail in the database.
    void failOnKey(const QString &key)
    {
        // PostgreSQL needs a trigger function. Its body is itself a quoted string, hence the
        // doubled quotes, and the key is pasted in as text, so it must not contain a quote.
        if (base().type() == TKzDBType::ADO) {
            base().exec(QStringLiteral("create or replace function kz_fail_key() returns trigger language plpgsql as "
                                       "'begin if new.FieldValue = ''%1'' then raise exception ''forced''; end if; "
                                       "return new; end'")
                            .arg(key));
            base().exec(QStringLiteral("create trigger kz_fail_key before insert or update on Lookup for each row "
                                       "execute function kz_fail_key()"));
            return;
        }
        // A connection of its own to the same database file, closed again below; the triggers are
        // stored in the file and so also act on the writes of the client.
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(base().name().toUtf8().constData(), &file), SQLITE_OK);
        // A SQLite trigger handles a single event, so there is one for insert and one for update,
        // named kz_fail_key_insert and kz_fail_key_update. raise(abort) undoes just the failing
        // statement and leaves an open transaction open, so taking back the earlier rows is up to
        // the save.
        for (const char *operation : {"insert", "update"}) {
            const QByteArray sql = QStringLiteral("create trigger kz_fail_key_%1 before %1 on Lookup when "
                                                  "new.FieldValue = '%2' begin select raise(abort, 'forced'); end")
                                       .arg(QLatin1String(operation), key)
                                       .toUtf8();
            EXPECT_EQ(sqlite3_exec(file, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(file);
    }
};

TEST_P(SystemOptionsFormTest, AnEmptyDatabaseIsRefusedUntilPrefixesAndDaysAreSetThenEveryKeyGetsTheDialogDefault)
{
    if (!ready)
        return;
    // The login's strategy pass left its date; the dialog passes it through.
    const QString lastDate = stored(QStringLiteral("StrategyLastDate"));
    // Includes the date row left by the login, so the total after saving is this number plus the
    // 44 keys of the dialog.
    const qint64 before = optionRows();
    auto form = open();
    form->show();
    EXPECT_EQ(form->PageControl->currentWidget(), form->Tab_Serial);
    EXPECT_EQ(form->Serial(QStringLiteral("CustomerNO"))->length->text(), QStringLiteral("8"));
    EXPECT_EQ(form->Edit_SelectNum->text(), QStringLiteral("20"));
    EXPECT_EQ(form->Combobox_CurrencyDecimals->currentText(), QStringLiteral("2"));

    // With no rows stored, the prefixes are all empty and count as equal to one another. This
    // message comes first although the day counts are empty as well, which shows that prefixes are
    // checked before numbers.
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("前缀有重复，请检查！")});
    fillPrefixes(*form);
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("长度设置有误！")});
    // The refusal also turns to the page of the faulty field and puts the focus there, here the
    // first empty day count.
    EXPECT_EQ(form->PageControl->currentWidget(), form->Tab_Customer);
    EXPECT_EQ(form->focusWidget(), form->Strategy(QStringLiteral("ActiveStrategyEnabled"))->days);
    // Two refused attempts so far, and neither may have written a row.
    EXPECT_EQ(optionRows(), before);
    fillDays(*form);
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("设置已经保存成功！需要重启软件才能使这些设置生效！")});

    for (const QString &key : allKeys())
        EXPECT_NE(stored(key), QStringLiteral("-")) << key.toStdString();
    // Together with the loop above this rules out extra rows: each expected key is there and
    // nothing beyond them was added.
    EXPECT_EQ(optionRows(), allKeys().size() + before);
    // The dialog's defaults, not the reader's.
    EXPECT_EQ(stored(QStringLiteral("FindLikeCustomer")), QStringLiteral("yes"));
    EXPECT_EQ(stored(QStringLiteral("AutoCreateRedressal_SerialNO")), QStringLiteral("yes"));
    EXPECT_EQ(stored(QStringLiteral("SystemLog")), QStringLiteral("no"));
    EXPECT_EQ(stored(QStringLiteral("AutoRec")), QStringLiteral("no"));
    EXPECT_EQ(stored(QStringLiteral("RedressalNO")), QStringLiteral("P10"));
    EXPECT_EQ(stored(QStringLiteral("RedressalNO"), QStringLiteral("U_Entry")), QStringLiteral("8"));
    EXPECT_EQ(stored(QStringLiteral("SelectNum"), QStringLiteral("U_Entry")), QStringLiteral("20"));
    EXPECT_EQ(stored(QStringLiteral("CurrencyDecimals")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled")), QStringLiteral("no"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("U_Entry")), QStringLiteral("30"));
    EXPECT_EQ(stored(QStringLiteral("StrategyLastDate")), lastDate);
    // The client's option rows hold the saved ones; the options in force stay.
    EXPECT_TRUE(client->LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("ContractNO")));
    EXPECT_EQ(kzFieldText(client->LookupDataSet, QStringLiteral("Entry")), QStringLiteral("P1"));
    EXPECT_FALSE(client->SystemOptions()->FindLikeCustomer);
    // What was saved is read at the next login without complaint, several
    // currencies with an empty table among it.
    TSystemOptions next;
    EXPECT_NO_THROW(next.load(client->LookupDataSet));
    EXPECT_TRUE(next.UseMoneyType);
    EXPECT_TRUE(next.FindLikeCustomer);

    // A second opening shows what was saved.
    auto again = open();
    EXPECT_EQ(again->Serial(QStringLiteral("StockNO"))->prefix->text(), QStringLiteral("P4"));
    EXPECT_EQ(again->Strategy(QStringLiteral("SaleStrategyEnabled"))->days->text(), QStringLiteral("30"));
    EXPECT_FALSE(again->SwitchBox(QStringLiteral("SystemLog"))->isChecked());
}

TEST_P(SystemOptionsFormTest, PrefixesAndLengthsAreCheckedAsTheTableSays)
{
    if (!ready)
        return;
    // The two prefixes go to rows 3 and 9 and the length to row 5. Prefixes clash regardless of
    // case ("A" and "a"), of an outer blank ("A " and "A"), and when both are empty. A length only
    // has to be a whole number: 0 and -3 are saved, "x" is refused.
    struct Case
    {
        QString first, second, length;
        bool saved;
    };
    const Case cases[] = {
        {"A", "a", "8", false}, {"A ", "A", "8", false}, {"", "", "8", false},
        {"A", "B", "0", true},  {"A", "B", "-3", true},  {"A", "B", "x", false},
    };
    for (const Case &c : cases) {
        auto form = open();
        fillPrefixes(*form);
        fillDays(*form);
        // Set after fillPrefixes, which would overwrite them. The two rows are not neighbours, so
        // the check has to compare more than adjacent prefixes.
        form->SerialRows[3].prefix->setText(c.first);
        form->SerialRows[9].prefix->setText(c.second);
        form->SerialRows[5].length->setText(c.length);
        const QStringList told = pressOk(*form);
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(told.value(0).startsWith(QStringLiteral("设置已经保存成功")), c.saved)
            << c.first.toStdString() << "/" << c.second.toStdString() << "/" << c.length.toStdString() << ": "
            << told.join(u'|').toStdString();
        if (c.saved) {
            // The length is stored as typed, so "-3" comes back as "-3" and is not raised to some
            // minimum.
            EXPECT_EQ(stored(QStringLiteral("ProductNO"), QStringLiteral("U_Entry")), c.length);
        }
    }
}

TEST_P(SystemOptionsFormTest, HiddenRowsKeepTheirLoadedValuesAndMissingOnesTheirDefaults)
{
    if (!ready)
        return;
    // Puts an option row into the database before the dialog is opened, so that the dialog has a
    // loaded value to keep.
    const auto option = [&](const QString &key, const QString &entry, const QString &uEntry) {
        kzInsertRow(base(), QStringLiteral("Lookup"),
                    {{"Lookup_ID", QStringLiteral("L-") + key},
                     {"FieldName", QStringLiteral("SystemOptions")},
                     {"FieldValue", key},
                     {"Entry", entry},
                     {"U_Entry", uEntry}});
    };
    option(QStringLiteral("Sale_OrderNO"), QStringLiteral("XS"), QStringLiteral("6"));
    option(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("yes"), QStringLiteral("15"));
    option(QStringLiteral("UseIntegral"), QStringLiteral("no"), QString());
    // From here on the client works under a group with limited rights, and the sales rows of the
    // dialog are hidden. It must come before open, which builds the form for the current login.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-NOSALES"), {{QStringLiteral("rcSalesManager"), 15}});
    auto form = open();
    form->show();
    EXPECT_FALSE(form->Serial(QStringLiteral("Sale_OrderNO"))->prefix->isVisible());
    EXPECT_FALSE(form->Strategy(QStringLiteral("SaleStrategyEnabled"))->days->isVisible());
    EXPECT_FALSE(form->SwitchBox(QStringLiteral("UseIntegral"))->isVisible());
    EXPECT_FALSE(form->IntegralClear->isVisible());
    // The counterpart: a row outside sales stays visible, so the checks above do not pass merely
    // because the window is hidden.
    EXPECT_TRUE(form->Serial(QStringLiteral("CustomerNO"))->prefix->isVisible());
    fillPrefixes(*form);
    // fillPrefixes has just put P2 into this hidden row, so the loaded prefix is restored. Its
    // length is not touched by the test and must be saved as the loaded 6, not as the default 8.
    form->Serial(QStringLiteral("Sale_OrderNO"))->prefix->setText(QStringLiteral("XS"));
    // Skips the hidden strategy so that its loaded 15 days reach the save; fillDays would have
    // replaced them with 30.
    for (auto &row : form->StrategyRows)
        if (row.key != QLatin1String("SaleStrategyEnabled"))
            row.days->setText(QStringLiteral("9"));
    EXPECT_EQ(pressOk(*form).value(0).left(8), QStringLiteral("设置已经保存成功"));
    EXPECT_EQ(stored(QStringLiteral("Sale_OrderNO")), QStringLiteral("XS"));
    EXPECT_EQ(stored(QStringLiteral("Sale_OrderNO"), QStringLiteral("U_Entry")), QStringLiteral("6"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled")), QStringLiteral("yes"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("U_Entry")), QStringLiteral("15"));
    EXPECT_EQ(stored(QStringLiteral("UseIntegral")), QStringLiteral("no"));
    // Hidden and missing: the dialog default.
    EXPECT_EQ(stored(QStringLiteral("AutoCreateSales_SerialNO")), QStringLiteral("yes"));
}

TEST_P(SystemOptionsFormTest, ThePointsResetActsAtOnceEvenWhenTheDialogIsThenCancelled)
{
    if (!ready)
        return;
    kzInsertCustomer(base(), QStringLiteral("C1"), QString(kzSystemUserId));
    base().exec(QStringLiteral("update Customers set Cust_Integral=50"));
    const auto withPoints = [&] {
        return base().count(QStringLiteral("select count(*) from Customers where Cust_Integral=50"));
    };
    ASSERT_EQ(withPoints(), 1);
    const qint64 before = optionRows();
    auto form = open();
    // First the answer No: the question is asked, but the customer keeps his 50 points.
    messages.answer = KzClientMessages::No;
    form->IntegralClear->click();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("你是否确定要把所有的客户积分清零?")});
    EXPECT_EQ(withPoints(), 1);
    messages.answer = KzClientMessages::Yes;
    form->IntegralClear->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("清零成功!")});
    // Cancelling does not bring the points back, because the reset went to the database at the
    // click and is no part of what OK saves. The option rows stay as they were.
    form->KzButton2->click();
    EXPECT_EQ(withPoints(), 0);
    EXPECT_EQ(optionRows(), before);
}

TEST_P(SystemOptionsFormTest, ASaveFailingAtItsLastKeyLeavesEveryRowAndTheClientsCopyAsBefore)
{
    if (!ready)
        return;
    kzInsertRow(base(), QStringLiteral("Lookup"),
                {{"Lookup_ID", QStringLiteral("L-CUST")},
                 {"FieldName", QStringLiteral("SystemOptions")},
                 {"FieldValue", QStringLiteral("CustomerNO")},
                 {"Entry", QStringLiteral("KH")},
                 {"U_Entry", QStringLiteral("8")}});
    const qint64 rowsBefore = optionRows();
    // The forced error comes at the end of the save, when the other keys have already been
    // written. Only a save that runs as one unit can then leave the table as it was.
    failOnKey(QStringLiteral("SalesForecastStrategyEnabled"));
    auto form = open();
    fillPrefixes(*form);
    fillDays(*form);
    // Taken after open, so the later comparison measures the effect of the failed OK alone.
    const int before = client->LookupDataSet.RecordCount();
    EXPECT_EQ(pressOk(*form), QStringList{kzUiText(QStringLiteral("DM_DataAccessForm_SaveFailed"))});
    EXPECT_EQ(optionRows(), rowsBefore);
    // fillPrefixes typed P0 for this row, so KH shows that an update made earlier in the same save
    // was undone.
    EXPECT_EQ(stored(QStringLiteral("CustomerNO")), QStringLiteral("KH"));
    EXPECT_EQ(client->LookupDataSet.RecordCount(), before);
    ASSERT_TRUE(client->LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("CustomerNO")));
    EXPECT_EQ(kzFieldText(client->LookupDataSet, QStringLiteral("Entry")), QStringLiteral("KH"));
    // The form was not shown, so the result decides: 0 means that the failed save did not close
    // the dialog as accepted.
    EXPECT_TRUE(form->isVisible() || !form->result());
}

TEST_P(SystemOptionsFormTest, TheCurrencyAndPointsDialogsEditTheTextsThatOkSaves)
{
    if (!ready)
        return;
    auto form = open();
    fillPrefixes(*form);
    fillDays(*form);
    // The points dialog cancelled hands back what it was given.
    form->IntegralConfigStr = QStringLiteral("AB");
    // Must be set up before the click, since the click does not return until the modal dialog has
    // been closed by this callback.
    auto points = whenModalShows<TSetIntegralForm>([](TSetIntegralForm *dialog) {
        EXPECT_EQ(dialog->IntegralXMLData, QStringLiteral("AB"));
        dialog->reject();
    });
    form->IntegralConfig->click();
    EXPECT_EQ(form->IntegralConfigStr, QStringLiteral("AB"));
    // Removes the marker text so that the OK at the end does not save it.
    form->IntegralConfigStr.clear();
    // The currency dialog hands back its table whenever it closes.
    auto money = whenModalShows<TSetMoneyTypeForm>([](TSetMoneyTypeForm *dialog) {
        // The row is posted before the dialog is rejected. Unlike the points dialog, this one
        // passes its table on even then, so the new currency must show up in MoneyTypeConfigStr.
        dialog->ClientDataSet1.Append();
        dialog->ClientDataSet1.FieldByName(QStringLiteral("MoneyTypeName_CN")).setValue(QStringLiteral("美元"));
        dialog->ClientDataSet1.FieldByName(QStringLiteral("MoneyTypeName_EN")).setValue(QStringLiteral("USD"));
        dialog->ClientDataSet1.FieldByName(QStringLiteral("MoneyType_Used")).setValue(true);
        dialog->ClientDataSet1.Post();
        dialog->reject();
    });
    form->MoneyTypeConfig->click();
    ASSERT_FALSE(form->MoneyTypeConfigStr.isEmpty());
    KzDataSet currencies;
    // Reads the text back into a data set, which shows that the row itself survived and not just
    // that some text was returned.
    KzMoneyTypes::decode(form->MoneyTypeConfigStr, currencies);
    EXPECT_TRUE(currencies.Locate(QStringLiteral("MoneyTypeName_EN"), QStringLiteral("USD")));
    EXPECT_EQ(pressOk(*form).value(0).left(8), QStringLiteral("设置已经保存成功"));
    EXPECT_EQ(stored(QStringLiteral("MoneyTypeConfig")), form->MoneyTypeConfigStr);
}

TEST_P(SystemOptionsFormTest, ThePagesAsShown)
{
    if (!ready)
        return;
    auto form = open();
    form->resize(640, 480);
    form->show();
    // Keeps one picture for each of three pages, numbered 0 to 2. The fixed window size keeps them
    // comparable; apart from the title nothing is asserted here.
    for (int page = 0; page < 3; ++page) {
        form->PageControl->setCurrentIndex(page);
        keepPicture(*form, QStringLiteral("SystemOptionsForm-%1.png").arg(page));
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("系统选项"));
}

// Runs each test on SQLite and on PostgreSQL, matching the two branches of failOnKey; a further
// kind of database would need a branch there.
INSTANTIATE_TEST_SUITE_P(Roads, SystemOptionsFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
