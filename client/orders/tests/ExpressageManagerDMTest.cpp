// The courier module's data module on a local SQLite file and on the
// throwaway PostgreSQL: what the consignment lists show a user, the courier
// deletion with its consignments, and the operations other modules call
// through the sales face (the dialogs stood in for).
#include <gtest/gtest.h>

#include <optional>

#include "ExpressageTestClient.h"
#include "client/orders/tests/ExpressagePlays.h"

#include "client/orders/OrdersCommandNames.h"

namespace {

using U = KzStandardCustomers;

class ExpressageManagerDMTest : public ExpressageTestClient
{
protected:
    void SetUp() override
    {
        ExpressageTestClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The dialog as the commands open it: what it was opened with, and
        // the row left as a cancelled dialog leaves it.
        consignments.emplace(consignmentEditor([this](KzDataSet &list, TSelectType kind, const QString &logname) {
            // The values are copied before Cancel, while the list still stands on the row being
            // inserted or edited.
            opened << Opened{list.CurrentValues(), kind, logname};
            list.Cancel();
            list.CancelUpdates();
        }));
    }
    std::optional<KzRequestPlay<KzConsignmentEditing>> consignments;

    // One opening of the dialog: a copy of the row as it was handed over, the kind, and the log
    // name passed by the caller.
    struct Opened
    {
        QVariantMap row;
        TSelectType kind;
        QString logname;
    };
    // Openings in the order they happened. A test that counts them again has to clear the list
    // first.
    QList<Opened> opened;
};

// ---------------------------------------------------------------- lists

TEST_P(ExpressageManagerDMTest, TheListsHoldTheConsignmentsOfPartiesTheUserMaySee)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // 李四 (U-B) is in the data scope of the user's group; 张三 (U-A) is not.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-B")},
                 {QStringLiteral("User_ID"), U::userB},
                 {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
    // C2 and HA become visible by sharing alone, each through the user list of its own kind of
    // party.
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_ID"), QStringLiteral("C2"));
    share(QStringLiteral("Channel_UserList"), QStringLiteral("Channel_ID"), QStringLiteral("HA"));
    struct Case
    {
        const char *id;
        const char *party; // "" none
        bool listed;
    };
    // The id names the reason for the result. A blank party and an unknown one differ: K-NONE is
    // listed, while K-UNKNOWN, whose key ZZ matches no party, is hidden. Seven of the ten rows are
    // expected.
    const QList<Case> cases = {
        {"K-NONE", "", true},       {"K-OWN-C", "CS", true},    {"K-A-C1", "C1", false}, {"K-SHARED-C2", "C2", true},
        {"K-SCOPE-C3", "C3", true}, {"K-OWN-P", "PS", true},    {"K-A-P", "PA", false},  {"K-OWN-H", "HS", true},
        {"K-SHARED-H", "HA", true}, {"K-UNKNOWN", "ZZ", false},
    };
    QStringList expected;
    for (const Case &c : cases) {
        // All go to EA, the courier the module starts on. The first list covers only the current
        // courier and the second covers all of them, so one expected result serves both.
        consign({QString::fromLatin1(c.id), QStringLiteral("EA"), QString::fromLatin1(c.party)});
        if (c.listed)
            expected << QString::fromLatin1(c.id);
    }
    // QStringList compares in order, and the cases are not written in id order: K-OWN-P comes
    // before K-OWN-H above.
    expected.sort();
    TExpressageManagerDMForm &dm = couriersModule();
    dm.GetConsignment();
    EXPECT_EQ(ids(dm.ConsignmentDataSet, QStringLiteral("Consignment_ID")), expected);
    dm.GetConsignment_1();
    EXPECT_EQ(ids(dm.ConsignmentDataSet1, QStringLiteral("Consignment_ID")), expected);
}

TEST_P(ExpressageManagerDMTest, ThePageOfOneCourierFollowsTheCurrentCourier)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One consignment for each courier, both without a party, so that only the courier can decide
    // which list shows them.
    consign({"K-EA", "EA", ""});
    consign({"K-EB", "EB", ""});
    TExpressageManagerDMForm &dm = couriersModule();
    // Made on first use, it stands on the first courier; the list of every
    // courier is open and empty until searched.
    EXPECT_EQ(kzFieldText(dm.ExpressageDataSet, QStringLiteral("Expressage_ID")), QStringLiteral("EA"));
    EXPECT_TRUE(dm.ConsignmentDataSet1.Active());
    EXPECT_EQ(dm.ConsignmentDataSet1.RecordCount(), 0);
    // Moving the courier list is all the test does here; it does not call GetConsignment, so the
    // consignments have to follow by themselves.
    ASSERT_TRUE(dm.ExpressageDataSet.Locate(QStringLiteral("Expressage_ID"), QStringLiteral("EB")));
    // The list may follow with a delay, so the test polls. Active is asked first, so the ids are
    // not read from a closed list.
    ASSERT_TRUE(waitUntil([&] {
        return dm.ConsignmentDataSet.Active()
            && ids(dm.ConsignmentDataSet, QStringLiteral("Consignment_ID")) == QStringList{"K-EB"};
    }));
    // The search goes over all couriers: K-EA comes back although EB is the current one.
    dm.GetConsignment_1();
    EXPECT_EQ(ids(dm.ConsignmentDataSet1, QStringLiteral("Consignment_ID")), (QStringList{"K-EA", "K-EB"}));
}

