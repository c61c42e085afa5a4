// The contract dialog's save on both databases: the six checks in order,
// numbering claimed in the save's unit, the typed party deciding, the link
// to a sale order saved with the contract, a contract reviewed meanwhile;
// the dialog itself offscreen (read-only when reviewed, tab rights).
#include <atomic>
#include <string>
#include <thread>

#include "ContractManagerDMFixture.h"
#include "OtherClientClaims.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/pipeline/ContractEdit.h"
#include "client/pipeline/ContractSaving.h"
#include "common/engine/TKzRemoteObject.h"

#include <QPushButton>
#include <QScopeGuard>

namespace {

// Saves contracts through kzSaveContract and runs TContractEditForm on rows of the same module
// list. The usual path is newRow, which appends an open row, then save, which wraps that row in a
// request and returns the error text or an empty string, then one or count to read the tables. The
// save helper uses dm directly, so module or newRow has to be called before it. Every test starts
// from contract K7 numbered HT0007, which makes HT0008 the next number to be claimed. A refused
// row stays in the shared list until it is discarded.
class ContractEditTest : public ContractManagerDMFixture
{
protected:
    // The base part comes first because it provides the client and the database. Without a client
    // there is nothing to set up, so the rest is left out.
    void SetUp() override
    {
        ContractManagerDMFixture::SetUp();
        if (!client)
            return;
        // Prefix HT and four digits give numbers such as HT0007. Automatic numbering starts
        // switched off, so a typed number is kept unless a test turns the option on.
        client->SystemOptions()->ContractNOPrefix = QStringLiteral("HT");
        client->SystemOptions()->ContractNOLength = 4;
        client->SystemOptions()->AutoCreateContract_SerialNO = false;
        addContract(QStringLiteral("K7"), QStringLiteral("C1"), QStringLiteral("旧合同"), false,
                    {{QStringLiteral("Contract_SerialNO"), QStringLiteral("HT0007")}});
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商甲")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("H1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道甲")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
    }
    bool isPg() const { return GetParam() != TestRoad::LocalSqlite; }

