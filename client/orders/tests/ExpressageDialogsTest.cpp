// The consignment and courier dialogs and the two pickers, opened for real
// on a local SQLite file and on the throwaway PostgreSQL: the checks at OK in
// their order, the receiver's key kept with its name, the phone of the
// receiver's contact, the receiver from a bill, the bill picker's scope and
// the courier dialog's name checks.
#include <gtest/gtest.h>

#include "ExpressageTestClient.h"
#include "client/orders/ConsignmentEdit.h"
#include "client/orders/ExpressageEdit.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/orders/Select_Expressage.h"
#include "client/orders/Select_Sale.h"
#include "client/orders/tests/ExpressagePlays.h"
#include "client/widgets/KzGrid.h"

namespace {

using U = KzStandardCustomers;

// Drives the dialogs through the module's commands and the dialogs' own buttons. A refusal is read
// from messages.errors, a save from the database by the consignment's id or the courier's name.
// The cases build on the couriers EA (A顺丰) and EB (B圆通).
class ExpressageDialogsTest : public ExpressageTestClient
{
protected:
    // A new consignment of the current courier, as the window's command
    // appends it, shown in the dialog of the kind; `act` fills it, then OK
    // (a dialog still open after OK is cancelled). Its id.
    QString recordThroughDialog(TSelectType kind, const std::function<void(TConsignmentEditForm *)> &act)
    {
        TExpressageManagerDMForm &dm = couriersModule();
        QString id;
        // The play answers the data module's request for an editor, so it is made before the
        // command is triggered below. The kind that the request carries is ignored; the caller's
        // kind decides which dialog opens.
        KzRequestPlay<KzConsignmentEditing> consignments(
            consignmentEditor([&](KzDataSet &list, TSelectType, const QString &logname) {
                // Read while the appended row is current: a refused consignment is cancelled and
                // leaves no row to take the id from, yet callers need it to see that nothing was
                // stored.
                id = kzFieldText(list, QStringLiteral("Consignment_ID"));
                // The watch must stand before the dialog opens, since kzShowConsignmentEditor does
                // not return until the dialog is closed.
                auto watch = whenModalShows<TConsignmentEditForm>([act](TConsignmentEditForm *dialog) {
                    act(dialog);
                    dialog->KzButton1->click();
                    // Still visible after OK means that a check refused the input; Cancel then
                    // ends the modal dialog, which would otherwise keep the test waiting.
                    if (dialog->isVisible())
                        dialog->KzButton2->click();
                });
                kzShowConsignmentEditor(list, kind, logname);
            }));
        dm.Action(QLatin1String(KzOrdersCommand::NewConsignment))->trigger();
        return id;
    }
    // Writes into the row behind the dialog instead of its edits; a null QVariant empties the
    // field.
    static void set(TConsignmentEditForm *dialog, const char *field, const QVariant &value)
    {
        dialog->DataSource1->DataSet()->FieldByName(QString::fromLatin1(field)).setValue(value);
    }
    // Cust_ID takes the id of a party of other kinds too: a test files a contact of supplier PS
    // here.
    void contact(const QString &id, const QString &partyId, const QString &name, const QString &work,
                 const QString &mobile)
    {
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), id},
                     {QStringLiteral("Cust_ID"), partyId},
                     {QStringLiteral("Contact_Name"), name},
                     {QStringLiteral("Contact_PhoneWork"), work},
                     {QStringLiteral("Contact_Mobile"), mobile}});
    }
    // The party may be a customer or a channel, both held in Cust_ID. The key is the number with
    // ID- in front, so code that matched one against the other would find nothing.
    void saleOrder(const QString &no, const QString &party, bool reviewed)
    {
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), QStringLiteral("ID-") + no},
                     {QStringLiteral("Sale_Order_SerialNO"), no},
                     {QStringLiteral("Cust_ID"), party},
                     {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0}});
    }
    // Unlike a sale order here, the row carries the party's name beside its id, so a caller must
    // pass a name that fits the id.
    void stockback(const QString &no, const QString &provide, const QString &provideName, bool reviewed)
    {
        kzInsertRow(db(), QStringLiteral("Stockback"),
                    {{QStringLiteral("Stockback_ID"), QStringLiteral("ID-") + no},
                     {QStringLiteral("Stockback_SerialNO"), no},
                     {QStringLiteral("Provide_ID"), provide},
                     {QStringLiteral("Provide_Name"), provideName},
                     {QStringLiteral("Stockback_Review"), reviewed ? 1 : 0}});
    }
    // The numbers the bill picker lists for the kind, in its order.
    QStringList billNumbers(TSelectType kind)
    {
        QStringList numbers;
        auto watch = whenModalShows<TSelect_SaleForm>([&numbers](TSelect_SaleForm *picker) {
            KzDataSet &list = picker->ClientDataSet1;
            // The picker's list has the number under Sale_Order_SerialNO for a stockback as well,
            // so one loop serves the kinds.
            for (list.First(); !list.Eof(); list.Next())
                numbers << kzFieldText(list, QStringLiteral("Sale_Order_SerialNO"));
            picker->KzButton2->click();
        });
        std::unique_ptr<TSelect_SaleForm> picker(CreateForm<TSelect_SaleForm>());
        picker->FSelectType = kind;
        picker->exec();
        return numbers;
    }
    static QString caption(const char *key) { return kzUiText(QString::fromLatin1(key)); }
    // The refusal is one text with a place for the field's caption, so the same helper fits the
    // courier, the receiver and the sender.
    static QString emptyMessage(const char *captionKey)
    {
        return caption("ConsignmentEditForm_IsEmpty").arg(caption(captionKey));
    }
};

