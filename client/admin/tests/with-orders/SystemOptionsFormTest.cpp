/*
 * Drives the system options dialog against a real test database: a test arranges option rows in
 * Lookup, opens the form, sets its widgets, presses OK and reads the rows back by direct query. An
 * option is seen in three places, which the tests compare: the stored row, the client's
 * LookupDataSet, and a TSystemOptions object that load() fills from that data set. A fresh
 * TSystemOptions stands for the next login, while client->SystemOptions() is what the current one
 * put in force. Rows are arranged before open(), and a form must be shown before visibility is
 * asked.
 */
#include <QApplication>
#include <QDir>
#include <QSet>

#include <memory>

#include <sqlite3.h>

#include "../AdminFixture.h"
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

// The order counts: fillPrefixes numbers the dialog's SerialRows by position, and the tests expect
// ContractNO to get P1, StockNO P4 and RedressalNO P10, their places in this list. In these rows
// Entry holds the prefix and U_Entry the length.
const QStringList kSerialKeys{"CustomerNO", "ContractNO", "Sale_OrderNO",     "QuoteNO",     "StockNO",    "ProductNO",
                              "ProvideNO",  "ChannelNO",  "Saleback_OrderNO", "StockbackNO", "RedressalNO"};

// Every key the dialog writes.
QStringList allKeys()
{
    // List each key once: the 26 here, 11 serial keys and 7 more make 44, and that size is
    // compared with a count of stored rows. StrategyLastDate stays out because the dialog does not
    // write it.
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
    // The value's column differs here: CurrencyDecimals uses Entry and SelectNum uses U_Entry,
    // while a strategy key holds yes or no in Entry and its days in U_Entry.
    keys << QStringList{"IntegralConfig",
                        "MoneyTypeConfig",
                        "CurrencyDecimals",
                        "SelectNum",
                        "ActiveStrategyEnabled",
                        "SaleStrategyEnabled",
                        "SalesForecastStrategyEnabled"};
    return keys;
}

// The helpers read and write Lookup through base(), past the dialog and the client's copy, so a
// test can tell what was really stored.
class SystemOptionsFormTest : public AdminClientTest
{
protected:
    void prepareSuite() override
    {
        // The orders module's dialogs, as the main window would open them.
        KzMainWindowServices::setRunDialog(
            [](const QString &className, const KzMainWindowServices::DialogSetupFn &setup) {
                // Owns the dialog for this one call: it is destroyed when the function returns, so
                // a caller must take its results while the dialog is still alive.
                std::unique_ptr<TSetForm> form;
                if (className == QLatin1String("TSetIntegralForm"))
                    form.reset(CreateForm<TSetIntegralForm>());
                else if (className == QLatin1String("TSetMoneyTypeForm"))
                    form.reset(CreateForm<TSetMoneyTypeForm>());
                // A class name other than these two opens nothing and reports nothing.
                if (!form)
                    return;
                // The setup function may be empty. It has to run before exec(), which does not
                // return until the dialog closes.
                if (setup)
                    setup(form.get());
                form->exec();
            });
    }
    void TearDown() override
    {
        // The runner is static and would outlive this fixture, so it is emptied before the base
        // class takes down its own part.
        KzMainWindowServices::setRunDialog({});
        AdminClientTest::TearDown();
    }

    // The caller owns the form. It is not shown yet: boxes can be read and buttons clicked, but
    // isVisible() stays false for its widgets until show().
    std::unique_ptr<TSystemOptionsForm> open()
    {
        return std::unique_ptr<TSystemOptionsForm>(CreateForm<TSystemOptionsForm>());
    }