// ---------------------------------------------------------------- couriers

TEST_P(ExpressageManagerDMTest, DeletingACourierDeletesItsConsignmentsAndOnlyThose)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // EA has one consignment with a party and one without, and EB has one of the same party CS.
    // Deleting by party instead of by courier would therefore leave K-EA-2 or take K-EB-1.
    consign({"K-EA-1", "EA", "CS"});
    consign({"K-EA-2", "EA", ""});
    consign({"K-EB-1", "EB", "CS"});
    TExpressageManagerDMForm &dm = couriersModule();
    // Set before the trigger, because the question is asked and answered while the action runs.
    messages.answer = KzClientMessages::No;
    dm.Action(QLatin1String(KzOrdersCommand::DeleteExpressage))->trigger();
    // Exactly one question is expected: the consignments that would go too are not asked about
    // separately.
    EXPECT_EQ(messages.questions,
              QStringList{kzUiText(QStringLiteral("ExpressageManagerForm_DeleteExpressageQuestion"))});
    EXPECT_EQ(stored(QStringLiteral("Expressage"), QStringLiteral("Expressage_ID"), QStringLiteral("EA")), 1);

    messages.answer = KzClientMessages::Yes;
    dm.Action(QLatin1String(KzOrdersCommand::DeleteExpressage))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("Expressage"), QStringLiteral("Expressage_ID"), QStringLiteral("EA")), 0);
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EA-1")), 0);
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EA-2")), 0);
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EB-1")), 1);
    EXPECT_EQ(stored(QStringLiteral("Expressage"), QStringLiteral("Expressage_ID"), QStringLiteral("EB")), 1);
    // The open list is read without reopening it, so the deletion must also have removed the
    // courier there.
    EXPECT_EQ(ids(dm.ExpressageDataSet, QStringLiteral("Expressage_ID")), QStringList{"EB"});
}

// ---------------------------------------------------------------- other modules

TEST_P(ExpressageManagerDMTest, ARecordedConsignmentGoesToTheCurrentCourierWithTheCallersParty)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The two calls take their texts in different orders. The first has bill number, party name,
    // log name and party key; the second has party key, party name and log name, with no bill
    // number. All are strings, so the compiler does not notice a swap.
    KzSalesFace::get().NewConsignment_1(QStringLiteral("SO0001"), QStringLiteral("客户CS"),
                                        QStringLiteral("customers_consignment"), QStringLiteral("CS"),
                                        TSelectType::stSale);
    KzSalesFace::get().NewConsignment_2(QStringLiteral("HS"), QStringLiteral("渠道HS"),
                                        QStringLiteral("channel_consignment"), TSelectType::stChannel);
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(opened.size(), 2);
    const QVariantMap &first = opened[0].row;
    EXPECT_EQ(first.value(QStringLiteral("Expressage_ID")).toString(), QStringLiteral("EA"));
    // The row carries the courier's name as well as its key, though the caller passed neither;
    // both come from the current courier.
    EXPECT_EQ(first.value(QStringLiteral("Expressage_Name")).toString(), QStringLiteral("A顺丰"));
    EXPECT_EQ(first.value(QStringLiteral("Consignment_BillNO")).toString(), QStringLiteral("SO0001"));
    EXPECT_EQ(first.value(QStringLiteral("Consignment_Cust_Name")).toString(), QStringLiteral("客户CS"));
    EXPECT_EQ(first.value(QStringLiteral("Consignment_Cust_ID")).toString(), QStringLiteral("CS"));
    EXPECT_EQ(first.value(QStringLiteral("Consignment_SendDate")).toDate(), today());
    // The key is already filled in when the dialog opens, not first on saving.
    EXPECT_EQ(first.value(QStringLiteral("Consignment_ID")).toString().size(), 36);
    EXPECT_EQ(opened[0].kind, TSelectType::stSale);
    EXPECT_EQ(opened[0].logname, QStringLiteral("customers_consignment"));
    // The second call has no bill number to pass, and the one from the first call must not carry
    // over.
    EXPECT_TRUE(opened[1].row.value(QStringLiteral("Consignment_BillNO")).toString().isEmpty());
    EXPECT_EQ(opened[1].row.value(QStringLiteral("Consignment_Cust_ID")).toString(), QStringLiteral("HS"));
    EXPECT_EQ(opened[1].kind, TSelectType::stChannel);
    EXPECT_EQ(opened[1].logname, QStringLiteral("channel_consignment"));
    // The cancelled dialog left nothing behind.
    EXPECT_EQ(couriersModule().ConsignmentDataSet.RecordCount(), 0);
}