TEST_P(ExpressageDialogsTest, OKChecksCourierReceiverAndSenderInThatOrder)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *label;
        bool courier;
        const char *receiver;
        bool sender;
        const char *message; // the caption key of the refusal; nullptr: saved
    };
    // Where the order matters several inputs fail at once: "nothing" lacks all three and names the
    // courier alone, "receiver of nobody" also lacks a sender and names the receiver. 客户C1 exists
    // but is 张三's; 供应商PS is the user's own but the wrong kind for a sale.
    const QList<Case> cases = {
        {"nothing", false, "", false, "ExpressageManagerForm_Expressage_Name"},
        {"no courier", false, "客户CS", true, "ExpressageManagerForm_Expressage_Name"},
        {"receiver of nobody", true, "无此客户", false, "ExpressageManagerForm_Consignment_Cust_Name"},
        {"customer of 张三", true, "客户C1", true, "ExpressageManagerForm_Consignment_Cust_Name"},
        {"a supplier is no customer", true, "供应商PS", true, "ExpressageManagerForm_Consignment_Cust_Name"},
        {"no sender", true, "客户CS", false, "ExpressageManagerForm_User_Name"},
        {"all given", true, "客户CS", true, nullptr},
    };
    for (const Case &c : cases) {
        messages.errors.clear();
        const QString id = recordThroughDialog(TSelectType::stSale, [&](TConsignmentEditForm *dialog) {
            // The command fills in the current courier, so a case without one has to empty the
            // field. The last case sets none and is stored with EA.
            if (!c.courier)
                set(dialog, "Expressage_ID", QVariant());
            set(dialog, "Consignment_Cust_Name", QString::fromUtf8(c.receiver));
            if (c.sender)
                dialog->Edit_User_Name->setCurrentText(QStringLiteral("admin"));
        });
        if (c.message) {
            // Exactly one message: the first check that fails ends the OK, and the later ones are
            // not reported.
            EXPECT_EQ(messages.errors, QStringList{emptyMessage(c.message)}) << c.label;
            EXPECT_EQ(storedConsignment(id), 0) << c.label;
            continue;
        }
        EXPECT_TRUE(messages.errors.isEmpty()) << c.label << messages.errors.join(u'|').toStdString();
        ASSERT_EQ(storedConsignment(id), 1) << c.label;
        EXPECT_EQ(storedColumn(id, QStringLiteral("Expressage_ID")).toString(), QStringLiteral("EA"));
        EXPECT_EQ(storedColumn(id, QStringLiteral("User_Name")).toString(), QStringLiteral("admin"));
    }
}

