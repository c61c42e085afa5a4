// The lookup buttons of the customer window and the edit rights of its
// detail grids, offscreen, on a local SQLite file and on the throwaway
// PostgreSQL: which key opens which list or picker over which dataset, what
// does nothing, the tree groups refreshed afterwards, and which detail grid
// a user may change by the rights of the tab.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "CustomerLimitedGroup.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTreeNode.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Nothing is ever shown: SetUp replaces the two ways a lookup can open something, the dialog
// runner and the city picker, with lambdas that append a line of text to `opened`. A test clears
// `opened`, calls `EditLookup` and compares the text. The grids, boxes and trees are built by the
// tests themselves and bound to the data sources of `dm`, so no customer window is needed.
class CustomerLookupEditingTest : public CustomerClientTest
{
protected:
    void SetUp() override
    {
        // On an early return `dm` stays null and neither hook is installed; TearDown copes with
        // that, since clearing a hook and resetting an empty pointer do nothing harmful.
        if (!logInAsSystemUser())
            return;
        dm = std::make_unique<TCustomerManagerDMForm>();
        // A lookup form is recorded as "list <lookup name> > <target field> of <dataset>". The
        // answer is always Rejected, so the list cases check what was opened and never a value
        // being chosen. A dialog of another class is rejected too, but leaves no trace in
        // `opened`.
        kzSetCustomerDialogRunner([this](QDialog *d) {
            if (auto *lookup = qobject_cast<TLookupForm *>(d)) {
                KzField *field = lookup->LookupField();
                opened << QStringLiteral("list %1 > %2 of %3")
                              .arg(lookup->LookupFieldName(), field->FieldName(), datasetName(field->DataSet()));
            }
            return int(QDialog::Rejected);
        });
        // A field that the caller passes as null is recorded as "-". That is how the province
        // lookup, which asks for no city, differs from the city lookup in the expected texts.
        TDM_ClientForm::setCityPicker([this](KzField *country, KzField *province, KzField *city, QObject *) {
            const auto name = [](KzField *f) { return f ? f->FieldName() : QStringLiteral("-"); };
            opened << QStringLiteral("picker %1 %2 %3").arg(name(country), name(province), name(city));
            if (pickerWrites) {
                country->DataSet()->Edit();
                country->setAsString(QStringLiteral("中国"));
                if (province)
                    province->setAsString(QStringLiteral("江苏"));
                if (city)
                    city->setAsString(QStringLiteral("南京"));
            }
        });
    }
    void TearDown() override
    {
        // Both hooks are set outside the fixture object and their lambdas capture `this`, so they
        // must be cleared before the fixture goes. The module is destroyed next, while the client
        // and the data access still exist.
        kzSetCustomerDialogRunner({});
        TDM_ClientForm::setCityPicker({});
        dm.reset();
        client.reset();
        access.reset();
    }

    // Datasets are told apart by address, not by content. One that is neither of the two comes out
    // as "another", which no expected text contains, so a lookup on a wrong dataset fails the
    // comparison.
    QString datasetName(KzDataSet *ds) const
    {
        if (ds == &dm->CustomerDataSet)
            return QStringLiteral("customers");
        if (ds == &dm->ProjectDataSet)
            return QStringLiteral("projects");
        return QStringLiteral("another");
    }
    TestMainDb &db() { return *folder.db; }
    // The row belongs to the system user, the one SetUp logs in. `db().p(n)` supplies the
    // placeholder text for parameter n, which lets the same statement run on both databases.
    void customer(const QString &name)
    {
        db().exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values (%1, %2, %3)")
                      .arg(db().p(1), db().p(2), db().p(3)),
                  {NewGUIDText(), QString(kzSystemUserId), name});
    }
    // `fieldName` is the name of the value list, which need not equal a column name: the tree test
    // stores its rows under "Cust_Province_1" and "Cust_City_1".
    void lookup(const QString &fieldName, const QString &value)
    {
        db().exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (%1, %2, %3)")
                      .arg(db().p(1), db().p(2), db().p(3)),
                  {NewGUIDText(), fieldName, value});
    }

    std::unique_ptr<TCustomerManagerDMForm> dm;
    QStringList opened;
    // False by default, so the picker records its call and leaves the data alone; a test that
    // needs the picked values written turns it on.
    bool pickerWrites = false;
};