    // The stored Entry and U_Entry of an option; "-" when it has no row.
    QString stored(const QString &key, const QString &column = QStringLiteral("Entry"))
    {
        // Counting first keeps a missing row apart from an empty value: RecSaveto stored with an
        // empty Entry gives "", without a row it gives "-".
        if (base().count(QStringLiteral("select count(*) from Lookup where FieldName='SystemOptions' and FieldValue=%1")
                             .arg(base().p(1)),
                         {key})
            == 0)
            return QStringLiteral("-");
        // A column name cannot be a bound parameter, so it goes into the text; pass only a literal
        // column name.
        return base()
            .value(QStringLiteral("select %1 from Lookup where FieldName='SystemOptions' and FieldValue=%2")
                       .arg(column, base().p(1)),
                   {key})
            .toString();
    }
    // Counts StrategyLastDate too when it is there, which is why tests compare with an earlier
    // count and not with a fixed number.
    qint64 optionRows()
    {
        return base().count(QStringLiteral("select count(*) from Lookup where FieldName='SystemOptions'"));
    }
    // Every option row as "KEY=ENTRY/U_ENTRY" ("\\N" for null), sorted.
    QStringList optionTexts()
    {
        const KzDataPacket p = base().query(
            QStringLiteral("select FieldValue, Entry, U_Entry from Lookup where FieldName='SystemOptions'"));
        QStringList texts;
        for (const KzRow &row : p.rows) {
            // Null and empty text are written differently, so a save that turned one into the
            // other would change the list.
            const auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("\\N") : v.toString(); };
            texts << row.value(0).toString() + QLatin1Char('=') + text(row.value(1)) + QLatin1Char('/')
                    + text(row.value(2));
        }
        // The query sets no order; sorting lets two snapshots be compared as whole lists.
        texts.sort();
        return texts;
    }
    // The option row of `key`, in place of the one the database holds.
    void option(const QString &key, const QString &entry, const QString &uEntry = QString())
    {
        // Deleting first leaves one row per key and frees the Lookup_ID, which is made from the
        // key: "L-CanCopy" for CanCopy.
        base().exec(
            QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue=%1").arg(base().p(1)),
            {key});
        // Leaving out uEntry, or passing QString(), stores null in U_Entry; an empty but non-null
        // string is stored as text.
        kzInsertRow(base(), QStringLiteral("Lookup"),
                    {{"Lookup_ID", QStringLiteral("L-") + key},
                     {"FieldName", QStringLiteral("SystemOptions")},
                     {"FieldValue", key},
                     {"Entry", entry},
                     {"U_Entry", uEntry.isNull() ? QVariant() : QVariant(uEntry)}});
    }
    // A database without the option rows the dialog writes (an older one).
    void withoutOptionRows()
    {
        // StrategyLastDate is spared because it is not the dialog's to write. The rows must be
        // gone before the client sets up its options again.
        base().exec(
            QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue<>'StrategyLastDate'"));
        client->InitSystemOptions();
    }
    // OK, and the messages it raised.
    QStringList pressOk(TSystemOptionsForm &form)
    {
        // Clearing first means the returned list holds this press alone. click() runs the handlers
        // before it returns, so the messages are there by then.
        messages.errors.clear();
        form.KzButton1->click();
        return messages.errors;
    }
    void fillPrefixes(TSystemOptionsForm &form)
    {
        // Overwrites each row, hidden ones too, with P0, P1 and so on: no two are alike, so the
        // check for repeated prefixes passes.
        for (int i = 0; i < form.SerialRows.size(); ++i)
            form.SerialRows[i].prefix->setText(QStringLiteral("P%1").arg(i));
    }
    void fillDays(TSystemOptionsForm &form)
    {
        // Fills the days of hidden strategies as well; a test that needs a loaded number kept must
        // set its rows one by one.
        for (auto &row : form.StrategyRows)
            row.days->setText(QStringLiteral("30"));
    }
    // Makes inserting or updating the option row of `key` fail in the database.
    void failOnKey(const QString &key)
    {
        // The PostgreSQL way: one function serves both inserts and updates. The key is pasted into
        // a quoted body, hence the doubled quotes, and must hold no quote itself. The trigger name
        // is fixed, so call this once per database.
        if (base().type() == TKzDBType::ADO) {
            base().exec(QStringLiteral("create or replace function kz_fail_key() returns trigger language plpgsql as "
                                       "'begin if new.FieldValue = ''%1'' then raise exception ''forced''; end if; "
                                       "return new; end'")
                            .arg(key));
            base().exec(QStringLiteral("create trigger kz_fail_key before insert or update on Lookup for each row "
                                       "execute function kz_fail_key()"));
            return;
        }
        // A second connection to the same file. The triggers become part of the database's schema,
        // so they also act on writes made through the client's connection.
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(base().name().toUtf8().constData(), &file), SQLITE_OK);
        // An SQLite trigger answers to one kind of event, so two are made, kz_fail_key_insert and
        // kz_fail_key_update. raise(abort) undoes only the failing statement; taking back the keys
        // written earlier in the transaction is left to the save.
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

// The switches as the options reader puts them in force.
struct InForce
{
    // Ties an option key to a member pointer, so one loop can compare the same switch in several
    // TSystemOptions objects and in the form's box.
    const char *key;
    bool TSystemOptions::*field;
};
// Holds 25 switches: the yes/no keys of allKeys() but for ShowUser, which the tests check apart.
// UseIntegral is kept in a field of another name, FUseIntegral.
const InForce kInForce[] = {
    {"CanCopy", &TSystemOptions::CanCopy},
    {"FindLikeCustomer", &TSystemOptions::FindLikeCustomer},
    {"CanGridEdit", &TSystemOptions::CanGridEdit},
    {"CanReceiveAffiche", &TSystemOptions::CanReceiveAffiche},
    {"CanBatchDeleteCustomerInfo", &TSystemOptions::CanBatchDeleteCustomerInfo},
    {"UseIntegral", &TSystemOptions::FUseIntegral},
    {"UseMoneyType", &TSystemOptions::UseMoneyType},
    {"AutoCreateCust_SerialNO", &TSystemOptions::AutoCreateCust_SerialNO},
    {"AutoCreateContract_SerialNO", &TSystemOptions::AutoCreateContract_SerialNO},
    {"AutoCreateSales_SerialNO", &TSystemOptions::AutoCreateSales_SerialNO},
    {"AutoCreateQuote_SerialNO", &TSystemOptions::AutoCreateQuote_SerialNO},
    {"AutoCreateStock_SerialNO", &TSystemOptions::AutoCreateStock_SerialNO},
    {"AutoCreateProduct_SerialNO", &TSystemOptions::AutoCreateProduct_SerialNO},
    {"AutoCreateProvide_SerialNO", &TSystemOptions::AutoCreateProvide_SerialNO},
    {"AutoCreateChannel_SerialNO", &TSystemOptions::AutoCreateChannel_SerialNO},
    {"AutoCreateSaleback_SerialNO", &TSystemOptions::AutoCreateSaleback_SerialNO},
    {"AutoCreateStockback_SerialNO", &TSystemOptions::AutoCreateStockback_SerialNO},
    {"AutoCreateRedressal_SerialNO", &TSystemOptions::AutoCreateRedressal_SerialNO},
    {"Country_City_Touch", &TSystemOptions::Country_City_Touch},
    {"Field_Order", &TSystemOptions::Field_Order},
    {"CanModifyRegDate", &TSystemOptions::CanModifyRegDate},
    {"ActiveInScheduler", &TSystemOptions::ActiveInScheduler},
    {"SystemLog", &TSystemOptions::SystemLog},
    {"AutoRec", &TSystemOptions::AutoRec},
    {"RecSaveto", &TSystemOptions::RecSaveto},
};

TEST_P(SystemOptionsFormTest, AFreshDatabaseHoldsEveryOptionAndTheUntouchedDialogSavesAndChangesNothing)
{
    // A row for every key the dialog writes; prefixes that differ, day
    // counts the dialog accepts.
    for (const QString &key : allKeys())
        EXPECT_NE(stored(key), QStringLiteral("-")) << key.toStdString();
    // Lower case, because the dialog takes "A" and "a" for the same prefix; the set has 11 members
    // only if no two serial keys clash.
    QSet<QString> prefixes;
    for (const QString &key : kSerialKeys)
        prefixes.insert(stored(key).toLower());
    EXPECT_EQ(prefixes.size(), kSerialKeys.size());
    EXPECT_FALSE(prefixes.contains(QString()));
    for (const char *key : {"ActiveStrategyEnabled", "SaleStrategyEnabled", "SalesForecastStrategyEnabled"}) {
        // toInt() gives 0 for null or for text that is no number, so this refuses both along with
        // zero.
        EXPECT_GT(stored(QLatin1String(key), QStringLiteral("U_Entry")).toInt(), 0) << key;
        EXPECT_EQ(stored(QLatin1String(key)), QStringLiteral("no")) << key;
    }
    // Taken before the form opens, so a row changed by opening it would show up too.
    const QStringList before = optionTexts();
    auto form = open();
    // What the dialog shows is what the login put in force.
    const TSystemOptions &inForce = *client->SystemOptions();
    // ... and the seed puts in force what a database without option rows
    // has: every switch at its default, the users listed at login.
    KzDataSet noRows;
    // Has the columns of Lookup and no rows, so what load() leaves in `defaults` is its own choice
    // for each switch.
    noRows.CreateDataSet({{QStringLiteral("Lookup_ID"), KzFieldType::String, 36},
                          {QStringLiteral("FieldName"), KzFieldType::String, 100},
                          {QStringLiteral("FieldValue"), KzFieldType::String, 250},
                          {QStringLiteral("Entry"), KzFieldType::Memo, 0},
                          {QStringLiteral("U_Entry"), KzFieldType::Memo, 0}});
    TSystemOptions defaults;
    defaults.load(noRows);
    for (const InForce &o : kInForce)
        EXPECT_EQ(inForce.*o.field, defaults.*o.field) << "seeded against its default: " << o.key;
    EXPECT_EQ(stored(QStringLiteral("ShowUser")), QStringLiteral("yes"));
    for (const InForce &o : kInForce)
        EXPECT_EQ(form->SwitchBox(QLatin1String(o.key))->isChecked(), inForce.*o.field) << o.key;
    EXPECT_TRUE(form->ShowUser->isChecked());
    // Comparing the whole list also proves that no second message was raised.
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("设置已经保存成功！需要重启软件才能使这些设置生效！")});
    EXPECT_EQ(optionTexts(), before);
    // ... and what the next login reads of it is what was in force.
    TSystemOptions next;
    // Read from the client's copy after the save, so this covers the copy as well as the stored
    // rows.
    next.load(client->LookupDataSet);
    for (const InForce &o : kInForce)
        EXPECT_EQ(next.*o.field, inForce.*o.field) << o.key;
    EXPECT_EQ(next.CurrencyFormat, QStringLiteral("￥"));
}

