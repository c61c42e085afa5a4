// The customer data module as other modules reach it through the registry
// ("CustomerManagerDMForm" as ICustomerManagerDM), and the query that lists a
// customer with its contacts, on a local SQLite file and on the throwaway
// PostgreSQL.
#include <gtest/gtest.h>

#include "CustomerDetailFixture.h"
#include "TestRows.h"
#include "client/core/KzDataSource.h"
#include "client/faces/KzCustomersServices.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The tests open the module through the base fixture and then work on it through the interface, so
// that what another module would see is compared with the module's own objects and with the stored
// rows.
class CustomerManagerDMFaceTest : public CustomerDetailTest
{
protected:
    // Looks the module up by its registry name and casts it to the interface. The result is null
    // while no module is registered, which the first test relies on.
    ICustomerManagerDM *registered()
    {
        return dynamic_cast<ICustomerManagerDM *>(
            client->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName)));
    }
    // Fetches the customer again through the data access instead of looking at the module's list,
    // so the value returned is the one that was really stored.
    QDateTime storedLastTime(const QString &custId)
    {
        KzDataSet row;
        row.setData(
            access->GetData(QStringLiteral("CustomerManagerDM_GetCustomer"), {QStringLiteral("Cust_ID")}, {custId}));
        return row.FieldByName(QStringLiteral("Cust_LastTime")).AsDateTime();
    }
};

TEST_P(CustomerManagerDMFaceTest, TheRegisteredDataModuleAnswersWithTheListsASaleReviewWritesInto)
{
    EXPECT_EQ(registered(), nullptr); // nothing to keep in step before the module exists

    TCustomerManagerDMForm *dm = openModule();
    ICustomerManagerDM *face = registered();
    // The cast gives the interface part of the same object, so equal pointers mean the registry
    // handed out this very module. It is an ASSERT because the lines below dereference `face`.
    ASSERT_EQ(face, static_cast<ICustomerManagerDM *>(dm));
    // Addresses are compared, not contents: the interface must expose the module's own datasets,
    // as a copy would not show later changes in the window.
    EXPECT_EQ(&face->customerDataSet(), &dm->CustomerDataSet);
    EXPECT_EQ(face->customerDataSource(), dm->CustomerDataSource);
    EXPECT_EQ(face->customerDataSource()->DataSet(), &face->customerDataSet());
    EXPECT_EQ(&face->saleDataSet(), &dm->SaleDataSet);

    // A review's change of a listed order reaches the customer window's sale
    // list through the face, unsaved.
    const QList<KzFieldDef> saleFields{{QStringLiteral("Sale_Order_ID"), KzFieldType::String, 38},
                                       {QStringLiteral("Sale_Order_Review"), KzFieldType::Boolean, 0},
                                       {QStringLiteral("Sale_Order_ReviewUserName"), KzFieldType::String, 50}};
    dm->SaleDataSet.CreateDataSet(saleFields);
    // Merging the change log makes the appended row count as loaded data. Without it the row
    // itself would be a pending change, and the final check for 0 changes could not tell whether
    // the sync had added one.
    auto addOrder = [](KzDataSet &ds, bool review, const QString &user) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Sale_Order_ID")).setAsString(QStringLiteral("S1"));
        ds.FieldByName(QStringLiteral("Sale_Order_Review")).setValue(review);
        ds.FieldByName(QStringLiteral("Sale_Order_ReviewUserName")).setAsString(user);
        ds.Post();
        ds.MergeChangeLog();
    };
    addOrder(dm->SaleDataSet, false, QString());
    KzDataSet reviewed;
    reviewed.CreateDataSet(saleFields);
    addOrder(reviewed, true, QStringLiteral("admin"));
    // Both datasets hold order S1. The listed one starts with review false and no user name, and
    // must end with the reviewed one's true and "admin".
    face->SyncSale(QStringLiteral("Sale_Order_ID"), QStringLiteral("S1"), reviewed, usModified);
    const QVariantMap row = dm->SaleDataSet.ValuesByKey(QStringLiteral("Sale_Order_ID"), QStringLiteral("S1"));
    EXPECT_TRUE(row.value(QStringLiteral("Sale_Order_Review")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("Sale_Order_ReviewUserName")).toString(), QStringLiteral("admin"));
    // The values were copied without being logged, so a later save of the sale list has nothing to
    // send for them.
    EXPECT_EQ(dm->SaleDataSet.ChangeCount(), 0);
}