// `lookupKeyField` is called without an instance, so this test needs no login, no database and no
// fixture, and runs once rather than once per road.
TEST(CustomerLookupKeys, FortyThreeKeysNameTheirFields)
{
    const struct
    {
        const char *key, *field;
    } keys[] = {
        {"BE_Department", "Contact_Department"},
        {"BE_Func", "Contact_Func"},
        {"BE_Contact_Select1", "Contact_Select1"},
        {"BE_Contact_Select2", "Contact_Select2"},
        {"BE_Country", "Cust_Country"},
        {"BE_Province", "Cust_Province"},
        {"BE_City", "Cust_City"},
        {"BE_Rate", "Cust_Rate"},
        {"BE_Habit", "Cust_Habit"},
        {"BE_Type", "Cust_Type"},
        {"BE_Source", "Cust_Source"},
        {"BE_Trade", "Cust_Trade"},
        {"BE_Region", "Cust_Region"},
        {"BE_Credit", "Cust_Credit"},
        {"BE_Cust_Select1", "Cust_Select1"},
        {"BE_Cust_Select2", "Cust_Select2"},
        {"BE_Cust_Select3", "Cust_Select3"},
        {"BE_Cust_Select4", "Cust_Select4"},
        {"BE_Cust_Select5", "Cust_Select5"},
        {"BE_Cust_Select6", "Cust_Select6"},
        {"BE_Cust_Active_Name", "Cust_Active_Name"},
        {"BE_Cust_Active_Type", "Cust_Active_Type"},
        {"BE_Cust_Active_Location", "Cust_Active_Location"},
        {"BE_Cust_Active_Option", "Cust_Active_Option"},
        {"BE_Cust_Active_State", "Cust_Active_State"},
        {"BE_Cust_Active_Select1", "Cust_Active_Select1"},
        {"BE_Cust_Active_Select2", "Cust_Active_Select2"},
        {"BE_Cust_Active_Select3", "Cust_Active_Select3"},
        {"BE_Cust_Active_Select4", "Cust_Active_Select4"},
        {"BE_Project_State", "Project_State"},
        {"BE_Project_Phase", "Project_Phase"},
        {"BE_Project_Source", "Project_Source"},
        {"BE_SalesForecast_Product", "SalesForecast_Product"},
        {"BE_Project_Select1", "Project_Select1"},
        {"BE_Project_Select2", "Project_Select2"},
        {"BE_Project_Select3", "Project_Select3"},
        {"BE_Project_Select4", "Project_Select4"},
        {"BE_Project_Select5", "Project_Select5"},
        {"BE_Project_Select6", "Project_Select6"},
        {"BE_SalesForecast_Select1", "SalesForecast_Select1"},
        {"BE_SalesForecast_Select2", "SalesForecast_Select2"},
        {"BE_SalesForecast_Select3", "SalesForecast_Select3"},
        {"BE_SalesForecast_Select4", "SalesForecast_Select4"},
    };
    // Pins the size of the table above, so a pair that is dropped by accident stops the test
    // instead of quietly going unchecked. A key added to the module has to be added here together
    // with the number.
    ASSERT_EQ(std::size(keys), 43u);
    // Every field is a column of the table its dataset comes from.
    const QStringList tables = {QStringLiteral("Customers"), QStringLiteral("Contact"), QStringLiteral("Cust_Active"),
                                QStringLiteral("Project"), QStringLiteral("SalesForecast")};
    // The mapping is checked twice: against the expected name, and against the built-in schema.
    // The second check uses the name the module returned and ignores case, so a misspelling
    // repeated in both the module and this table is still caught.
    for (const auto &k : keys) {
        const QString field = TCustomerManagerDMForm::lookupKeyField(QString::fromLatin1(k.key));
        EXPECT_EQ(field, QString::fromLatin1(k.field)) << k.key;
        bool inSchema = false;
        for (const QString &table : tables)
            for (const KzColumnDef &c : KzSchema::builtIn().table(table)->columns)
                inSchema = inSchema || c.name.compare(field, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(inSchema) << k.field;
    }
    // Near misses give an empty string: an unknown key, a field name without the prefix, a key in
    // lower case, no text, and the prefix alone. The match is therefore exact and case-sensitive.
    for (const char *other : {"BE_Nothing", "Cust_Type", "be_type", "", "BE_"})
        EXPECT_TRUE(TCustomerManagerDMForm::lookupKeyField(QString::fromLatin1(other)).isEmpty()) << other;
}

TEST_P(CustomerLookupEditingTest, KeysOpenTheListOrPickerOfTheirFieldOnTheSendersDataset)
{
    // A single customer gives the list a current record for the lookups to work on; the assertion
    // on the record count stops the test early if the list came back without it.
    customer(QStringLiteral("甲"));
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    ASSERT_EQ(dm->CustomerDataSet.RecordCount(), 1);
    // The project dataset is open but has no rows, and its lookup below is still expected to open.
    // An empty detail dataset is thus no reason to refuse.
    dm->ProjectDataSet.CreateDataSet({{QStringLiteral("Project_ID"), KzFieldType::String, 36},
                                      {QStringLiteral("Project_State"), KzFieldType::String, 50}});

    TKzGrid customerGrid;
    customerGrid.setDataSource(dm->CustomerDataSource);
    for (const char *field : {"Cust_Type", "Cust_Province", "Cust_City", "Cust_Country"})
        customerGrid.addColumn(QString::fromLatin1(field), QString(), KzGridEditor::LookupButton);
    // The read-only column sits in the same grid as the editable ones, so the refusal expected for
    // BE_Rate comes from the column and not from the grid or its dataset.
    customerGrid.addColumn(QStringLiteral("Cust_Rate"), QString(), KzGridEditor::LookupButton).readOnly = true;
    TKzGrid projectGrid;
    projectGrid.setDataSource(dm->ProjectDataSource);
    projectGrid.addColumn(QStringLiteral("Project_State"), QString(), KzGridEditor::LookupButton);
    TKzDBButtonEdit rateBox;
    // For a box the object name serves as the key. The case "box names its own key" passes BE_Type
    // with this box as sender and still expects Cust_Rate.
    rateBox.setObjectName(QStringLiteral("BE_Rate"));
    rateBox.setDataBinding(dm->CustomerDataSource, QStringLiteral("Cust_Rate"));
    TKzDBButtonEdit readOnlyBox;
    readOnlyBox.setObjectName(QStringLiteral("BE_Habit"));
    readOnlyBox.setDataBinding(dm->CustomerDataSource, QStringLiteral("Cust_Habit"));
    // This box has a valid name and a bound field, which leaves the read-only flag as the reason
    // that nothing opens.
    readOnlyBox.setReadOnly(true);

    // Each row is one call of `EditLookup`. For BE_City the option decides the route: with `touch`
    // true the picker gets country, province and city, with false the plain list of Cust_City
    // opens. BE_Country opens its list even with `touch` true. " BE_Type " with blanks must behave
    // like "BE_Type".
    const struct
    {
        const char *what;
        QObject *sender;
        const char *key;
        bool touch;
        const char *expected; // null: nothing opens
    } cases[] = {
        {"grid column", &customerGrid, "BE_Type", false, "list Cust_Type > Cust_Type of customers"},
        {"grid key with blanks", &customerGrid, " BE_Type ", false, "list Cust_Type > Cust_Type of customers"},
        {"read-only grid column", &customerGrid, "BE_Rate", false, nullptr},
        {"box names its own key", &rateBox, "BE_Type", false, "list Cust_Rate > Cust_Rate of customers"},
        {"read-only box", &readOnlyBox, "BE_Habit", false, nullptr},
        {"unknown key", &customerGrid, "BE_Nothing", false, nullptr},
        {"field not in the grid's dataset", &customerGrid, "BE_Project_State", false, nullptr},
        {"detail grid writes its own dataset", &projectGrid, "BE_Project_State", false,
         "list Project_State > Project_State of projects"},
        {"no sender", nullptr, "BE_Type", false, nullptr},
        {"province, picker", &customerGrid, "BE_Province", true, "picker Cust_Country Cust_Province -"},
        {"city, picker", &customerGrid, "BE_City", true, "picker Cust_Country Cust_Province Cust_City"},
        {"country keeps its list", &customerGrid, "BE_Country", true, "list Cust_Country > Cust_Country of customers"},
        {"city without the option", &customerGrid, "BE_City", false, "list Cust_City > Cust_City of customers"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so the order of the rows does not matter and the last row really
        // runs with the option off after the picker rows had it on.
        client->SystemOptions()->Country_City_Touch = c.touch;
        opened.clear();
        dm->EditLookup(c.sender, QString::fromUtf8(c.key));
        // The whole list is compared, not just its first entry: a null expectation means an empty
        // list, and otherwise exactly one dialog or picker may have opened.
        EXPECT_EQ(opened, c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList());
    }

    // Nothing while the customer list is closed.
    dm->CustomerDataSet.Close();
    opened.clear();
    // The table above has this same sender and key opening the project list, so the closed
    // customer list is what makes the difference here.
    dm->EditLookup(&projectGrid, QStringLiteral("BE_Project_State"));
    EXPECT_TRUE(opened.isEmpty());
    // The refused lookups must also be silent: neither a read-only field nor an unknown key nor a
    // missing sender may raise an error message.
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(CustomerLookupEditingTest, APickedCityRefreshesTheProvinceAndCityGroups)
{
    customer(QStringLiteral("甲"));
    // These stored values carry the same texts the picker writes, and the same texts the two tree
    // groups are expected to show after the refresh.
    lookup(QStringLiteral("Cust_Province_1"), QStringLiteral("江苏"));
    lookup(QStringLiteral("Cust_City_1"), QStringLiteral("南京"));
    client->SystemOptions()->Country_City_Touch = true;
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});

    QTreeWidget tree;
    // The module is given a small tree of the shape root, own groups, then one node per field; the
    // third argument of the two lower nodes names the field they group by. The tree owns the items
    // added to it, so they need no delete.
    auto *root = new TCustomerTreeNode(QStringLiteral("客户列表"), tntRoot, {}, {}, true);
    tree.addTopLevelItem(root);
    auto *myGroup = new TCustomerTreeNode(QStringLiteral("我的分组"), tntMyGroup, {}, {}, true);
    root->addChild(myGroup);
    auto *province =
        new TCustomerTreeNode(QStringLiteral("省份"), tntTypePoint, QStringLiteral("Cust_Province"), {}, true);
    auto *city = new TCustomerTreeNode(QStringLiteral("城市"), tntTypePoint, QStringLiteral("Cust_City"), {}, true);
    for (TCustomerTreeNode *node : {province, city}) {
        myGroup->addChild(node);
        // A stale child that a refresh has to remove. If the new entry were merely appended, the
        // count below would be 2 instead of 1.
        node->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("旧")}));
    }
    dm->CustomerTree = &tree;
    TKzGrid grid;
    grid.setDataSource(dm->CustomerDataSource);
    // The grid has a column for the city alone, yet the province group must be refreshed as well,
    // because the picker writes the province along with the city.
    grid.addColumn(QStringLiteral("Cust_City"), QString(), KzGridEditor::LookupButton);

    pickerWrites = true;
    dm->EditLookup(&grid, QStringLiteral("BE_City"));
    // Read from the record still being edited: the picker has assigned the value, and nothing in
    // this test posts it.
    EXPECT_EQ(dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_City")).AsString(), QStringLiteral("南京"));
    ASSERT_EQ(province->childCount(), 1);
    EXPECT_EQ(province->child(0)->text(0), QStringLiteral("江苏"));
    ASSERT_EQ(city->childCount(), 1);
    EXPECT_EQ(city->child(0)->text(0), QStringLiteral("南京"));
    // Drops the picked values, so the module is not torn down with a half-edited customer.
    dm->CustomerDataSet.Cancel();
}