TEST_P(SystemOptionsFormTest, EveryBoxShowsWhatTheReaderPutsInForce)
{
    // Each case: the rows of some keys, the others without a row.
    const QList<QList<QPair<QString, QString>>> cases = {
        {},
        {{"CanCopy", "no"}, {"CanGridEdit", "yes"}, {"UseMoneyType", "Yes"}, {"CanReceiveAffiche", "yes"}},
        {{"FindLikeCustomer", "yes"}, {"AutoCreateRedressal_SerialNO", "yes"}, {"RecSaveto", ""}},
    };
    // The expected state is not written down: it is what load() makes of the rows, for instance of
    // "Yes" with a capital. Adding a case needs only its rows.
    for (const auto &rows : cases) {
        // Without this the rows of the case before would still be there.
        withoutOptionRows();
        for (const auto &[key, entry] : rows)
            option(key, entry);
        // What a login reads from these rows.
        client->GetLookupdata(QStringLiteral("SystemOptions"));
        // A separate object takes the new rows, apart from the one the client already holds.
        TSystemOptions inForce;
        inForce.load(client->LookupDataSet);
        auto form = open();
        for (const InForce &o : kInForce)
            EXPECT_EQ(form->SwitchBox(QLatin1String(o.key))->isChecked(), inForce.*o.field)
                << o.key << " with " << rows.size() << " rows";
        // ShowUser is no field in kInForce; its state in force comes from the access object.
        EXPECT_EQ(form->ShowUser->isChecked(), access->GetShowUserbySystemOption());
    }
}