TEST_P(ExpressageDialogsTest, TheReceiversKeyFollowsItsNameOfTheDialogsKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        TSelectType kind;
        const char *receiver;
        const char *key; // nullptr: refused
    };
    // The two refusals differ: 供应商PA is of the right kind but belongs to 张三, while 客户CS is the
    // user's own but no channel.
    const QList<Case> cases = {
        {TSelectType::stSale, "客户CS", "CS"},           {TSelectType::stStockback, "供应商PS", "PS"},
        {TSelectType::stStockback, "供应商PA", nullptr}, {TSelectType::stChannel, "渠道HS", "HS"},
        {TSelectType::stChannel, "客户CS", nullptr},
    };
    for (const Case &c : cases) {
        messages.errors.clear();
        const QString id = recordThroughDialog(c.kind, [&](TConsignmentEditForm *dialog) {
            // A key left from another party is replaced by the named one's.
            set(dialog, "Consignment_Cust_ID", QStringLiteral("C1"));
            set(dialog, "Consignment_Cust_Name", QString::fromUtf8(c.receiver));
            dialog->Edit_User_Name->setCurrentText(QStringLiteral("admin"));
        });
        if (!c.key) {
            EXPECT_EQ(messages.errors, QStringList{emptyMessage("ExpressageManagerForm_Consignment_Cust_Name")})
                << c.receiver;
            continue;
        }
        ASSERT_EQ(storedConsignment(id), 1) << c.receiver;
        EXPECT_EQ(storedColumn(id, QStringLiteral("Consignment_Cust_ID")).toString(), QString::fromLatin1(c.key));
    }
}

TEST_P(ExpressageDialogsTest, APhoneComesOnlyFromAContactOfTheReceiver)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    contact(QStringLiteral("T1"), QStringLiteral("CS"), QStringLiteral("王五"), QStringLiteral("010-1"),
            QStringLiteral("139"));
    contact(QStringLiteral("T2"), QStringLiteral("CS"), QStringLiteral("赵六"), QString(), QStringLiteral("138"));
    contact(QStringLiteral("T3"), QStringLiteral("CS"), QStringLiteral("钱七"), QString(), QString());
    contact(QStringLiteral("T4"), QStringLiteral("C1"), QStringLiteral("孙八"), QStringLiteral("021-9"), QString());
    contact(QStringLiteral("T5"), QStringLiteral("PS"), QStringLiteral("周九"), QStringLiteral("0755-3"), QString());
    struct Case
    {
        TSelectType kind;
        const char *receiver;
        const char *contactName;
        const char *phone;
    };
    // The work number comes first, then the mobile, joined by a comma: 010-1 and 139 give
    // 010-1,139. 赵六 has no work number and gives 138 without a comma. 周九 is passed over for 客户CS
    // but found for 供应商PS, the party the contact is filed under.
    const QList<Case> cases = {
        {TSelectType::stSale, "客户CS", "王五", "010-1,139"},     {TSelectType::stSale, "客户CS", "赵六", "138"},
        {TSelectType::stSale, "客户CS", "钱七", "留言"}, // no number: left as typed
        {TSelectType::stSale, "客户CS", "孙八", "留言"}, // another customer's contact
        {TSelectType::stSale, "客户CS", "周九", "留言"}, // a supplier's contact
        {TSelectType::stStockback, "供应商PS", "周九", "0755-3"},
    };
    for (const Case &c : cases) {
        // The order matters: the receiver goes in first because the contact is looked up under it,
        // then the phone, and the contact last, so that a number found replaces 留言 and a failed
        // lookup leaves it.
        const QString id = recordThroughDialog(c.kind, [&](TConsignmentEditForm *dialog) {
            set(dialog, "Consignment_Cust_Name", QString::fromUtf8(c.receiver));
            set(dialog, "Consignment_Phone", QStringLiteral("留言"));
            dialog->Edit_User_Name->setCurrentText(QStringLiteral("admin"));
            set(dialog, "Consignment_Contact", QString::fromUtf8(c.contactName));
        });
        ASSERT_EQ(storedConsignment(id), 1) << c.contactName << messages.errors.join(u'|').toStdString();
        EXPECT_EQ(storedColumn(id, QStringLiteral("Consignment_Phone")).toString(), QString::fromUtf8(c.phone))
            << c.contactName;
    }
}

