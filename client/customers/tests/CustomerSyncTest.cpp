// Mirroring changed records into the other open modules, with small partner
// modules registered under the partners' names, on a local SQLite file and on
// the throwaway PostgreSQL: the rules by kind, source and target name, the
// lists of each operation, the partners' own pending changes, skipped
// partners and targets, and the customer's last-contact date.
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "CustomerDetailFixture.h"
#include "client/core/KzDataSource.h"
#include "client/faces/KzMainWindowServices.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QDate kSyncToday(2024, 3, 31); // the fixture's server date
// SetUp writes this date to every customer, so a test can tell a date left alone (2020-01-02) from
// one set by a mirror run (kSyncToday, 2024-03-31).
const QDate kOldDate(2020, 1, 2);

// A partner module: named datasets made on demand, and a line per
// BeginSyncActive / EndSyncActive.
class PartnerDM : public TDM_RootForm, public ISyncActive
{
public:
    explicit PartnerDM(QObject *owner = nullptr) : TDM_RootForm(owner) {}
    // A name that dataSet() has not been asked for yields null, and the lookup creates nothing, so
    // code under test can meet a partner that lacks a list.
    KzDataSet *FindDataSet(const QString &Name) override
    {
        auto it = dataSets.find(Name);
        return it == dataSets.end() ? nullptr : it->second.get();
    }
    // The first call for a name makes a dataset without data, which stays closed until setData;
    // later calls return the same object. The map holds pointers, so adding further lists does not
    // move existing datasets, and addresses kept in ActivityWorld::targets stay valid.
    KzDataSet &dataSet(const QString &name)
    {
        auto &slot = dataSets[name];
        if (!slot) {
            slot = std::make_unique<KzDataSet>();
            slot->setName(name);
        }
        return *slot;
    }
    void BeginSyncActive() override { log << QStringLiteral("begin"); }
    void EndSyncActive() override { log << QStringLiteral("end"); }

    std::map<QString, std::unique_ptr<KzDataSet>> dataSets;
    QStringList log;
};

// A module that lists records but cannot be told about a mirror run.
class PlainDM : public TDM_RootForm
{
public:
    // Answers with the same list for any name. A run that leaves this list alone therefore cannot
    // have skipped it because the name was not found.
    KzDataSet *FindDataSet(const QString &) override { return &list; }
    KzDataSet list;
};

// Activity-like rows: key, customer, subject, quantity.
KzDataPacket rows(const QString &keyField, const QList<QStringList> &values)
{
    // The column order is relied on elsewhere: 0 is the key, 1 the customer, 2 the subject and 3
    // the quantity. The delta checks and the failing-run test address columns by these positions.
    KzDataPacket p;
    p.fields = {{keyField, KzFieldType::String, 38, true, false},
                {QStringLiteral("Cust_ID"), KzFieldType::String, 38, false, false},
                {QStringLiteral("Subject"), KzFieldType::String, 100, false, false},
                {QStringLiteral("Qty"), KzFieldType::Integer, 0, false, false}};
    // Each entry needs at least three strings; the quantity is optional and defaults to 1, so
    // {"K1", "C1", "old"} is pictured as K1=old/1. With no entries the packet still carries its
    // fields, which gives an open but empty dataset.
    for (const QStringList &v : values)
        p.rows.append({v[0], v[1], v[2], v.value(3, QStringLiteral("1")).toInt()});
    return p;
}

// "K1=old/1 K2=keep/5": the rows of the dataset by key, whatever the filter.
QString picture(KzDataSet &ds, const QString &keyField)
{
    if (!ds.Active())
        return QStringLiteral("<closed>");
    QStringList out;
    // The fixed key order makes the text independent of the row order in the dataset. Rows under
    // other keys do not appear, so tests that compare pictures must stay with K1, K2 and N1.
    for (const QString &key : {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("N1")}) {
        const QVariantMap row = ds.ValuesByKey(keyField, key);
        if (!row.isEmpty())
            out << key + u'=' + row.value(QStringLiteral("Subject")).toString() + u'/'
                    + row.value(QStringLiteral("Qty")).toString();
    }
    return out.join(u' ');
}