TEST_P(SystemOptionsFormTest, WithoutOptionRowsTheDialogIsRefusedUntilPrefixesAndDaysAreSetThenSavesWhatIsInForce)
{
    withoutOptionRows();
    // The login's strategy pass left its date; the dialog passes it through.
    const QString lastDate = stored(QStringLiteral("StrategyLastDate"));
    const qint64 before = optionRows();
    auto form = open();
    form->show();
    EXPECT_EQ(form->PageControl->currentWidget(), form->Tab_Serial);
    // With no row to load, the form falls back on length 8, 20 for SelectNum and 2 decimals.
    EXPECT_EQ(form->Serial(QStringLiteral("CustomerNO"))->length->text(), QStringLiteral("8"));
    EXPECT_EQ(form->Edit_SelectNum->text(), QStringLiteral("20"));
    EXPECT_EQ(form->Combobox_CurrencyDecimals->currentText(), QStringLiteral("2"));

    // Without rows the prefixes are all empty, and empty ones count as repeated. This is reported
    // before the days are looked at: only when the prefixes differ does the next press complain
    // about a number.
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("前缀有重复，请检查！")});
    fillPrefixes(*form);
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("长度设置有误！")});
    EXPECT_EQ(form->PageControl->currentWidget(), form->Tab_Customer);
    // The refused press turns to the page of the wrong value and puts the cursor in it.
    // focusWidget() of the form answers even when its window is not the active one.
    EXPECT_EQ(form->focusWidget(), form->Strategy(QStringLiteral("ActiveStrategyEnabled"))->days);
    // Two refused presses have written nothing, not even the valid values.
    EXPECT_EQ(optionRows(), before);
    fillDays(*form);
    EXPECT_EQ(pressOk(*form), QStringList{QStringLiteral("设置已经保存成功！需要重启软件才能使这些设置生效！")});

    for (const QString &key : allKeys())
        EXPECT_NE(stored(key), QStringLiteral("-")) << key.toStdString();
    // `before` is the number of rows spared by withoutOptionRows(), so the save must add 44 rows
    // and no others.
    EXPECT_EQ(optionRows(), allKeys().size() + before);
    // What was in force, never a switch turned on by the save.
    for (const char *key : {"FindLikeCustomer", "CanGridEdit", "CanReceiveAffiche", "UseIntegral", "UseMoneyType",
                            "AutoCreateRedressal_SerialNO", "SystemLog", "AutoRec", "RecSaveto"})
        EXPECT_EQ(stored(QLatin1String(key)), QStringLiteral("no")) << key;
    EXPECT_EQ(stored(QStringLiteral("CanCopy")), QStringLiteral("yes"));
    EXPECT_EQ(stored(QStringLiteral("ShowUser")), QStringLiteral("yes"));
    // RedressalNO is the last of the 11 serial rows, at position 10, so it was given P10.
    EXPECT_EQ(stored(QStringLiteral("RedressalNO")), QStringLiteral("P10"));
    EXPECT_EQ(stored(QStringLiteral("RedressalNO"), QStringLiteral("U_Entry")), QStringLiteral("8"));
    EXPECT_EQ(stored(QStringLiteral("SelectNum"), QStringLiteral("U_Entry")), QStringLiteral("20"));
    EXPECT_EQ(stored(QStringLiteral("CurrencyDecimals")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled")), QStringLiteral("no"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("U_Entry")), QStringLiteral("30"));
    EXPECT_EQ(stored(QStringLiteral("StrategyLastDate")), lastDate);
    // The client's option rows hold the saved ones.
    EXPECT_TRUE(client->LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("ContractNO")));
    EXPECT_EQ(kzFieldText(client->LookupDataSet, QStringLiteral("Entry")), QStringLiteral("P1"));
    TSystemOptions next;
    EXPECT_NO_THROW(next.load(client->LookupDataSet));
    EXPECT_FALSE(next.UseMoneyType);
    EXPECT_FALSE(next.FindLikeCustomer);
    EXPECT_TRUE(next.CanCopy);

    // A second opening shows what was saved.
    auto again = open();
    EXPECT_EQ(again->Serial(QStringLiteral("StockNO"))->prefix->text(), QStringLiteral("P4"));
    EXPECT_EQ(again->Strategy(QStringLiteral("SaleStrategyEnabled"))->days->text(), QStringLiteral("30"));
    EXPECT_FALSE(again->SwitchBox(QStringLiteral("SystemLog"))->isChecked());
}