TEST_P(ExpressageDialogsTest, TheReceiverComesFromTheBillOfTheDialogsKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    saleOrder(QStringLiteral("SO-C"), QStringLiteral("CS"), true);
    saleOrder(QStringLiteral("SO-H"), QStringLiteral("HS"), true);
    stockback(QStringLiteral("SB-P"), QStringLiteral("PS"), QStringLiteral("供应商PS"), true);
    struct Case
    {
        TSelectType kind;
        const char *bill;
        const char *receiver;
    };
    // The order SO-C holds just the id CS, from which the name 客户CS is found. NO-SUCH is no bill,
    // so the receiver typed before, 留空, stays.
    const QList<Case> cases = {
        {TSelectType::stSale, "SO-C", "客户CS"},
        {TSelectType::stChannel, "SO-H", "渠道HS"},
        {TSelectType::stStockback, "SB-P", "供应商PS"},
        {TSelectType::stSale, "NO-SUCH", "留空"},
    };
    for (const Case &c : cases) {
        QString shown;
        recordThroughDialog(c.kind, [&](TConsignmentEditForm *dialog) {
            set(dialog, "Consignment_Cust_Name", QStringLiteral("留空"));
            set(dialog, "Consignment_BillNO", QString::fromLatin1(c.bill));
            dialog->FillReceiverFromBill();
            // Taken inside the callback, as the dialog is closed by the time recordThroughDialog
            // returns, and from the edit, which is what the user sees.
            shown = dialog->Edit_Consignment_Cust_Name->text();
            set(dialog, "Expressage_ID", QVariant()); // refused: nothing saved
        });
        EXPECT_EQ(shown, QString::fromUtf8(c.receiver)) << c.bill;
    }
}

TEST_P(ExpressageDialogsTest, ACancelledNewConsignmentLeavesNoRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TExpressageManagerDMForm &dm = couriersModule();
    // recordThroughDialog presses OK, so this test brings its own play, which fills a field and
    // presses Cancel. Here the request's kind is passed on to the dialog.
    KzRequestPlay<KzConsignmentEditing> consignments(
        consignmentEditor([](KzDataSet &list, TSelectType kind, const QString &log) {
            auto watch = whenModalShows<TConsignmentEditForm>([](TConsignmentEditForm *dialog) {
                // The row holds a typed value when Cancel comes, so the test covers dropping a
                // changed row, not just an untouched one.
                dialog->DataSource1->DataSet()->FieldByName(QStringLiteral("Consignment_NO")).setAsString("X1");
                dialog->KzButton2->click();
            });
            kzShowConsignmentEditor(list, kind, log);
        }));
    dm.Action(QLatin1String(KzOrdersCommand::NewConsignment))->trigger();
    // Cancel has to take the appended row out of the list and end the editing, besides storing
    // nothing. The count below spans the whole table, as no consignment was stored before.
    EXPECT_EQ(dm.ConsignmentDataSet.RecordCount(), 0);
    EXPECT_FALSE(kzEditing(dm.ConsignmentDataSet));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Consignment")), 0);
}

// ---------------------------------------------------------------- pickers