// Counts the dataset events of a target.
void countEvents(KzDataSet &ds, int &count)
{
    // Assigning replaces whatever handler the slot had. On the customer module's own list this
    // also takes its regular handlers out of play, so edits made by a test only count. The counter
    // is held by reference and must stay at its address while events can still be raised.
    for (KzDataSetEvent *e : {&ds.BeforeInsert, &ds.AfterInsert, &ds.OnNewRecord, &ds.BeforeEdit, &ds.AfterEdit,
                              &ds.BeforePost, &ds.AfterPost, &ds.BeforeCancel, &ds.AfterCancel, &ds.BeforeDelete,
                              &ds.AfterDelete, &ds.BeforeScroll, &ds.AfterScroll})
        *e = [&count](KzDataSet &) { ++count; };
}

// Shared ground for the mirroring tests: two customers in the database, of which only C1 is loaded
// into the module's customer list. That split lets a test choose between a listed customer, whose
// date is shown, and an unlisted one, whose date is saved.
class CustomerSyncTest : public CustomerDetailTest
{
protected:
    void SetUp() override
    {
        CustomerDetailTest::SetUp();
        // Without a client the set-up stops here and dm stays null. Each test therefore repeats
        // this check before it touches dm or asks for a partner.
        if (!client)
            return;
        customer(QStringLiteral("C1"), QStringLiteral("列出的客户"));
        customer(QStringLiteral("C2"), QStringLiteral("未列出的客户"));
        // There is no where clause, so both customers get the old date. This must come after they
        // are created and before the list is loaded below, so that the loaded row of C1 carries
        // the old date too.
        exec(QStringLiteral("update Customers set Cust_LastTime = %1").arg(p(1)), {QDateTime(kOldDate, QTime(8, 0))});
        dm = openModule();
        dm->CanGetDetail = false;
        // The customer list shows C1 only.
        dm->CustomerDataSet.setData(
            access->GetData(QStringLiteral("CustomerManagerDM_GetCustomer"), {QStringLiteral("Cust_ID")}, {"C1"}));
    }
    void TearDown() override
    {
        // The exit source is set through a static call and outlives a test. If it were left
        // returning true, mirroring would stay switched off for the tests that follow in the same
        // process.
        KzMainWindowServices::setExitedSource({});
        CustomerDetailTest::TearDown();
    }

    PartnerDM *partner(const QString &name)
    {
        // Tests call this repeatedly and count on getting the module registered under that name,
        // with its lists and log intact. The cast is unchecked, so a name that was first
        // registered with another class, as PlainDM is in one test, must not be passed here.
        return static_cast<PartnerDM *>(client->GetDataModule(name, [] { return new PartnerDM; }));
    }
    // Asks the data access layer anew and so shows what is stored, whereas listedLastTime() shows
    // what the open module holds. Comparing the two tells a date that is merely displayed from one
    // that has been saved.
    QDate lastTime(const QString &custId)
    {
        const KzDataPacket row =
            access->GetData(QStringLiteral("CustomerManagerDM_GetCustomer"), {QStringLiteral("Cust_ID")}, {custId});
        KzDataSet ds;
        ds.setData(row);
        return ds.FieldByName(QStringLiteral("Cust_LastTime")).AsDateTime().date();
    }
    // Looks C1 up by key rather than through the current row, so the result depends on neither the
    // cursor nor a filter on the list. If C1 were missing, the date would be null and match
    // neither test date.
    QDate listedLastTime()
    {
        return dm->CustomerDataSet.ValuesByKey(QStringLiteral("Cust_ID"), QStringLiteral("C1"))
            .value(QStringLiteral("Cust_LastTime"))
            .toDateTime()
            .date();
    }

    TCustomerManagerDMForm *dm = nullptr;
};

// ---------------------------------------------------------------- the rules

// Every activity list: K1 (listed everywhere), K2 with a pending edit of its
// own (Qty 5, posted, not saved).
struct ActivityWorld
{
    QMap<QString, KzDataSet *> targets; // label -> list
    std::map<QString, int> events;      // label -> events raised (stable references)
    PartnerDM *project = nullptr;
    KzDataSet calendar; // the calendar module's list, a source only

    // Loading starts the list afresh, then K2's quantity goes from 1 to 5 and is posted, which
    // leaves exactly one pending change and the picture K1=old/1 K2=keep/5.
    void fill(KzDataSet &ds)
    {
        ds.setData(rows(QStringLiteral("Cust_Active_ID"), {{"K1", "C1", "old"}, {"K2", "C1", "keep"}}));
        ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_Active_ID"), QStringLiteral("K2")));
        ds.Edit();
        ds.FieldByName(QStringLiteral("Qty")).setValue(5);
        ds.Post();
        // Puts the cursor back on K1. SkippedPartnersAndTargets depends on this: its next Edit()
        // opens K1, the very record that is then mirrored.
        ds.First();
    }
};