TEST_P(SystemOptionsFormTest, SwitchesTurnedOnAreSavedAndReadAtTheNextLogin)
{
    auto form = open();
    for (const char *key : {"FindLikeCustomer", "UseMoneyType", "AutoCreateRedressal_SerialNO"})
        form->SwitchBox(QLatin1String(key))->setChecked(true);
    // The first eight characters are the part that says the save worked. value(0) gives an empty
    // string if no message came, so that fails the comparison instead of crashing.
    EXPECT_EQ(pressOk(*form).value(0).left(8), QStringLiteral("设置已经保存成功"));
    EXPECT_EQ(stored(QStringLiteral("FindLikeCustomer")), QStringLiteral("yes"));
    // The options in force stay until the next login.
    EXPECT_FALSE(client->SystemOptions()->FindLikeCustomer);
    // Several currencies with an empty table is read without complaint.
    TSystemOptions next;
    EXPECT_NO_THROW(next.load(client->LookupDataSet));
    EXPECT_TRUE(next.UseMoneyType);
    EXPECT_TRUE(next.FindLikeCustomer);
    EXPECT_TRUE(next.AutoCreateRedressal_SerialNO);
}

TEST_P(SystemOptionsFormTest, PrefixesAndLengthsAreCheckedAsTheTableSays)
{
    // `first` and `second` go to the prefixes of rows 3 and 9 and `length` to row 5; the other
    // rows keep the valid values of the fill helpers.
    struct Case
    {
        QString first, second, length;
        bool saved;
    };
    // Prefixes clash regardless of case and outer spaces, and two empty ones clash as well. A
    // length has to be a number, but 0 and -3 are accepted; "x" is not.
    const Case cases[] = {
        {"A", "a", "8", false}, {"A ", "A", "8", false}, {"", "", "8", false},
        {"A", "B", "0", true},  {"A", "B", "-3", true},  {"A", "B", "x", false},
    };
    for (const Case &c : cases) {
        // A new form for each case, while the rows saved by an earlier case stay in the database;
        // the fills below replace the prefixes and days it loads.
        auto form = open();
        fillPrefixes(*form);
        fillDays(*form);
        form->SerialRows[3].prefix->setText(c.first);
        form->SerialRows[9].prefix->setText(c.second);
        form->SerialRows[5].length->setText(c.length);
        const QStringList told = pressOk(*form);
        // Saved or refused, a press tells the user exactly one thing.
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(told.value(0).startsWith(QStringLiteral("设置已经保存成功")), c.saved)
            << c.first.toStdString() << "/" << c.second.toStdString() << "/" << c.length.toStdString() << ": "
            << told.join(u'|').toStdString();
        if (c.saved) {
            // The length is kept as it was typed: "-3" is stored as "-3".
            EXPECT_EQ(stored(QStringLiteral("ProductNO"), QStringLiteral("U_Entry")), c.length);
        }
    }
}