TEST_P(ExpressageDialogsTest, TheBillPickerListsReviewedDocumentsOfPartiesTheUserMaySee)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // C2 is 张三's customer; the share makes its order visible, while C1, with the same owner and no
    // share, stays out.
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_ID"), QStringLiteral("C2"));
    saleOrder(QStringLiteral("SO-1-OWN"), QStringLiteral("CS"), true);
    saleOrder(QStringLiteral("SO-2-OPEN"), QStringLiteral("CS"), false);
    saleOrder(QStringLiteral("SO-3-ZHANG"), QStringLiteral("C1"), true);
    saleOrder(QStringLiteral("SO-4-SHARED"), QStringLiteral("C2"), true);
    saleOrder(QStringLiteral("SO-5-CHANNEL"), QStringLiteral("HS"), true);
    saleOrder(QStringLiteral("SO-6-ZHANGS-CHANNEL"), QStringLiteral("HA"), true);
    stockback(QStringLiteral("SB-1-OWN"), QStringLiteral("PS"), QStringLiteral("供应商PS"), true);
    stockback(QStringLiteral("SB-2-OPEN"), QStringLiteral("PS"), QStringLiteral("供应商PS"), false);
    stockback(QStringLiteral("SB-3-ZHANG"), QStringLiteral("PA"), QStringLiteral("供应商PA"), true);
    // From the highest number down: 6 is of 张三's channel, 3 of 张三's unshared customer and 2 is
    // unreviewed, which leaves 5, 4 and 1.
    const QStringList orders = {"SO-5-CHANNEL", "SO-4-SHARED", "SO-1-OWN"};
    EXPECT_EQ(billNumbers(TSelectType::stSale), orders);
    // The sale and the channel kind list the same orders: a channel's order shows under sales and
    // a customer's under channels.
    EXPECT_EQ(billNumbers(TSelectType::stChannel), orders);
    EXPECT_EQ(billNumbers(TSelectType::stStockback), QStringList{"SB-1-OWN"});
}

TEST_P(ExpressageDialogsTest, ThePickersStandOnTheGivenRowAndCancelChoosesNothing)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    saleOrder(QStringLiteral("SO-1"), QStringLiteral("CS"), true);
    saleOrder(QStringLiteral("SO-2"), QStringLiteral("CS"), true);
    struct Case
    {
        const char *given;
        bool ok;
        // What SelectNO holds after exec(). OK takes the row the picker stands on: SO-1 when that
        // was given, but the first row, SO-2, for SO-9, which is not listed. Cancel leaves the
        // given number, even SO-9.
        const char *result;
    };
    // The list runs from the highest number down.
    const QList<Case> cases = {
        {"SO-1", true, "SO-1"},  {"", true, "SO-2"},      {"SO-9", true, "SO-2"},
        {"SO-1", false, "SO-1"}, {"SO-9", false, "SO-9"},
    };
    for (const Case &c : cases) {
        auto watch = whenModalShows<TSelect_SaleForm>(
            [&c](TSelect_SaleForm *picker) { (c.ok ? picker->KzButton1 : picker->KzButton2)->click(); });
        std::unique_ptr<TSelect_SaleForm> picker(CreateForm<TSelect_SaleForm>());
        picker->SelectNO = QString::fromLatin1(c.given);
        picker->exec();
        EXPECT_EQ(picker->SelectNO, QString::fromLatin1(c.result)) << c.given << c.ok;
    }

    // The courier picker: on the given courier; Cancel names none.
    for (const bool ok : {true, false}) {
        auto watch = whenModalShows<TSelect_ExpressageForm>(
            [ok](TSelect_ExpressageForm *picker) { (ok ? picker->KzButton1 : picker->KzButton2)->click(); });
        std::unique_ptr<TSelect_ExpressageForm> picker(CreateForm<TSelect_ExpressageForm>());
        picker->SelectNO = QStringLiteral("EA");
        picker->exec();
        // OK fills SelectName and Cancel leaves it empty; SelectNO cannot tell the two apart, as
        // it holds the given EA both times.
        EXPECT_EQ(picker->SelectName, ok ? QStringLiteral("A顺丰") : QString());
        EXPECT_EQ(picker->SelectNO, QStringLiteral("EA"));
    }
}