struct RuleCase
{
    const char *name;
    TUpdateStatus kind;
    bool fromCalendar; // else from the project module's own list
    const char *key;
    // The lists that change, by label; the others stay as they were.
    QStringList changed;
};

// Adds a full set of target lists to the fixture. The lists live as long as the test, so
// buildWorld() has to undo the traces of the previous case each time it is called.
class CustomerSyncRulesTest : public CustomerSyncTest
{
protected:
    ActivityWorld world;

    // Makes the lists (once) and fills them afresh.
    void buildWorld()
    {
        // Targets are labelled by module, not by list name, because the three product windows all
        // call their list Project_ActiveDataSet.
        world.targets.insert(QStringLiteral("customer"), &dm->Cust_ActiveDataSet);
        const QList<std::pair<const char *, const char *>> partners = {
            {"ProductManagerDMFormChance", "Project_ActiveDataSet"},
            {"ProductManagerDMFormProject", "Project_ActiveDataSet"},
            {"ProductManagerDMFormSaleAfter", "Project_ActiveDataSet"},
            {"MarketManagerDMForm", "MarketActiveList"},
            {"ContractManagerDMForm", "Contract_ActiveDataSet"}};
        for (const auto &[module, list] : partners)
            world.targets.insert(QString::fromLatin1(module),
                                 &partner(QString::fromLatin1(module))->dataSet(QString::fromLatin1(list)));
        world.project = partner(QStringLiteral("ProductManagerDMFormProject"));
        for (auto it = world.targets.begin(); it != world.targets.end(); ++it) {
            // Handlers are attached only on the first build; reading events by key creates the
            // counter, which makes the check false from then on. The references stay good because
            // a std::map does not move its elements when it grows.
            if (!world.events.count(it.key()))
                countEvents(**it, world.events[it.key()]);
            world.fill(**it);
            // Filling edits and posts K2, which raises events itself. The counter is cleared
            // afterwards, so a later non-zero value can only come from the mirror run.
            world.events[it.key()] = 0;
        }
        // The partner modules persist between cases. Without clearing, the second case would find
        // begin, end, begin, end instead of a single pair.
        for (const auto &[module, list] : partners)
            partner(QString::fromLatin1(module))->log.clear();
        // An earlier insert case may have put today's date on C1 in the list. Loading it again
        // brings back the old date, because a run for a listed customer does not save the new one.
        dm->CustomerDataSet.setData(
            access->GetData(QStringLiteral("CustomerManagerDM_GetCustomer"), {QStringLiteral("Cust_ID")}, {"C1"}));
        fillCalendar();
    }
    void fillCalendar()
    {
        // The name is part of the test input: the rules look at the source's name, and an insert
        // from a list of this name is expected to be added nowhere. K2 is left out of the rows, so
        // the calendar has nothing to say about the record with the pending edit.
        world.calendar.setName(QStringLiteral("SchedulerDataSet"));
        world.calendar.setData(
            rows(QStringLiteral("Cust_Active_ID"), {{"K1", "C1", "new", "2"}, {"N1", "C1", "new", "3"}}));
    }
};