TEST_P(SystemOptionsFormTest, HiddenRowsKeepTheirLoadedValuesAndMissingOnesTheirDefaults)
{
    withoutOptionRows();
    // 6 and, below, 15 differ from the default length 8 and from the 9 days typed later, so a kept
    // value cannot be mistaken for another.
    option(QStringLiteral("Sale_OrderNO"), QStringLiteral("XS"), QStringLiteral("6"));
    option(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("yes"), QStringLiteral("15"));
    option(QStringLiteral("UseIntegral"), QStringLiteral("no"), QString());
    // The login with limited rights comes before open(), so the form is built for that group.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-NOSALES"), {{QStringLiteral("rcSalesManager"), 15}});
    auto form = open();
    form->show();
    EXPECT_FALSE(form->Serial(QStringLiteral("Sale_OrderNO"))->prefix->isVisible());
    EXPECT_FALSE(form->Strategy(QStringLiteral("SaleStrategyEnabled"))->days->isVisible());
    EXPECT_FALSE(form->SwitchBox(QStringLiteral("UseIntegral"))->isVisible());
    EXPECT_FALSE(form->IntegralClear->isVisible());
    // This row is visible, so the form itself is showing and the hidden serial row above is hidden
    // for its own sake.
    EXPECT_TRUE(form->Serial(QStringLiteral("CustomerNO"))->prefix->isVisible());
    fillPrefixes(*form);
    // fillPrefixes also put P2 into the hidden row; this sets the loaded prefix back so that the
    // save can be seen to keep it.
    form->Serial(QStringLiteral("Sale_OrderNO"))->prefix->setText(QStringLiteral("XS"));
    // Leaves out the hidden strategy, whose 15 days must come from its loaded row.
    for (auto &row : form->StrategyRows)
        if (row.key != QLatin1String("SaleStrategyEnabled"))
            row.days->setText(QStringLiteral("9"));
    EXPECT_EQ(pressOk(*form).value(0).left(8), QStringLiteral("设置已经保存成功"));
    EXPECT_EQ(stored(QStringLiteral("Sale_OrderNO")), QStringLiteral("XS"));
    EXPECT_EQ(stored(QStringLiteral("Sale_OrderNO"), QStringLiteral("U_Entry")), QStringLiteral("6"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled")), QStringLiteral("yes"));
    EXPECT_EQ(stored(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("U_Entry")), QStringLiteral("15"));
    EXPECT_EQ(stored(QStringLiteral("UseIntegral")), QStringLiteral("no"));
    // Hidden and missing: what is in force.
    EXPECT_EQ(stored(QStringLiteral("AutoCreateSales_SerialNO")), QStringLiteral("no"));
}

TEST_P(SystemOptionsFormTest, ThePointsResetActsAtOnceEvenWhenTheDialogIsThenCancelled)
{
    kzInsertCustomer(base(), QStringLiteral("C1"), QString(kzSystemUserId));
    // Has no condition, so the count of 1 below also shows that C1 is the only customer.
    base().exec(QStringLiteral("update Customers set Cust_Integral=50"));
    const auto withPoints = [&] {
        return base().count(QStringLiteral("select count(*) from Customers where Cust_Integral=50"));
    };
    ASSERT_EQ(withPoints(), 1);
    const qint64 before = optionRows();
    auto form = open();
    // The reset is offered with the points in use.
    EXPECT_FALSE(form->IntegralClear->isEnabled());
    // A disabled button ignores click(), so the box must be ticked before the reset can be tried.
    form->SwitchBox(QStringLiteral("UseIntegral"))->setChecked(true);
    // The answer is set beforehand, since the question is asked and answered within the click. No
    // must leave the points as they are.
    messages.answer = KzClientMessages::No;
    form->IntegralClear->click();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("你是否确定要把所有的客户积分清零?")});
    EXPECT_EQ(withPoints(), 1);
    messages.answer = KzClientMessages::Yes;
    form->IntegralClear->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("清零成功!")});
    // Leaves without saving: the points stay cleared, while the ticked UseIntegral box does not
    // reach the option rows.
    form->KzButton2->click();
    EXPECT_EQ(withPoints(), 0);
    EXPECT_EQ(optionRows(), before);
}