// The courier picker lists the couriers by name from the first to the last,
// as the courier window does, whatever order they were stored in.
TEST_P(ExpressageDialogsTest, TheCourierPickerListsTheCouriersByNameAscending)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Stored last but first by name, so a list in the order of storing would put 0韵达 at the end.
    courier(QStringLiteral("E0"), QStringLiteral("0韵达"));
    QStringList names;
    auto watch = whenModalShows<TSelect_ExpressageForm>([&names](TSelect_ExpressageForm *picker) {
        KzDataSet &list = picker->ClientDataSet1;
        for (list.First(); !list.Eof(); list.Next())
            names << kzFieldText(list, QStringLiteral("Expressage_Name"));
        picker->KzButton2->click();
    });
    std::unique_ptr<TSelect_ExpressageForm> picker(CreateForm<TSelect_ExpressageForm>());
    picker->exec();
    EXPECT_EQ(names, (QStringList{QStringLiteral("0韵达"), QStringLiteral("A顺丰"), QStringLiteral("B圆通")}));
}

// ---------------------------------------------------------------- couriers

TEST_P(ExpressageDialogsTest, ACourierNeedsANameNoOtherCourierHas)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TExpressageManagerDMForm &dm = couriersModule();
    struct Case
    {
        bool isNew;
        const char *name;
        const char *message; // nullptr: saved
    };
    // A name of spaces counts as empty. Renaming EA to B圆通 collides with EB, while saving EA under
    // its own name passes, so the check leaves out the row being edited.
    const QList<Case> cases = {
        {true, "", "ExpressageEditForm_IsEmpty"},
        {true, "   ", "ExpressageEditForm_IsEmpty"},
        {true, "B圆通", "ExpressageEditForm_IsExisted"},
        {true, "C中通", nullptr},
        {false, "B圆通", "ExpressageEditForm_IsExisted"}, // EA renamed as EB
        {false, "A顺丰", nullptr},                        // its own name again
    };
    for (const Case &c : cases) {
        messages.errors.clear();
        // The edit command works on the current courier, and the case before may have left another
        // row current, such as the new C中通.
        ASSERT_TRUE(dm.ExpressageDataSet.Locate(QStringLiteral("Expressage_ID"), QStringLiteral("EA")));
        auto watch = whenModalShows<TExpressageEditForm>([&c](TExpressageEditForm *dialog) {
            dialog->DataSource1->DataSet()
                ->FieldByName(QStringLiteral("Expressage_Name"))
                .setAsString(QString::fromUtf8(c.name));
            dialog->DataSource1->DataSet()
                ->FieldByName(QStringLiteral("Expressage_Price"))
                .setAsString(QStringLiteral("首重10元，续重5元/kg"));
            dialog->KzButton1->click();
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        dm.Action(QString::fromLatin1(c.isNew ? KzOrdersCommand::NewExpressage : KzOrdersCommand::EditExpressage))
            ->trigger();
        const qint64 named =
            db().count(QStringLiteral("select count(*) from Expressage where Expressage_Name=%1").arg(db().p(1)),
                       {QString::fromUtf8(c.name)});
        if (c.message) {
            EXPECT_EQ(messages.errors, QStringList{caption(c.message)}) << c.name;
            // B圆通 is already stored once, by EB, so a count of 2 would mean that the duplicate got
            // through. A blank name may have no row, hence at most 1 and not exactly 1.
            EXPECT_LE(named, 1) << c.name;
            continue;
        }
        EXPECT_TRUE(messages.errors.isEmpty()) << c.name << messages.errors.join(u'|').toStdString();
        // For C中通 the one row is the new courier; for A顺丰 it is still EA, so saving the edit added
        // no second row.
        EXPECT_EQ(named, 1) << c.name;
    }
    // The new courier keeps its maker and its price list as text.
    const KzDataPacket made = queryDb(
        db(),
        QStringLiteral("select User_ID, Expressage_Price from Expressage where Expressage_Name=%1").arg(db().p(1)),
        {QStringLiteral("C中通")});
    ASSERT_EQ(made.rows.size(), 1);
    // The test does not fill User_ID; the new courier gets the id of the logged-in user.
    EXPECT_EQ(made.rows[0][0].toString(), me());
    EXPECT_EQ(made.rows[0][1].toString(), QStringLiteral("首重10元，续重5元/kg"));
    // EA, EB and C中通: the refused new couriers left no row in the list.
    EXPECT_EQ(dm.ExpressageDataSet.RecordCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Roads, ExpressageDialogsTest, EXPENSE_ROADS);

} // namespace