TEST_P(CustomerSyncRulesTest, KindSourceAndTargetNameDecideTheChange)
{
    if (!client)
        return;
    const QString proj = QStringLiteral("ProductManagerDMFormProject");
    // Each case names the lists that must change; those not named must keep K1=old/1 K2=keep/5. An
    // empty set thus still checks every list, and catches an edit or deletion of an unlisted N1
    // that wrongly adds a row.
    const QList<RuleCase> cases = {
        {"an edit in a project window reaches every other list",
         usModified,
         false,
         "K1",
         {"customer", "ProductManagerDMFormChance", "ProductManagerDMFormSaleAfter", "MarketManagerDMForm",
          "ContractManagerDMForm"}},
        {"a new activity of a project window joins the customer's and the contract's lists only",
         usInserted,
         false,
         "N1",
         {"customer", "ContractManagerDMForm"}},
        {"a deletion in a project window leaves every other list",
         usDeleted,
         false,
         "K1",
         {"customer", "ProductManagerDMFormChance", "ProductManagerDMFormSaleAfter", "MarketManagerDMForm",
          "ContractManagerDMForm"}},
        {"an activity created in the calendar is added nowhere", usInserted, true, "N1", {}},
        {"an edit in the calendar is mirrored everywhere",
         usModified,
         true,
         "K1",
         {"customer", "ProductManagerDMFormChance", "ProductManagerDMFormProject", "ProductManagerDMFormSaleAfter",
          "MarketManagerDMForm", "ContractManagerDMForm"}},
        {"a deletion in the calendar is mirrored everywhere",
         usDeleted,
         true,
         "K1",
         {"customer", "ProductManagerDMFormChance", "ProductManagerDMFormProject", "ProductManagerDMFormSaleAfter",
          "MarketManagerDMForm", "ContractManagerDMForm"}},
        {"an edit of a record nobody lists adds it nowhere", usModified, true, "N1", {}},
        {"a deletion of a record nobody lists changes nothing", usDeleted, true, "N1", {}},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        buildWorld();

        // The source: the calendar's list, or the project window's own list
        // with the change already made and saved there.
        KzDataSet *source = &world.calendar;
        // The unlogged calls change the project list without adding a pending change, as if it had
        // been saved. For a deletion the source no longer holds K1, while the calendar still does
        // in its deletion case, so the run has to go by the key and the kind passed in.
        if (!c.fromCalendar) {
            source = world.targets[proj];
            if (c.kind == usModified)
                source->ModifyUnloggedByKey(QStringLiteral("Cust_Active_ID"), QStringLiteral("K1"),
                                            {{QStringLiteral("Subject"), QStringLiteral("new")}, {"Qty", 2}});
            else if (c.kind == usInserted)
                source->AppendUnloggedKeepingCurrent(
                    {{"Cust_Active_ID", "N1"}, {"Cust_ID", "C1"}, {"Subject", "new"}, {"Qty", 3}});
            else
                source->DeleteUnloggedByKey(QStringLiteral("Cust_Active_ID"), QStringLiteral("K1"));
        }
        // Taken after the source was prepared and just before the run. It serves the source list
        // alone, which must come out exactly as it went in.
        QMap<QString, QString> before;
        for (auto it = world.targets.begin(); it != world.targets.end(); ++it)
            before[it.key()] = picture(**it, QStringLiteral("Cust_Active_ID"));

        dm->SyncActive(QString::fromLatin1(c.key), *source, c.kind);

        const QString unchanged = QStringLiteral("K1=old/1 K2=keep/5");
        // A modification carries over both subject and quantity, so K1=old/1 becomes K1=new/2 from
        // either source. An insert adds N1=new/3, and a deletion leaves K2 alone. K2=keep/5
        // appears in all three because the pending edit must survive.
        const QString expected = c.kind == usModified ? QStringLiteral("K1=new/2 K2=keep/5")
            : c.kind == usInserted                    ? QStringLiteral("K1=old/1 K2=keep/5 N1=new/3")
                                                      : QStringLiteral("K2=keep/5");
        for (auto it = world.targets.begin(); it != world.targets.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            KzDataSet &target = **it;
            // The project window's list is exempt only when it is the source. In the calendar
            // cases it is a target like the others and is held to the expected picture.
            if (target.Name() == QLatin1String("Project_ActiveDataSet") && it.key() == proj && !c.fromCalendar)
                EXPECT_EQ(picture(target, QStringLiteral("Cust_Active_ID")), before[it.key()]); // the source
            else
                EXPECT_EQ(picture(target, QStringLiteral("Cust_Active_ID")),
                          c.changed.contains(it.key()) ? expected : unchanged);
            // The list's own pending edit of K2 stays pending; nothing was
            // saved or merged, and no event of the list ran.
            if (!(it.key() == proj && !c.fromCalendar)) {
                // The single change is K2's own edit from fill(). A mirrored row that was logged
                // would raise the count to 2, and the target would then try to save a change that
                // is already stored.
                EXPECT_EQ(target.ChangeCount(), 1);
                EXPECT_EQ(world.events[it.key()], 0);
            }
        }
        // Each registered partner was told of each run, which always ended.
        for (const QString &name :
             {QStringLiteral("ProductManagerDMFormChance"), QStringLiteral("ProductManagerDMFormSaleAfter")}) {
            EXPECT_EQ(partner(name)->log, QStringList({"begin", "end"}));
        }
        EXPECT_FALSE(dm->FSyncActive);
        // Only a mirrored new activity in the customer's list dates the customer.
        const bool dated = c.kind == usInserted && c.changed.contains(QStringLiteral("customer"));
        EXPECT_EQ(listedLastTime(), dated ? kSyncToday : kOldDate);
    }
}