    // A new contract row of the module's list, filled as the dialog would.
    KzDataSet &newRow(TContractType type, const KzTestRow &fields)
    {
        // Makes the module on first use and after dm has been reset. The returned reference is the
        // module's one contract list, so a later call returns the same data set standing on
        // another row.
        TContractManagerDMForm &m = dm ? *dm : module();
        KzDataSet &ds = m.ContractDataSet;
        ds.Append();
        ds.FieldByName(QStringLiteral("Contract_ID")).setValue(NewGUIDText());
        ds.FieldByName(QStringLiteral("Contract_Reviewed")).setValue(false);
        ds.FieldByName(QStringLiteral("Contract_SType")).setValue(int(type));
        // The caller's fields come last and can therefore override the defaults above. The row is
        // not posted here; it is handed over still open, as a dialog would hold it.
        for (const auto &[k, v] : fields)
            ds.FieldByName(k).setValue(v);
        return ds;
    }
    // The contract type is read back from the row, so request and row cannot disagree. The party
    // is the text in the dialog's box and is passed apart from the row's Cust_ID, which lets a
    // test make the two differ.
    QString save(KzDataSet &ds, const QString &party, TContractEditType type = cetNew,
                 const QString &saleOrder = QString())
    {
        KzContractEditRequest request;
        request.DataSet = &ds;
        request.ContractType = TContractType(kzFieldValue(ds, QStringLiteral("Contract_SType")).toInt());
        request.EditType = type;
        request.Sale_Order_ID = saleOrder;
        request.SaleDataSet = &dm->ContractSaleDataSet;
        return errorOf([&] { kzSaveContract(request, party); });
    }
    QString one(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? QStringLiteral("<none>") : rows.rows.value(0).value(0).toString();
    }
};

// A fixed day at midnight, so the results do not depend on when the tests run.
const QVariant kToday = QDateTime(QDate(2026, 12, 14), QTime());

// Each check in its order: the first that fails names the fault, and
// nothing is stored.
TEST_P(ContractEditTest, TheSixChecksRunInOrder)
{
    kzInsertCustomer(db(), QStringLiteral("GONE"), KzStandardCustomers::userA);
    // The cases build on each other: a party but no name, a name but no date, then a date with a
    // number already taken. Each thus gets past the earlier checks and stops at its own. The last
    // two succeed with the party's name alone and one of the two dates, so either date is enough.
    const struct
    {
        const char *what;
        TContractType type;
        KzTestRow fields;
        QString party;
        QString error; // empty: saved
    } cases[] = {
        {"no party",
         crtCustomer,
         {{QStringLiteral("Contract_Name"), QStringLiteral("甲")}},
         QString(),
         QStringLiteral("请先选择签约方！")},
        {"an unknown party name",
         crtCustomer,
         {{QStringLiteral("Contract_Name"), QStringLiteral("甲")}},
         QStringLiteral("无此客户"),
         QStringLiteral("请先选择签约方！")},
        {"a customer's name for a supplier's contract",
         crtProvide,
         {{QStringLiteral("Contract_Name"), QStringLiteral("甲")}},
         QStringLiteral("客户C1"),
         QStringLiteral("请先选择签约方！")},
        {"no name",
         crtCustomer,
         {{QStringLiteral("Cust_ID"), QStringLiteral("C1")}},
         QStringLiteral("客户C1"),
         QStringLiteral("合同名称不能为空！")},
        {"no date",
         crtCustomer,
         {{QStringLiteral("Cust_ID"), QStringLiteral("C1")}, {QStringLiteral("Contract_Name"), QStringLiteral("甲")}},
         QStringLiteral("客户C1"),
         QStringLiteral("生效日期和签约日期不能为空，请检查！")},
        {"a number another contract holds",
         crtCustomer,
         {{QStringLiteral("Cust_ID"), QStringLiteral("C1")},
          {QStringLiteral("Contract_Name"), QStringLiteral("甲")},
          {QStringLiteral("Contract_SignDate"), kToday},
          {QStringLiteral("Contract_SerialNO"), QStringLiteral("HT0007")}},
         QStringLiteral("客户C1"),
         QStringLiteral("该合同已经存在！")},
        {"a party gone meanwhile",
         crtCustomer,
         {{QStringLiteral("Cust_ID"), QStringLiteral("NOT-THERE")},
          {QStringLiteral("Contract_Name"), QStringLiteral("甲")},
          {QStringLiteral("Contract_SignDate"), kToday}},
         QStringLiteral("客户C1"),
         QStringLiteral("该客户已不存在，请检查！")},
        {"a picked party whose name was typed over with nothing known",
         crtCustomer,
         {{QStringLiteral("Cust_ID"), QStringLiteral("C1")},
          {QStringLiteral("Contract_Name"), QStringLiteral("甲")},
          {QStringLiteral("Contract_InureDate"), kToday}},
         QStringLiteral("客户X"),
         QStringLiteral("请先选择签约方！")},
        {"only an effective date and a supplier found by name",
         crtProvide,
         {{QStringLiteral("Contract_Name"), QStringLiteral("甲")}, {QStringLiteral("Contract_InureDate"), kToday}},
         QStringLiteral("供应商甲"),
         QString()},
        {"a channel by name",
         crtChannel,
         {{QStringLiteral("Contract_Name"), QStringLiteral("乙")}, {QStringLiteral("Contract_SignDate"), kToday}},
         QStringLiteral("渠道甲"),
         QString()},
    };
    module();
    // The count starts with the contract from SetUp already in it and goes up just for the cases
    // expected to save.
    int stored = count(QStringLiteral("select count(*) from Contract"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KzDataSet &ds = newRow(c.type, c.fields);
        EXPECT_EQ(save(ds, c.party), c.error);
        // A refused row is still open in the shared list. It is dropped here so that the next case
        // does not append beside it.
        if (c.error.isEmpty())
            ++stored;
        else
            kzDiscardChanges(ds);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), stored);
    }
    // The row was given no Cust_ID. H1 can only have come from looking up the typed name 渠道甲 among
    // the channels.
    EXPECT_EQ(one(QStringLiteral("select Cust_ID from Contract where Contract_Name = '乙'")), QStringLiteral("H1"));
    EXPECT_EQ(one(QStringLiteral("select Contract_SType from Contract where Contract_Name = '乙'")),
              QStringLiteral("2"));
}