// `SetEditDetailRight` asks its two callbacks for the current tab and for the grid of a given
// name, then locks or frees that grid's columns by the rights of the tab's class. The test plays
// the window by supplying both callbacks.
TEST_P(CustomerLookupEditingTest, DetailGridsFollowTheEditRightOfTheirTab)
{
    const int RO = KzRightBits::ReadOnly;
    // 63 is 32+16+8+4+2+1, the six lowest bits set together, in contrast to the single right in
    // `RO`.
    const int ALL = 63;
    const struct
    {
        const char *what;
        TCustomerTabSheetType tab;
        // Right classes with the bits the group gets for them. The second case limits rcActived
        // while the open activities tab is showing, and its grid must stay editable: the two
        // activity tabs do not share a right.
        QList<QPair<QString, int>> bits;
        // With the flag set the rights are not applied at all, so the last case expects an
        // editable column although its class is read-only.
        bool newItemRow;
        const char *gridName;
        bool readOnly;
    } cases[] = {
        {"done activities without edit right",
         ctsActived,
         {{QStringLiteral("rcActived"), RO}},
         false,
         "TabDetailActived",
         true},
        {"open activities keep their own right",
         ctsActive,
         {{QStringLiteral("rcActived"), RO}},
         false,
         "TabDetailActive",
         false},
        {"projects with edit right",
         ctsProject,
         {{QStringLiteral("rcProject"), ALL}},
         false,
         "TabDetailProject",
         false},
        {"documents without edit right",
         ctsDocument,
         {{QStringLiteral("rcCustomerDocument"), RO}},
         false,
         "TabDetailDocument",
         true},
        {"forecasts without edit right",
         ctsProduct,
         {{QStringLiteral("rcProduct"), RO}},
         false,
         "TabDetailProduct",
         true},
        {"on the new-item row nothing is applied",
         ctsChange,
         {{QStringLiteral("rcChange"), RO}},
         true,
         "TabDetailChange",
         false},
    };
    // Kept on for the whole test, so differences between the cases come from the tab, the rights
    // and the new-item flag.
    client->SystemOptions()->CanGridEdit = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kzLoginLimitedCustomerGroup(db(), *client, c.bits);
        // A new grid per case, because a read-only flag set by one case would otherwise still be
        // there in the next.
        TKzGrid grid;
        grid.addColumn(QStringLiteral("Cust_Active_Name"));
        grid.addColumn(QStringLiteral("User_Name"));
        grid.navigator()->setButtonVisible(KzNavButton::Edit, true);
        dm->CurrentTabSheetType = [&] { return c.tab; };
        // Any other name gets null, so a module that asked for the wrong grid would leave this one
        // unlocked and fail the read-only cases. Both callbacks refer to locals of this pass and
        // are replaced before the module is called again.
        dm->DetailGridView = [&](const QString &name) { return name == QLatin1String(c.gridName) ? &grid : nullptr; };
        dm->NewDetailItemRecord = c.newItemRow;
        dm->SetEditDetailRight();
        EXPECT_EQ(grid.columnByField(QStringLiteral("Cust_Active_Name"))->readOnly, c.readOnly);
        const bool activities = c.tab == ctsActive || c.tab == ctsActived;
        // The owner column is stricter than the others on the two activity tabs. For the open
        // activities case `readOnly` is false, but `activities` is true and `newItemRow` false, so
        // User_Name must be locked while Cust_Active_Name stays editable. On the project tab both
        // stay editable.
        EXPECT_EQ(grid.columnByField(QStringLiteral("User_Name"))->readOnly,
                  c.readOnly || (activities && !c.newItemRow));
    }

    // The Edit button follows the rows of the tab's dataset once it is open.
    kzLoginLimitedCustomerGroup(db(), *client, {});
    TKzGrid grid;
    grid.navigator()->setButtonVisible(KzNavButton::Edit, true);
    dm->CurrentTabSheetType = [] { return ctsProject; };
    dm->DetailGridView = [&](const QString &) { return &grid; };
    dm->NewDetailItemRecord = false;
    // Creates the dataset open and without rows: there is nothing to edit, so the button must go
    // off even though the group is not limited.
    dm->ProjectDataSet.CreateDataSet({{QStringLiteral("Project_ID"), KzFieldType::String, 36}});
    dm->SetEditDetailRight();
    EXPECT_FALSE(grid.navigator()->buttonEnabled(KzNavButton::Edit));
    // A row as a load brings it: the project checks and saving stay out of it.
    dm->ProjectDataSet.AppendUnlogged({{QStringLiteral("Project_ID"), QStringLiteral("P-1")}});
    // Rights, tab and grid are the same as in the call before; the one added row is what turns the
    // button on.
    dm->SetEditDetailRight();
    EXPECT_TRUE(grid.navigator()->buttonEnabled(KzNavButton::Edit));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// Each group operation over a fresh window grid: "h" hidden, "r" read-only,