TEST_P(CustomerSyncRulesTest, TheSavedChangeIsNeverSentByATarget)
{
    if (!client)
        return;
    buildWorld();
    // The contract window has also changed the quantity of K1, not saved yet.
    KzDataSet &contract = *world.targets[QStringLiteral("ContractManagerDMForm")];
    // Gives K1 a pending change of its own, quantity 1 to 9, in the same record the calendar is
    // about to mirror with new/2. K2's pending edit is still there, so the list holds two changes.
    ASSERT_TRUE(contract.Locate(QStringLiteral("Cust_Active_ID"), QStringLiteral("K1")));
    contract.Edit();
    contract.FieldByName(QStringLiteral("Qty")).setValue(9);
    contract.Post();

    dm->SyncActive(QStringLiteral("K1"), world.calendar, usModified);

    // It shows the saved subject and keeps its own quantity; it would save
    // only its own changes (K1's quantity, K2's), against the saved values.
    EXPECT_EQ(picture(contract, QStringLiteral("Cust_Active_ID")), "K1=new/9 K2=keep/5");
    const KzDeltaPacket delta = contract.Delta();
    // The delta holds two rows for each modified record, the old values followed by the changes,
    // so two changes make four rows and the pairs start at 0 and 2.
    ASSERT_EQ(delta.rows.size(), 4);
    for (int i : {0, 2}) {
        const QString key = delta.rows[i].values[0].toString();
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(delta.rows[i + 1].status, KzUpdateStatus::Modified);
        // Only the quantity (column 3) may be marked as changed. If the subject (column 2) were
        // marked, saving the contract list would send the mirrored subject a second time.
        EXPECT_TRUE(delta.rows[i + 1].isAssigned(3));
        EXPECT_FALSE(delta.rows[i + 1].isAssigned(2));
        // The pairs are told apart by key, so their order does not matter. K1's old values must
        // have moved from old/1 to new/2, since the later save compares against what is now
        // stored.
        if (key == QLatin1String("K1")) {
            EXPECT_EQ(delta.rows[i].values[2].toString(), "new");
            EXPECT_EQ(delta.rows[i].values[3].toInt(), 2);
        }
    }
}

TEST_P(CustomerSyncRulesTest, NothingIsMirroredWhileTheProgramExits)
{
    if (!client)
        return;
    buildWorld();
    // Installed after the lists are built, so that only the mirror runs below see the program as
    // exiting. TearDown removes it.
    KzMainWindowServices::setExitedSource([] { return true; });
    dm->SyncActive(QStringLiteral("K1"), world.calendar, usModified);
    dm->SyncActive(QStringLiteral("N1"), *world.targets[QStringLiteral("ProductManagerDMFormProject")], usInserted);
    for (KzDataSet *target : world.targets)
        EXPECT_EQ(picture(*target, QStringLiteral("Cust_Active_ID")), "K1=old/1 K2=keep/5");
    EXPECT_EQ(listedLastTime(), kOldDate);
}

TEST_P(CustomerSyncRulesTest, SkippedPartnersAndTargets)
{
    if (!client)
        return;
    // buildWorld() is not used here, because it would register a PartnerDM under all the partner
    // names. This test needs another class under the campaign name and no contract module at all.
    fillCalendar();
    // The module's own pending edit, made without its checks and saving.
    int customerEvents = 0;
    countEvents(dm->Cust_ActiveDataSet, customerEvents);
    world.fill(dm->Cust_ActiveDataSet);
    // Chance: a closed list; project: a list without the key field; after-sale:
    // a row being typed; campaigns: a module without ISyncActive; contracts:
    // never opened.
    PartnerDM *chance = partner(QStringLiteral("ProductManagerDMFormChance"));
    // Only creates the list; with no data set it stays closed, and the run must not open it.
    chance->dataSet(QStringLiteral("Project_ActiveDataSet"));
    PartnerDM *project = partner(QStringLiteral("ProductManagerDMFormProject"));
    // K1 is present, but under Other_ID. A lookup by Cust_Active_ID finds no such field, and the
    // run must pass over the list instead of failing.
    project->dataSet(QStringLiteral("Project_ActiveDataSet"))
        .setData(rows(QStringLiteral("Other_ID"), {{"K1", "C1", "old"}}));
    PartnerDM *saleAfter = partner(QStringLiteral("ProductManagerDMFormSaleAfter"));
    KzDataSet &typing = saleAfter->dataSet(QStringLiteral("Project_ActiveDataSet"));
    world.fill(typing);
    // The edit is left open on purpose, without Post(). The row is K1, so mirroring it would
    // overwrite the text being typed or end the edit; afterwards both the state and the text must
    // be as they were.
    typing.Edit();
    typing.FieldByName(QStringLiteral("Subject")).setValue(QStringLiteral("typing"));
    auto *plain = static_cast<PlainDM *>(
        client->GetDataModule(QStringLiteral("MarketManagerDMForm"), [] { return new PlainDM; }));
    world.fill(plain->list);

    EXPECT_NO_THROW(dm->SyncActive(QStringLiteral("K1"), world.calendar, usModified));

    // The customer's own list still takes the change, which shows that targets passed over do not
    // stop the run for the others.
    EXPECT_EQ(picture(dm->Cust_ActiveDataSet, QStringLiteral("Cust_Active_ID")), "K1=new/2 K2=keep/5");
    EXPECT_FALSE(chance->dataSet(QStringLiteral("Project_ActiveDataSet")).Active());
    EXPECT_EQ(
        project->dataSet(QStringLiteral("Project_ActiveDataSet")).FieldByName(QStringLiteral("Subject")).AsString(),
        "old");
    EXPECT_EQ(typing.State(), KzDataSetState::Edit);
    EXPECT_EQ(typing.FieldByName(QStringLiteral("Subject")).AsString(), "typing");
    EXPECT_EQ(picture(plain->list, QStringLiteral("Cust_Active_ID")), "K1=old/1 K2=keep/5");
    // The calls go to the module, not to a list: a partner gets its begin and end even when its
    // list turns out to be unusable.
    for (PartnerDM *p : {chance, project, saleAfter})
        EXPECT_EQ(p->log, QStringList({"begin", "end"}));
}