TEST_P(SystemOptionsFormTest, ASaveFailingAtItsLastKeyLeavesEveryRowAndTheClientsCopyAsBefore)
{
    withoutOptionRows();
    // KH differs from the P0 that fillPrefixes types for this key, so a half-finished save would
    // show.
    option(QStringLiteral("CustomerNO"), QStringLiteral("KH"), QStringLiteral("8"));
    const qint64 rowsBefore = optionRows();
    // This is the last key of the list, so a save that kept its earlier writes would leave new
    // rows behind and raise the count.
    failOnKey(QStringLiteral("SalesForecastStrategyEnabled"));
    auto form = open();
    fillPrefixes(*form);
    fillDays(*form);
    const int before = client->LookupDataSet.RecordCount();
    // Only the failure is told; a success message beside it would make the lists differ.
    EXPECT_EQ(pressOk(*form), QStringList{kzUiText(QStringLiteral("DM_DataAccessForm_SaveFailed"))});
    EXPECT_EQ(optionRows(), rowsBefore);
    EXPECT_EQ(stored(QStringLiteral("CustomerNO")), QStringLiteral("KH"));
    EXPECT_EQ(client->LookupDataSet.RecordCount(), before);
    ASSERT_TRUE(client->LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("CustomerNO")));
    EXPECT_EQ(kzFieldText(client->LookupDataSet, QStringLiteral("Entry")), QStringLiteral("KH"));
    // The form was never shown, so this rests on result(): it is still 0, which means the failed
    // save did not accept the dialog.
    EXPECT_TRUE(form->isVisible() || !form->result());
}