// Numbering: the next after HT0007 is HT0008; a typed number is held when
// the option is off and replaced when it is on; an edit keeps its number.
TEST_P(ContractEditTest, NumbersAreClaimedInTheSave)
{
    // The order of the cases matters. The first takes HT0008; A-100 is kept and uses up no number
    // of the series; the third therefore gets HT0009 in place of the typed A-200.
    const struct
    {
        const char *what;
        bool automatic;
        QString typed;
        QString saved;
    } cases[] = {
        {"nothing typed", false, QString(), QStringLiteral("HT0008")},
        {"a typed number held", false, QStringLiteral("A-100"), QStringLiteral("A-100")},
        {"a typed number replaced", true, QStringLiteral("A-200"), QStringLiteral("HT0009")},
    };
    module();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        client->SystemOptions()->AutoCreateContract_SerialNO = c.automatic;
        // The case's text doubles as the contract name, so each saved row can be found again
        // without knowing its number.
        const QString name = QString::fromLatin1(c.what);
        KzDataSet &ds = newRow(crtCustomer,
                               {{QStringLiteral("Contract_Name"), name},
                                {QStringLiteral("Contract_SignDate"), kToday},
                                {QStringLiteral("Contract_SerialNO"), c.typed}});
        EXPECT_EQ(save(ds, QStringLiteral("客户C1")), QString());
        EXPECT_EQ(one(QStringLiteral("select Contract_SerialNO from Contract where Contract_Name = '%1'").arg(name)),
                  c.saved);
    }
    // The typed party decides: picked C1, the box says 客户C3.
    ASSERT_TRUE(dm->ContractDataSet.Locate(QStringLiteral("Contract_SerialNO"), QStringLiteral("A-100")));
    dm->ContractDataSet.Edit();
    dm->ContractDataSet.FieldByName(QStringLiteral("Contract_Memo")).setValue(QStringLiteral("改"));
    EXPECT_EQ(save(dm->ContractDataSet, QStringLiteral("客户C3"), cetEdit), QString());
    // The memo was the one field changed in the row, so C3 shows that the save itself replaced the
    // party with the one named in the box.
    EXPECT_EQ(one(QStringLiteral("select Cust_ID from Contract where Contract_SerialNO = 'A-100'")),
              QStringLiteral("C3"));
    EXPECT_TRUE(customers.synced.contains(
        QStringLiteral("contract %1 1").arg(kzFieldText(dm->ContractDataSet, QStringLiteral("Contract_ID")))));
}

// Two clients saving new contracts at once never store one number twice.
TEST_P(ContractEditTest, TwoClientsClaimingAtOnceNeverShareANumber)
{
    constexpr int kEach = 8;
    module();
    // The other client claims from the same series, with the same prefix and length, while the
    // loop below saves. Each number it gets goes into a contract of its own, so a number handed
    // out twice would end up in two rows.
    KzOtherClientClaims other(
        *folder.db, {QStringLiteral("ContractNO"), QStringLiteral("HT"), 4}, kEach, [](int i, const QString &no) {
            return QStringLiteral("insert into Contract (Contract_ID, Contract_Name, Contract_SerialNO) "
                                  "values ('OTHER-%1', '别的合同', '%2')")
                .arg(i)
                .arg(no);
        });
    for (int i = 0; i < kEach; ++i) {
        KzDataSet &ds = newRow(crtCustomer,
                               {{QStringLiteral("Contract_Name"), QStringLiteral("本合同")},
                                {QStringLiteral("Contract_SignDate"), kToday}});
        EXPECT_EQ(save(ds, QStringLiteral("客户C1")), QString());
    }
    // The other client must have finished before anything is counted; otherwise its last inserts
    // could be missing from one count and present in the other.
    ASSERT_TRUE(other.join()) << other.error();
    // Eight contracts from each side and K7 make 17 rows. The distinct count must also be 17: a
    // shared number would lower it, and so would a contract without a number, since SQL leaves
    // nulls out of that count.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 2 * kEach + 1);
    EXPECT_EQ(count(QStringLiteral("select count(distinct Contract_SerialNO) from Contract")), 2 * kEach + 1);
}