// ---------------------------------------------------------------- the lists

struct ListCase
{
    const char *operation;
    const char *keyField;
    std::function<void(TCustomerManagerDMForm &, KzDataSet &)> run;
    // module (empty: the customer module) and list that lose the row
    QList<std::pair<const char *, const char *>> lists;
};

TEST_P(CustomerSyncTest, EachOperationChangesItsLists)
{
    if (!client)
        return;
    // The three product windows are always expected together and under the same list name, so a
    // case adds them as one block.
    const auto chain = [](const char *list) {
        return QList<std::pair<const char *, const char *>>{{"ProductManagerDMFormChance", list},
                                                            {"ProductManagerDMFormProject", list},
                                                            {"ProductManagerDMFormSaleAfter", list}};
    };
    const QList<ListCase> cases = {
        {"SyncProject", "Project_ID", [](auto &dm, auto &s) { dm.SyncProject("K1", s, usDeleted); },
         QList<std::pair<const char *, const char *>>{{"", "ProjectDataSet"}} + chain("ProjectDataSet")},
        {"SyncSalesForecast", "SalesForecast_ID", [](auto &dm, auto &s) { dm.SyncSalesForecast("K1", s, usDeleted); },
         QList<std::pair<const char *, const char *>>{{"", "SalesForecastDataSet"}} + chain("SalesForecastDataSet")},
        {"SyncDocument", "Cust_Document_List_ID",
         [](auto &dm, auto &s) { dm.SyncDocument("Cust_Document_List_ID", "K1", s, usDeleted); },
         QList<std::pair<const char *, const char *>>{{"", "DocumentDataSet"}} + chain("ProjectDocumentDataSet")
             + QList<std::pair<const char *, const char *>>{{"ContractManagerDMForm", "ContractDocumentDataSet"}}},
        {"SyncExpense", "Expense_ID",
         // Expense lists are keyed by Expense_ID whatever field the caller names.
         [](auto &dm, auto &s) { dm.SyncExpense("Expense_Name", "K1", s, usDeleted); },
         QList<std::pair<const char *, const char *>>{{"", "ExpenseDataSet"}} + chain("ExpenseDataSet")
             + QList<std::pair<const char *, const char *>>{{"ExpenseManagerDMForm", "ExpenseDataSet"}}},
        {"SyncContract",
         "Contract_ID",
         [](auto &dm, auto &s) { dm.SyncContract("Contract_ID", "K1", s, usDeleted); },
         {{"", "ContractDataSet"}, {"ContractManagerDMForm", "ContractDataSet"}}},
        {"SyncSale",
         "Sale_Order_ID",
         [](auto &dm, auto &s) { dm.SyncSale("Sale_Order_ID", "K1", s, usDeleted); },
         {{"", "SaleDataSet"},
          {"ContractManagerDMForm", "ContractSaleDataSet"},
          {"SalesManagerDMForm", "Sale_OrderDataSet"}}},
    };
    // Includes the campaign module, which no case below expects to change, so that a row removed
    // there by mistake is noticed.
    const QStringList allModules = {
        "ProductManagerDMFormChance", "ProductManagerDMFormProject", "ProductManagerDMFormSaleAfter",
        "MarketManagerDMForm",        "ContractManagerDMForm",       "ExpenseManagerDMForm",
        "SalesManagerDMForm"};
    const QStringList allLists = {"ProjectDataSet",          "SalesForecastDataSet",  "ProjectDocumentDataSet",
                                  "ContractDocumentDataSet", "ExpenseDataSet",        "ContractDataSet",
                                  "ContractSaleDataSet",     "Sale_OrderDataSet",     "Project_ActiveDataSet",
                                  "MarketActiveList",        "Contract_ActiveDataSet"};
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.operation);
        const QString key = QString::fromLatin1(c.keyField);
        // Every list of every module holds K1; the customer module's too.
        QList<KzDataSet *> lists;
        // The customer module knows only some of these names and returns null for the rest, which
        // are passed over.
        for (const QString &name : allLists + QStringList{"DocumentDataSet", "Cust_ActiveDataSet", "SaleDataSet"})
            if (KzDataSet *own = dm->FindDataSet(name)) {
                own->setData(rows(key, {{"K1", "C1", "old"}}));
                lists << own;
            }
        // Every module gets every list, also under names it is not expected to use. A deletion
        // sent to the right list name but the wrong module then shows up as an extra entry.
        for (const QString &module : allModules)
            for (const QString &list : allLists) {
                KzDataSet &ds = partner(module)->dataSet(list);
                ds.setData(rows(key, {{"K1", "C1", "old"}}));
                lists << &ds;
            }
        KzDataSet source;
        // The source has the fields but no rows, as after a deletion that has already happened;
        // the key is passed separately.
        source.setData(rows(key, {}));
        c.run(*dm, source);

        QStringList emptied;
        for (const QString &module : QStringList{QString()} + allModules)
            for (const QString &list : allLists + QStringList{"DocumentDataSet", "Cust_ActiveDataSet", "SaleDataSet"}) {
                KzDataSet *ds = module.isEmpty() ? dm->FindDataSet(list) : partner(module)->FindDataSet(list);
                // Each list held only K1, so being empty now means that the deletion reached it.
                if (ds && ds->Active() && ds->IsEmpty())
                    emptied << module + u'/' + list;
            }
        QStringList expected;
        // The customer module has an empty name on both sides, so its entries read like
        // /ProjectDataSet, while a partner's read like SalesManagerDMForm/Sale_OrderDataSet.
        for (const auto &[module, list] : c.lists)
            expected << QString::fromLatin1(module) + u'/' + QString::fromLatin1(list);
        // The cases and the loops above name the lists in different orders, so both sides are
        // sorted before they are compared.
        emptied.sort();
        expected.sort();
        EXPECT_EQ(emptied, expected);
    }
}