TEST_P(ExpressageManagerDMTest, WithoutACourierNothingIsRecordedEditedOrDeleted)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Removed in the database before the module is first used, so the module opens with an empty
    // courier list.
    db().exec(QStringLiteral("delete from Expressage"));
    // The consignment exists while its courier does not, so a refusal below comes from the missing
    // courier and not from a missing row.
    consign({"K-ORPHAN", "EA", "CS"});
    KzSalesFace::get().NewConsignment_1(QStringLiteral("SO0001"), QStringLiteral("客户CS"), QString(),
                                        QStringLiteral("CS"), TSelectType::stSale);
    KzSalesFace::get().NewConsignment_2(QStringLiteral("CS"), QStringLiteral("客户CS"), QString(), TSelectType::stSale);
    KzSalesFace::get().EditConsignment_1(QStringLiteral("EA"), QStringLiteral("K-ORPHAN"), QString());
    // False tells the caller that this module has not dealt with the consignment.
    EXPECT_FALSE(KzSalesFace::get().DeleteConsignment_1(QStringLiteral("K-ORPHAN")));
    // Covers the two new consignments and the edit together, since any of them would have added an
    // entry.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(storedConsignment(QStringLiteral("K-ORPHAN")), 1);
}

TEST_P(ExpressageManagerDMTest, OnlyTheCurrentCouriersConsignmentIsDeletedHere)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Both have the same party, so the courier is the only difference that can decide the outcome.
    consign({"K-EA", "EA", "CS"});
    consign({"K-EB", "EB", "CS"});
    // Of another courier: false, no question; the caller deletes it itself.
    EXPECT_FALSE(KzSalesFace::get().DeleteConsignment_1(QStringLiteral("K-EB")));
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EB")), 1);
    // Of the current courier: asked; true also after No.
    messages.answer = KzClientMessages::No;
    EXPECT_TRUE(KzSalesFace::get().DeleteConsignment_1(QStringLiteral("K-EA")));
    EXPECT_EQ(messages.questions,
              QStringList{kzUiText(QStringLiteral("ExpressageManagerForm_DeleteConsignmentQuestion"))});
    // The true above meant that the request was dealt with, not that the row is gone: after No it
    // is still stored.
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EA")), 1);
    messages.answer = KzClientMessages::Yes;
    EXPECT_TRUE(KzSalesFace::get().DeleteConsignment_1(QStringLiteral("K-EA")));
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EA")), 0);
    EXPECT_EQ(storedConsignment(QStringLiteral("K-EB")), 1);
}

TEST_P(ExpressageManagerDMTest, TheDialogTakesTheKindOfTheConsignmentsParty)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *id;
        const char *party;
        TSelectType kind;
    };
    // One consignment for each kind of party, and one without a party, which falls back to stSale.
    const QList<Case> cases = {
        {"K-C", "CS", TSelectType::stSale},
        {"K-H", "HS", TSelectType::stChannel},
        {"K-P", "PS", TSelectType::stStockback},
        {"K-NONE", "", TSelectType::stSale},
    };
    for (const Case &c : cases)
        consign({QString::fromLatin1(c.id), QStringLiteral("EB"), QString::fromLatin1(c.party)});
    for (const Case &c : cases) {
        // Cleared in each pass, so that one entry means one opening for this case. Only the first
        // pass has to move from EA to EB; the later ones find EB already current.
        opened.clear();
        // Of the courier that is not current: it becomes current first.
        KzSalesFace::get().EditConsignment_1(QStringLiteral("EB"), QString::fromLatin1(c.id),
                                             QStringLiteral("customer_consignment"));
        ASSERT_EQ(opened.size(), 1) << c.id;
        // Making the courier current is not enough: the list must also stand on the requested
        // consignment, one of the four under EB.
        EXPECT_EQ(opened[0].row.value(QStringLiteral("Consignment_ID")).toString(), QString::fromLatin1(c.id));
        EXPECT_EQ(opened[0].kind, c.kind) << c.id;
        EXPECT_EQ(opened[0].logname, QStringLiteral("customer_consignment"));
    }
    // The cancelled dialogs do not move the module back to EA.
    EXPECT_EQ(kzFieldText(couriersModule().ExpressageDataSet, QStringLiteral("Expressage_ID")), QStringLiteral("EB"));
    // A key of no known party (no list shows such a consignment to anyone).
    EXPECT_EQ(TExpressageManagerDMForm::GetSelectTypeByCustID(QStringLiteral("ZZ")), TSelectType::stSale);
    // The window's own edit passes no log name.
    opened.clear();
    // Relies on EB still being current, with a consignment under it to edit.
    couriersModule().Action(QLatin1String(KzOrdersCommand::EditConsignment))->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].logname.isEmpty());
    // A courier the module does not list: nothing opens.
    opened.clear();
    // K-C is stored, but under EB. The unlisted courier EX alone stops the edit, and the
    // consignment is not looked up under another courier.
    KzSalesFace::get().EditConsignment_1(QStringLiteral("EX"), QStringLiteral("K-C"), QString());
    EXPECT_TRUE(opened.isEmpty());
}

// Runs each test above once per road, so an expectation has to hold on both databases.
INSTANTIATE_TEST_SUITE_P(Roads, ExpressageManagerDMTest, EXPENSE_ROADS);

} // namespace