// A new contract made from a sale order stores the link in the same save;
// an edit of a contract reviewed meanwhile is refused and stays unsaved.
TEST_P(ContractEditTest, TheLinkIsSavedWithTheContractAndAReviewedOneIsNotChanged)
{
    addRow("Sale_Order",
           {{QStringLiteral("Sale_Order_ID"), QStringLiteral("S1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
            {QStringLiteral("Sale_Order_Review"), false}});
    TContractManagerDMForm &m = module();
    // Loads the sale order links for an id that no contract has, so the link list handed over with
    // the save starts empty and the link found later was made by the save.
    m.LoadContractDetail(CMSales, NewGUIDText());
    KzDataSet &ds = newRow(crtCustomer,
                           {{QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                            {QStringLiteral("Contract_Name"), QStringLiteral("来自订单")},
                            {QStringLiteral("Contract_SignDate"), kToday}});
    const QString id = kzFieldText(ds, QStringLiteral("Contract_ID"));
    EXPECT_EQ(save(ds, QStringLiteral("客户C1"), cetNew, QStringLiteral("S1")), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_SalesList where Sale_Order_ID = 'S1' and "
                                   "Contract_ID = '%1'")
                        .arg(id)),
              1);

    ASSERT_TRUE(m.ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("K7")));
    // Written directly to the database, behind the module's back. The loaded row still says
    // unreviewed, as it would if another user had reviewed the contract meanwhile, so the save has
    // to look at the stored state.
    db().exec(QStringLiteral("update Contract set Contract_Reviewed = %1 where Contract_ID = 'K7'").arg(1));
    m.ContractDataSet.Edit();
    m.ContractDataSet.FieldByName(QStringLiteral("Contract_Name")).setValue(QStringLiteral("改名"));
    EXPECT_EQ(save(m.ContractDataSet, QStringLiteral("客户C1"), cetEdit), QStringLiteral("该合同已经审核，不能删除！"));
    EXPECT_EQ(one(QStringLiteral("select Contract_Name from Contract where Contract_ID = 'K7'")),
              QStringLiteral("旧合同"));
    EXPECT_TRUE(kzEditing(m.ContractDataSet)) << "the dialog stays open with the row unsaved";
}

// The party kinds are stored 0 customer, 1 supplier, 2 channel but the
// type-ahead counts 0 customer, 1 channel, 2 supplier.
TEST_P(ContractEditTest, TheTypeAheadListsThePartiesOfTheContractsKind)
{
    // Because the two numberings differ, the kinds have to be matched by name. Casting the stored
    // 1 of a supplier's contract would make the type-ahead list channels.
    EXPECT_EQ(kzContractTypeAheadKind(crtCustomer), fltCustomer);
    EXPECT_EQ(kzContractTypeAheadKind(crtProvide), fltProvide);
    EXPECT_EQ(kzContractTypeAheadKind(crtChannel), fltChannel);
}

// The calendar button hands the contract to the calendar with the party of
// the contract's kind, from what the boxes show; without a calendar it says so.
TEST_P(ContractEditTest, TheCalendarButtonHandsTheContractsPartyToTheCalendar)
{
    using Kind = KzSchedulerServices::PartyKind;
    QStringList events;
    // The parts are joined with a bar so that an empty one still keeps its place: the expected
    // text ends in a bar because no location is given.
    KzSchedulerServices::setAddEvent([&events](Kind kind, const QString &ID, const QString &ATitle, const QString &AMSG,
                                               const QString &APartyName, const QString &AContact_Name,
                                               const QString &ALocation) {
        events << QStringList{QString::number(int(kind)), ID, ATitle, AMSG, APartyName, AContact_Name, ALocation}.join(
            u'|');
    });
    const auto noCalendar = qScopeGuard([] { KzSchedulerServices::setAddEvent({}); });
    const struct
    {
        TContractType type;
        const char *party;
        Kind kind;
    } cases[] = {
        {crtCustomer, "客户甲", Kind::Customer},
        {crtProvide, "供应商甲", Kind::Provide},
        {crtChannel, "渠道甲", Kind::Channel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        // One event is expected for each kind, so those of the case before must not remain.
        events.clear();
        KzDataSet &ds = newRow(c.type,
                               {{QStringLiteral("Contract_Name"), QStringLiteral("年度合同")},
                                {QStringLiteral("Contract_Cust_Name"), QString::fromUtf8(c.party)},
                                {QStringLiteral("Contract_Contact_Name"), QStringLiteral("王五")},
                                {QStringLiteral("Contract_Describing"), QStringLiteral("分两期交货")}});
        const QString id = kzFieldText(ds, QStringLiteral("Contract_ID"));
        TContractEditForm form;
        form.ContractType = c.type;
        form.setContractEditType(cetNew);
        form.DataSource1->setDataSet(&ds);
        // The form is not shown. The button has to work from the bound row and the type set above.
        form.Button_Calendar->click();
        EXPECT_EQ(events,
                  QStringList{QStringLiteral("%1|%2|年度合同|分两期交货|%3|王五|")
                                  .arg(int(c.kind))
                                  .arg(id, QString::fromUtf8(c.party))});
        // The form is detached before the row is discarded, so that it is no longer bound to a row
        // that is going away.
        form.DataSource1->setDataSet(nullptr);
        kzDiscardChanges(ds);
    }
    // Has to stand before the next part, which produces an error message on purpose.
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();

    // Takes the calendar away while the test is still running; an empty contract is enough, since
    // the message does not depend on its fields. The guard's later reset merely repeats this.
    KzSchedulerServices::setAddEvent({});
    KzDataSet &ds = newRow(crtCustomer, {});
    TContractEditForm form;
    form.DataSource1->setDataSet(&ds);
    form.Button_Calendar->click();
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("ContactForm_NoCalendar"))});
    form.DataSource1->setDataSet(nullptr);
    kzDiscardChanges(ds);
}