TEST_P(CustomerSyncTest, AnExpenseStartsTheSupplierWindowsRefresh)
{
    if (!client)
        return;
    PartnerDM *provide = partner(QStringLiteral("ProvideManagerDMForm"));
    // A new QTimer is stopped, so finding it active means the expense run started it. The interval
    // of a minute keeps it from firing during the test, and the module owns it as its parent.
    auto *timer = new QTimer(provide);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(60000);
    KzDataSet source;
    source.setData(rows(QStringLiteral("Expense_ID"), {}));
    dm->SyncExpense(QStringLiteral("Expense_ID"), QStringLiteral("E1"), source, usDeleted);
    EXPECT_TRUE(timer->isActive());
}

TEST_P(CustomerSyncTest, TheCustomerModuleLetsGoOfItsGridsDuringARun)
{
    if (!client)
        return;
    dm->BeginSyncActive();
    EXPECT_TRUE(dm->FSyncActive);
    // With no dataset attached, controls bound to these sources do not follow the row changes of a
    // run. EndSyncActive() has to attach them again, or the grids would stay empty.
    for (KzDataSource *s : {dm->Cust_ActiveDataSource, dm->ProjectDataSource, dm->DocumentDataSource,
                            dm->SalesForecastDataSource, dm->ContractDataSource, dm->SaleDataSource})
        EXPECT_EQ(s->DataSet(), nullptr);
    dm->EndSyncActive();
    EXPECT_FALSE(dm->FSyncActive);
    EXPECT_EQ(dm->Cust_ActiveDataSource->DataSet(), &dm->Cust_ActiveDataSet);
    EXPECT_EQ(dm->SaleDataSource->DataSet(), &dm->SaleDataSet);
    EXPECT_EQ(dm->CustomerDataSource->DataSet(), &dm->CustomerDataSet);
}