TEST_P(CustomerManagerDMFaceTest, TheFacesStoredOperationsRunTheModulesOwn)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    ICustomerManagerDM *face = openModule();

    face->UpdateCust_LastTime(QStringLiteral("C-ONE"));
    // Compares the day alone; the time of day is left open.
    EXPECT_EQ(storedLastTime(QStringLiteral("C-ONE")).date(), QDate(2024, 3, 31));

    KzDataSet project;
    project.CreateDataSet({{QStringLiteral("Project_Name"), KzFieldType::String, 100},
                           {QStringLiteral("Cust_ID"), KzFieldType::String, 38},
                           {QStringLiteral("Project_BeginDate"), KzFieldType::DateTime, 0},
                           {QStringLiteral("Project_EndDate"), KzFieldType::DateTime, 0},
                           {QStringLiteral("Project_FactEndDate"), KzFieldType::DateTime, 0}});
    // The new record is blank and is never posted, as `CheckProject` reads it while it is being
    // edited. Name and customer are both missing, and the name is reported first; once it is
    // filled in, the customer is.
    project.Append();
    EXPECT_EQ(errorOf([&] { face->CheckProject(project); }), QStringLiteral("主题不能为空！"));
    project.FieldByName(QStringLiteral("Project_Name")).setAsString(QStringLiteral("新项目"));
    EXPECT_EQ(errorOf([&] { face->CheckProject(project); }), QStringLiteral("请先选择客户！"));
}

TEST_P(CustomerManagerDMFaceTest, TheContactsOfACustomerComeWithItsOwnerByNameOrByKey)
{
    // The owner's name and department in the result come through a chain: customer to user U-A,
    // user to department D-SALES. These rows have to exist for the two name checks in the loop.
    kzInsertLookup(db(), QStringLiteral("D-SALES"), QStringLiteral("Department"), QStringLiteral("销售部"));
    kzInsertUser(db(), QStringLiteral("U-A"), QStringLiteral("张三"), QStringLiteral("D-SALES"));
    // The apostrophe in the company name is deliberate test data: the lookup by name has to find
    // the customer with it.
    insert(QStringLiteral("Customers"),
           {{QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
            {QStringLiteral("User_ID"), QStringLiteral("U-A")},
            {QStringLiteral("Cust_Name"), QStringLiteral("甲'公司")},
            {QStringLiteral("Cust_Address"), QStringLiteral("北京路1号")}});
    insert(QStringLiteral("Customers"),
           {{QStringLiteral("Cust_ID"), QStringLiteral("C-BARE")},
            {QStringLiteral("User_ID"), QStringLiteral("U-A")},
            {QStringLiteral("Cust_Name"), QStringLiteral("空公司")},
            {QStringLiteral("Cust_Address"), QStringLiteral("上海路2号")}});
    contact(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("王五"));
    contact(QStringLiteral("K-2"), QStringLiteral("C-ONE"), QStringLiteral("李四"));

    // `param` names the column to filter by. A customer without contacts still yields one row with
    // an empty contact, which reads ":" when joined. An unknown name yields no rows, so its empty
    // address is never compared.
    const struct
    {
        const char *param, *value;
        QStringList contacts; // "id:name"
        const char *address;
    } cases[] = {
        {"Cust_Name", "甲'公司", {"K-1:王五", "K-2:李四"}, "北京路1号"},
        {"Customers.Cust_ID", "C-ONE", {"K-1:王五", "K-2:李四"}, "北京路1号"},
        {"Cust_Name", "空公司", {":"}, "上海路2号"},
        {"Cust_Name", "没有的公司", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("SetSale_OrderForm_GetContactbyCustomer"),
                                     {QString::fromUtf8(c.param)}, {QString::fromUtf8(c.value)}));
        QStringList contacts;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            contacts << rows.FieldByName(QStringLiteral("Contact_ID")).AsString() + u':'
                    + rows.FieldByName(QStringLiteral("Contact_Name")).AsString();
            EXPECT_EQ(rows.FieldByName(QStringLiteral("Cust_Address")).AsString(), QString::fromUtf8(c.address));
            EXPECT_EQ(rows.FieldByName(QStringLiteral("User_Name")).AsString(), QStringLiteral("张三"));
            EXPECT_EQ(rows.FieldByName(QStringLiteral("Department_Name")).AsString(), QStringLiteral("销售部"));
            // Checked for the customer without contacts as well, so the key must be filled even
            // where the contact columns are empty.
            EXPECT_FALSE(rows.FieldByName(QStringLiteral("Cust_ID")).AsString().isEmpty());
        }
        // Sorting makes the comparison independent of the order in which the database returns the
        // rows; K-1 then comes before K-2, as in the table.
        contacts.sort();
        EXPECT_EQ(contacts, c.contacts);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, CustomerManagerDMFaceTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