// "e" shown and editable.
TEST_P(CustomerLookupEditingTest, FieldGroupsHideOrLockTheirColumns)
{
    using Dm = TCustomerManagerDMForm;
    // One table drives several setters through a member function pointer, which works because they
    // share the signature (kind of right, granted or not). For the customer and contact setters a
    // refused roReadOnly hides the columns, while a refused roEdit or roInsert locks them. The
    // contract setters hide theirs on any refusal.
    const struct
    {
        const char *what;
        void (Dm::*operation)(TUserRightOper, bool);
        TUserRightOper oper;
        bool value;
        // Settings that can lock a column even when the right is granted. With `autoNumber` true
        // and `modifyRegDate` false, Cust_SerialNO, Cust_RegTime and Cust_LastTime are 'r' while
        // Cust_Name and Cust_NextTime stay 'e'. With `systemGroup` false Cust_Integral becomes
        // 'r'.
        bool autoNumber, modifyRegDate, systemGroup;
        // Columns left out here are not checked. An 'e' beside locked or hidden columns usually
        // marks a neighbour from another group that the operation must leave alone, such as
        // Cust_Rate when the base right is refused.
        QList<QPair<const char *, char>> expected;
        // clang-format off
    } cases[] = {
        {"base not readable hides its extra columns too", &Dm::SetCustomersBaseRight, roReadOnly, false, false, true,
         true,
         {{"Cust_Name", 'h'}, {"Cust_HomePage", 'h'}, {"Cust_SerialNO", 'h'}, {"Cust_Integral", 'h'},
          {"Department", 'h'}, {"User_Name", 'h'}, {"Cust_Rate", 'e'}}},
        // clang-format on
        {"base readable changes nothing but the option columns",
         &Dm::SetCustomersBaseRight,
         roReadOnly,
         true,
         false,
         true,
         true,
         {{"Cust_Name", 'e'}, {"Cust_SerialNO", 'e'}, {"Cust_RegTime", 'e'}, {"Cust_Integral", 'e'}}},
        {"base not editable",
         &Dm::SetCustomersBaseRight,
         roEdit,
         false,
         false,
         true,
         true,
         {{"Cust_Name", 'r'},
          {"Cust_NextTime", 'r'},
          {"Cust_SerialNO", 'r'},
          {"Cust_RegTime", 'r'},
          {"Cust_LastTime", 'r'},
          {"Cust_Integral", 'e'},
          {"Cust_Rate", 'e'}}},
        {"automatic number and fixed dates",
         &Dm::SetCustomersBaseRight,
         roEdit,
         true,
         true,
         false,
         true,
         {{"Cust_Name", 'e'},
          {"Cust_SerialNO", 'r'},
          {"Cust_RegTime", 'r'},
          {"Cust_LastTime", 'r'},
          {"Cust_NextTime", 'e'}}},
        {"points are the system group's",
         &Dm::SetCustomersBaseRight,
         roInsert,
         true,
         false,
         true,
         false,
         {{"Cust_Name", 'e'}, {"Cust_Integral", 'r'}}},
        {"delete changes nothing",
         &Dm::SetCustomersDetailRight,
         roDelete,
         false,
         false,
         true,
         true,
         {{"Cust_Rate", 'e'}, {"Cust_Memo", 'e'}}},
        {"detail not insertable",
         &Dm::SetCustomersDetailRight,
         roInsert,
         false,
         false,
         true,
         true,
         {{"Cust_Rate", 'r'}, {"Cust_Memo", 'r'}, {"Cust_Name", 'e'}}},
        {"finance not readable",
         &Dm::SetCustomersFinanceRight,
         roReadOnly,
         false,
         false,
         true,
         true,
         {{"Cust_Back", 'h'}, {"Cust_TaxPhone", 'h'}, {"Cust_Name", 'e'}}},
        {"demands not editable",
         &Dm::SetCustomersDemandRight,
         roEdit,
         false,
         false,
         true,
         true,
         {{"Cust_Demand1", 'r'}, {"Cust_Demand24", 'r'}}},
        {"custom not readable",
         &Dm::SetCustomersCustomRight,
         roReadOnly,
         false,
         false,
         true,
         true,
         {{"Cust_NumberCustom3", 'h'}, {"Cust_MemoCustom2", 'h'}, {"Cust_Select6", 'h'}}},
        {"contact base not editable",
         &Dm::SetContactBaseRight,
         roEdit,
         false,
         false,
         true,
         true,
         {{"Contact_Name", 'r'}, {"Contact_Memo", 'r'}, {"Contact_Select1", 'e'}}},
        {"contact detail not readable",
         &Dm::SetContactDetailRight,
         roReadOnly,
         false,
         false,
         true,
         true,
         {{"Contact_Select1", 'h'}, {"Contact_Name", 'e'}}},
        {"contract memo not granted whatever the kind",
         &Dm::SetContractMemoRight,
         roEdit,
         false,
         false,
         true,
         true,
         {{"Contract_Memo", 'h'}, {"Contract_Describing", 'e'}}},
        {"contract memo granted",
         &Dm::SetContractMemoRight,
         roReadOnly,
         true,
         false,
         true,
         true,
         {{"Contract_Memo", 'e'}}},
        {"contract base not granted",
         &Dm::SetContractBaseRight,
         roInsert,
         false,
         false,
         true,
         true,
         {{"Contract_Name", 'h'}, {"User_Name", 'h'}, {"Contract_Memo", 'e'}}},
    };
    // Every column named in an expectation must be in the list of its grid, or the null check
    // below ends the test. User_Name appears in both the customer and the contract list, so the
    // column name alone does not tell which grid is meant.
    const QStringList customerColumns = {
        QStringLiteral("Cust_Name"),          QStringLiteral("Cust_HomePage"),    QStringLiteral("Cust_SerialNO"),
        QStringLiteral("Cust_Integral"),      QStringLiteral("Department"),       QStringLiteral("User_Name"),
        QStringLiteral("Cust_RegTime"),       QStringLiteral("Cust_NextTime"),    QStringLiteral("Cust_LastTime"),
        QStringLiteral("Cust_Rate"),          QStringLiteral("Cust_Memo"),        QStringLiteral("Cust_Back"),
        QStringLiteral("Cust_TaxPhone"),      QStringLiteral("Cust_Demand1"),     QStringLiteral("Cust_Demand24"),
        QStringLiteral("Cust_NumberCustom3"), QStringLiteral("Cust_MemoCustom2"), QStringLiteral("Cust_Select6")};
    const QStringList contactColumns = {QStringLiteral("Contact_Name"), QStringLiteral("Contact_Memo"),
                                        QStringLiteral("Contact_Select1")};
    const QStringList contractColumns = {QStringLiteral("Contract_Name"), QStringLiteral("User_Name"),
                                         QStringLiteral("Contract_Memo"), QStringLiteral("Contract_Describing")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Logging in again puts the limited group back, which matters after a case that switched
        // to the system group.
        kzLoginLimitedCustomerGroup(db(), *client, {});
        if (c.systemGroup)
            client->setRight_Module_ID(QString(kzSystemGroupId));
        client->SystemOptions()->AutoCreateCust_SerialNO = c.autoNumber;
        client->SystemOptions()->CanModifyRegDate = c.modifyRegDate;
        // New grids for every case, since hiding and locking stay on a column until something
        // reverses them.
        TKzGrid customers, contacts, contracts;
        for (const auto &[grid, fields] : {std::pair{&customers, customerColumns}, std::pair{&contacts, contactColumns},
                                           std::pair{&contracts, contractColumns}})
            for (const QString &field : fields)
                grid->addColumn(field);
        dm->CustomerGridView = &customers;
        dm->ContactGridView = &contacts;
        dm->ContractGridView = &contracts;
        ((*dm).*c.operation)(c.oper, c.value);
        // The grid to inspect follows from the operation. A new contact or contract setter in the
        // table must be added to these comparisons too, or its columns will be looked for in the
        // customer grid.
        const bool onContracts = c.operation == &Dm::SetContractMemoRight || c.operation == &Dm::SetContractBaseRight;
        const bool onContacts = c.operation == &Dm::SetContactBaseRight || c.operation == &Dm::SetContactDetailRight;
        TKzGrid &grid = onContracts ? contracts : onContacts ? contacts : customers;
        for (const auto &[field, state] : c.expected) {
            const KzGridColumn *column = grid.columnByField(QString::fromLatin1(field));
            ASSERT_NE(column, nullptr) << field;
            // Visibility is tested first, so a column that is both hidden and read-only counts as
            // 'h'.
            const char actual = !column->visible ? 'h' : column->readOnly ? 'r' : 'e';
            EXPECT_EQ(actual, state) << field;
        }
    }
    // The grids lived inside the loop and are gone by now, so the module must not keep their
    // addresses.
    dm->CustomerGridView = nullptr;
    dm->ContactGridView = nullptr;
    dm->ContractGridView = nullptr;
}