TEST_P(CustomerSyncTest, AFailingRunStillEndsAndReachesTheCaller)
{
    if (!client)
        return;
    // A key the target's key field cannot hold raises nothing: it is a miss.
    // A failure of the target is made by a value its field refuses.
    PartnerDM *contract = partner(QStringLiteral("ContractManagerDMForm"));
    KzDataSet &list = contract->dataSet(QStringLiteral("Contract_ActiveDataSet"));
    list.setData(rows(QStringLiteral("Cust_Active_ID"), {{"K1", "C1", "old"}}));
    KzDataSet source;
    KzDataPacket p = rows(QStringLiteral("Cust_Active_ID"), {});
    // Column 3 is the quantity. The row is appended by hand because rows() would turn the text
    // into an integer, 0 for text that is not a number, and the target would then accept it.
    p.fields[3].type = KzFieldType::String;
    p.rows.append({QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("new"), QStringLiteral("not a number")});
    source.setData(p);
    // The error must reach the caller, and the log must still show end after begin. Otherwise a
    // failed run would leave the partner in its mirroring state.
    EXPECT_THROW(dm->SyncActive(QStringLiteral("K1"), source, usModified), KzError);
    EXPECT_EQ(contract->log, QStringList({"begin", "end"}));
}

// ---------------------------------------------------------------- last contact

TEST_P(CustomerSyncTest, ANewActivityOfAListedCustomerOnlyShowsTheDate)
{
    if (!client)
        return;
    KzDataSet source;
    source.setName(QStringLiteral("Project_ActiveDataSet"));
    source.setData(rows(QStringLiteral("Cust_Active_ID"), {{"N1", "C1", "new"}}));
    // Opens the list empty but with its fields, so that the mirrored activity has somewhere to go.
    dm->Cust_ActiveDataSet.setData(rows(QStringLiteral("Cust_Active_ID"), {}));
    // The list is filtered to another group: the customer is still listed.
    dm->CustomerDataSet.setFilter(QStringLiteral("Cust_Name='其他'"));
    // C1 does not match this name, so the filter hides it. Judging by the visible rows would take
    // C1 for an unlisted customer and save the date, which the checks on the stored date below
    // would catch.
    dm->CustomerDataSet.setFiltered(true);

    dm->SyncActive(QStringLiteral("N1"), source, usInserted);

    EXPECT_EQ(listedLastTime(), kSyncToday);
    // The date is shown without becoming a pending change, so the customer list has nothing extra
    // to save.
    EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
    EXPECT_TRUE(dm->CustomerDataSet.Filtered());
    EXPECT_EQ(lastTime(QStringLiteral("C1")), kOldDate); // the creating module saves it
    EXPECT_EQ(lastTime(QStringLiteral("C2")), kOldDate);
}

TEST_P(CustomerSyncTest, ANewActivityOfACustomerNotListedSavesTheDate)
{
    if (!client)
        return;
    KzDataSet source;
    source.setName(QStringLiteral("Contract_ActiveDataSet"));
    // N1 belongs to C2, which exists but is not in the list; N2 belongs to a customer that does
    // not exist at all. The second run has no date to store and must still not throw.
    source.setData(rows(QStringLiteral("Cust_Active_ID"), {{"N1", "C2", "new"}, {"N2", "NO-SUCH", "new"}}));
    dm->Cust_ActiveDataSet.setData(rows(QStringLiteral("Cust_Active_ID"), {}));

    dm->SyncActive(QStringLiteral("N1"), source, usInserted);
    EXPECT_NO_THROW(dm->SyncActive(QStringLiteral("N2"), source, usInserted));

    EXPECT_EQ(lastTime(QStringLiteral("C2")), kSyncToday);
    EXPECT_EQ(lastTime(QStringLiteral("C1")), kOldDate);
    EXPECT_EQ(listedLastTime(), kOldDate);
    // Both activities are added to the module's list, N2 as well: an unknown customer affects only
    // the date, not the mirroring.
    EXPECT_EQ(dm->Cust_ActiveDataSet.RecordCount(), 2);
}

// Runs the tests of this suite once for each database. The derived rules suite needs its own line
// below, because googletest does not pass parameterized tests or their instantiation on to derived
// fixtures.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerSyncTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
INSTANTIATE_TEST_SUITE_P(Roads, CustomerSyncRulesTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