TEST_P(SystemOptionsFormTest, TheCurrencyAndPointsDialogsEditTheTextsThatOkSaves)
{
    auto form = open();
    // Prefixes and days are made valid now, so the press of OK at the end is not refused.
    fillPrefixes(*form);
    fillDays(*form);
    // The points dialog cancelled hands back what it was given.
    form->SwitchBox(QStringLiteral("UseIntegral"))->setChecked(true);
    form->IntegralConfigStr = QStringLiteral("AB");
    // Must be set up before the click: the click stays inside exec() until someone closes the
    // dialog, and this function does that.
    auto points = whenModalShows<TSetIntegralForm>([](TSetIntegralForm *dialog) {
        EXPECT_EQ(dialog->IntegralXMLData, QStringLiteral("AB"));
        dialog->reject();
    });
    form->IntegralConfig->click();
    // A watcher still active after the click would mean that the dialog never appeared and the
    // checks inside it never ran.
    EXPECT_FALSE(points->isActive()) << "the points dialog opened";
    EXPECT_EQ(form->IntegralConfigStr, QStringLiteral("AB"));
    // Takes the sample text away again so that OK does not save it.
    form->IntegralConfigStr.clear();
    // The currency dialog hands back its table whenever it closes (offered
    // with several currencies in use).
    form->SwitchBox(QStringLiteral("UseMoneyType"))->setChecked(true);
    auto money = whenModalShows<TSetMoneyTypeForm>([](TSetMoneyTypeForm *dialog) {
        dialog->ClientDataSet1.Append();
        dialog->ClientDataSet1.FieldByName(QStringLiteral("MoneyTypeName_CN")).setValue(QStringLiteral("美元"));
        dialog->ClientDataSet1.FieldByName(QStringLiteral("MoneyTypeName_EN")).setValue(QStringLiteral("USD"));
        dialog->ClientDataSet1.FieldByName(QStringLiteral("MoneyType_Used")).setValue(true);
        // Post completes the new record before the dialog closes, so it belongs to the table that
        // is handed back. Closing with reject() makes no difference to that.
        dialog->ClientDataSet1.Post();
        dialog->reject();
    });
    form->MoneyTypeConfig->click();
    ASSERT_FALSE(form->MoneyTypeConfigStr.isEmpty());
    KzDataSet currencies;
    // Decoded and searched by name, so the test does not depend on how the table is written as
    // text.
    KzMoneyTypes::decode(form->MoneyTypeConfigStr, currencies);
    EXPECT_TRUE(currencies.Locate(QStringLiteral("MoneyTypeName_EN"), QStringLiteral("USD")));
    EXPECT_EQ(pressOk(*form).value(0).left(8), QStringLiteral("设置已经保存成功"));
    EXPECT_EQ(stored(QStringLiteral("MoneyTypeConfig")), form->MoneyTypeConfigStr);
}

TEST_P(SystemOptionsFormTest, ThePagesAsShown)
{
    auto form = open();
    // A fixed size keeps the pictures alike from run to run; they are stored and not compared, and
    // the title is the one thing checked.
    form->resize(640, 480);
    form->show();
    for (int page = 0; page < 3; ++page) {
        form->PageControl->setCurrentIndex(page);
        keepPicture(*form, QStringLiteral("SystemOptionsForm-%1.png").arg(page));
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("系统选项"));
}

// Each test above runs twice, once on SQLite and once on PostgreSQL, so SQL in the helpers must
// suit both or branch as failOnKey does.
INSTANTIATE_TEST_SUITE_P(Roads, SystemOptionsFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