// A group whose rights tables lack the finance class: leaving the new-item
// row locks the finance columns quietly, and the read pass hides them, as for
// a group holding the class without the bits.
TEST_P(CustomerLookupEditingTest, AGroupWithoutTheFinanceClassSeesItsColumnsLockedOrHidden)
{
    kzLoginLimitedCustomerGroup(db(), *client, {});
    const QString group = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000ED");
    // The class is found by its name through a subselect, so the test need not know its key; the
    // one parameter left is the group.
    const QString financeOfGroup = QStringLiteral("Right_Module_ID=%1 and Right_Class_ID=(select Right_Class_ID from "
                                                  "Right_Class where Right_Class_Name='rcCustomersFinance')")
                                       .arg(db().p(1));
    db().exec(QStringLiteral("delete from Right_Group where ") + financeOfGroup, {group});
    // The group is left and entered again after the delete, so that the rights in force are the
    // ones without the finance row. The assertion that follows confirms it before anything else is
    // tried.
    client->setRight_Module_ID(QString(kzSystemGroupId));
    client->setRight_Module_ID(group);
    // For a missing class `CheckRight` throws instead of answering no. This is the error that
    // `SetEditCustomerRight` must not let through below.
    ASSERT_THROW(client->CheckRight(QStringLiteral("rcCustomersFinance"), rtEdit, roEdit), KzError);

    TKzGrid grid;
    // Cust_Name lies outside the finance group and serves as the control: it has to stay editable
    // through both passes.
    for (const char *field : {"Cust_Name", "Cust_Back", "Cust_TaxNo", "Cust_TaxPhone"})
        grid.addColumn(QString::fromLatin1(field));
    dm->CustomerGridView = &grid;
    // Gives the same letters as the table test above. The column is used without a null check, so
    // ask only for fields added to this grid.
    const auto state = [&grid](const char *field) {
        const KzGridColumn *column = grid.columnByField(QString::fromLatin1(field));
        return !column->visible ? 'h' : column->readOnly ? 'r' : 'e';
    };
    dm->NewCustomerItemRecord = false;
    // The missing class has to end as a refusal, with the finance columns locked but visible, and
    // not as an exception.
    EXPECT_NO_THROW(dm->SetEditCustomerRight());
    for (const char *field : {"Cust_Back", "Cust_TaxNo", "Cust_TaxPhone"})
        EXPECT_EQ(state(field), 'r') << field;
    EXPECT_EQ(state("Cust_Name"), 'e');
    // `HasRight` is used for the read pass because it answers for a missing class where
    // `CheckRight` throws. Its answer must be false here, since that is what turns the three
    // columns from 'r' to 'h'.
    dm->SetCustomersFinanceRight(roReadOnly,
                                 client->HasRight(QStringLiteral("rcCustomersFinance"), rtEdit, roReadOnly));
    for (const char *field : {"Cust_Back", "Cust_TaxNo", "Cust_TaxPhone"})
        EXPECT_EQ(state(field), 'h') << field;
    EXPECT_EQ(state("Cust_Name"), 'e');
    // The lookup of the missing class must not have reached the user as a message in either pass.
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // The grid is a local of this test, while the module lives on until TearDown.
    dm->CustomerGridView = nullptr;

    // The group gets its row back for the next tests of the run.
    db().exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                             "Right_Group_RightType) select Right_Class_ID || '-E', %1, Right_Class_ID, 63 "
                             "from Right_Class where Right_Class_Name='rcCustomersFinance'")
                  .arg(db().p(1)),
              {group});
}

// Runs each TEST_P above once per database, with the road's name in the test name.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerLookupEditingTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