// The dialog: a reviewed contract opens read-only under the viewing
// caption; a customer's contract without the base right hides its main tab;
// automatic numbering locks the number box.
TEST_P(ContractEditTest, TheDialogLocksWhatMayNotChange)
{
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("K7")));
    m.ContractDataSet.Edit();
    // The flag is set in the open row and not in the database, so the read-only state must come
    // from the row the form is bound to.
    m.ContractDataSet.FieldByName(QStringLiteral("Contract_Reviewed")).setValue(true);
    {
        TContractEditForm form;
        form.setContractEditType(cetEdit);
        form.DataSource1->setDataSet(&m.ContractDataSet);
        // Called directly, so that the opening steps run without a window being shown.
        form.FormShow(&form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("查看合同"));
        EXPECT_TRUE(form.Edit_Contract_Name->isReadOnly());
        EXPECT_TRUE(form.Edit_Contract_Memo->isReadOnly());
        form.DataSource1->setDataSet(nullptr);
    }
    kzDiscardChanges(m.ContractDataSet);

    // A new login makes the modules and options anew.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"), {{QStringLiteral("rcContractBase"), 0}});
    // The old pointer belongs to the module from before the login. Resetting it makes newRow fetch
    // the new one, and the numbering options have to be set again for the same reason.
    dm = nullptr;
    client->SystemOptions()->ContractNOPrefix = QStringLiteral("HT");
    client->SystemOptions()->ContractNOLength = 4;
    client->SystemOptions()->AutoCreateContract_SerialNO = true;
    KzDataSet &ds = newRow(crtCustomer, {});
    TContractEditForm form;
    form.setContractEditType(cetNew);
    form.DataSource1->setDataSet(&ds);
    form.FormShow(&form);
    // Just the main tab goes away with the missing right; the next one must stay visible.
    EXPECT_FALSE(form.PageControl1->isTabVisible(0));
    EXPECT_TRUE(form.PageControl1->isTabVisible(1));
    EXPECT_TRUE(form.Edit_Contract_SerialNO->isReadOnly());
    // The next number is already in the row when the dialog opens, before any save, and with
    // automatic numbering the user cannot change it.
    EXPECT_EQ(kzFieldText(ds, QStringLiteral("Contract_SerialNO")), QStringLiteral("HT0008"));
    form.CancelAction();
    // Cancelling must not leave the new row open. The state is asked for only while the data set
    // is active; a closed one counts as finished too.
    EXPECT_EQ(form.DataSource1->DataSet()->Active() ? ds.State() : KzDataSetState::Browse, KzDataSetState::Browse);
    form.DataSource1->setDataSet(nullptr);
}

} // namespace

// Runs the suite on SQLite and on PostgreSQL, with testRoadName supplying the name shown for each.
// GoogleTest includes the tests of this suite defined further down.
INSTANTIATE_TEST_SUITE_P(Roads, ContractEditTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

// The contract dialog's OK and Cancel carry their keys as every editor's do.
TEST_P(ContractEditTest, OkAndCancelHaveTheEditorsKeys)
{
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("K7")));
    TContractEditForm form;
    form.setContractEditType(cetEdit);
    form.DataSource1->setDataSet(&m.ContractDataSet);
    // Here the form is really shown, unlike in the tests that call FormShow directly, so the
    // captions are read as they stand after a normal opening.
    form.show();
    EXPECT_EQ(form.KzButton1->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(form.KzButton2->text(), QStringLiteral("取消(&C)"));
    form.CancelClick();
}
