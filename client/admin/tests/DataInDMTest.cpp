/*
 * Checks the import of customers, products, activities and address entries from a workbook, an
 * in-memory source or an ODBC source. A run has a fixed order: open() sets the source and its
 * table, the Get...List calls fill the mapping data sets and map the headings they recognise, and
 * the Import... call reads the rows and writes them. The tests then compare the rows in the
 * database with the report the module keeps, such as ResultLines, Merged, Skipped, Changed and
 * Refused. A finished customer run empties its mappings and releases its source, so a second run
 * needs the whole sequence again, while a product run keeps both.
 */
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "AdminFixture.h"
#include "ImportTestSource.h"
#include "client/admin/DataInDM.h"
#include "client/admin/tests/ImportOdbcDrivers.h"
#include "client/admin/tests/ImportWorkbooks.h"
#include "client/core/KzDataModule.h"
#include "client/testsupport/QStringPrinter.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/util/KzUtils.h"

namespace {

// Shares one data module between its helpers and the tests. The helpers ask the database directly,
// so they see what was written and not what the module believes it wrote.
class DataInDMTest : public AdminClientTest
{
protected:
    // The module's settings are put back here, because tests change them: one sets another
    // OwnerName. The owner is given by account name and ends up as that user's key in the records.
    void prepareSuite() override
    {
        dm = kzDataModule<TDataInDMForm>();
        ASSERT_NE(dm, nullptr);
        dm->OwnerName = QStringLiteral("admin");
        dm->OnIdle = nullptr;
    }

    qint64 count(const QString &sql, const QVariantList &binds = {}) { return base().count(sql, binds); }
    QVariant value(const QString &sql, const QVariantList &binds = {}) { return base().value(sql, binds); }
    // The n-th placeholder in the form the connected database wants. Tests insert it into the SQL
    // text and pass the values apart, in the same order.
    QString p(int n) { return base().p(n); }

    // Hands the source over to the module. The table is chosen within the source, so SetSource
    // comes first, and both come before the Get...List calls, which compare the table's headings
    // with the captions.
    void open(std::unique_ptr<KzImportSource> source, const QString &table)
    {
        dm->SetSource(std::move(source));
        dm->GetTableName(table);
    }

    // A database trigger that refuses one value of a column.
    void refuse(const QString &table, const QString &column, const QString &value)
    {
        // The name is built from the table alone, so a test can set one such trigger for each
        // table.
        const QString trigger = QStringLiteral("kz_refuse_%1").arg(table).toLower();
        if (base().type() == TKzDBType::ADO) {
            // PostgreSQL needs a function that the trigger calls. Its body stands in single
            // quotes, which is why the quotes inside it are doubled. The exception leaves the
            // running transaction unusable until it is rolled back.
            base().exec(QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                                       "'begin if new.%2 = ''%3'' then raise exception ''refused''; end if; "
                                       "return new; end'")
                            .arg(trigger, column, value));
            base().exec(QStringLiteral("create trigger %1 before insert on %2 for each row execute function %1()")
                            .arg(trigger, table));
            return;
        }
        // SQLite gets the trigger through a separate connection to the same file. The trigger is
        // stored in the file, so it holds for the client's connection as well.
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(base().name().toUtf8().constData(), &file), SQLITE_OK);
        // raise(abort) undoes the failing statement and leaves the transaction open, unlike the
        // PostgreSQL branch. The import has to cope with both.
        const QByteArray sql = QStringLiteral("create trigger %1 before insert on %2 when new.%3 = '%4' begin "
                                              "select raise(abort, 'refused'); end")
                                   .arg(trigger, table, column, value)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(file, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);
    }

    // Belongs to the data modules, not to the fixture. A new login makes those anew, after which
    // this pointer must be fetched again.
    TDataInDMForm *dm = nullptr;
};

TEST_P(DataInDMTest, CustomersFromAWorkbook)
{
    // Holds a number that one row of the workbook also carries, so that row must be left out.
    kzInsertRow(base(), QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("已有客户")},
                 {QStringLiteral("Cust_SerialNO"), QStringLiteral("C-TAKEN")}});
    open(kzOpenExcelSource(importWorkbook(QStringLiteral("customers.xls"))), QStringLiteral("客户"));
    dm->GetCustomerList();
    dm->GetContactList();
    // Headings equal to the captions are mapped at once.
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->CustDataSet, QStringLiteral("Cust_Name")), QStringLiteral("客户名称"));
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->CustDataSet, QStringLiteral("Cust_SerialNO")),
              QStringLiteral("客户编号"));
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->ContactDataSet, QStringLiteral("Contact_Name")),
              QStringLiteral("联系人"));
    // "备注" is a caption of both lists.
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->CustDataSet, QStringLiteral("Cust_Memo")), QStringLiteral("备注"));
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->ContactDataSet, QStringLiteral("Contact_Memo")), QStringLiteral("备注"));
    QStringList labels;
    // Collects the labels in a local list that the callback holds by reference, so the run has to
    // take place while this test is active.
    dm->OnProgress = [&](const QString &label, qint64, qint64) { labels << label; };
    dm->ImportData();

    const QString ownerId = client->GetUser_IDByName(QStringLiteral("admin"));
    // "甲公司 " and "甲公司" are one customer: the second row completes it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name=%1").arg(p(1)),
                    {QStringLiteral("甲公司")}),
              1);
    // The first row's memo stays. A later row for the same customer fills what is empty and does
    // not overwrite.
    EXPECT_EQ(value(QStringLiteral("select Cust_Memo from Customers where Cust_Name=%1").arg(p(1)),
                    {QStringLiteral("甲公司")})
                  .toString(),
              QStringLiteral("第一行"));
    EXPECT_EQ(
        value(QStringLiteral("select User_ID from Customers where Cust_Name=%1").arg(p(1)), {QStringLiteral("甲公司")})
            .toString(),
        ownerId);
    // Compared by its beginning, since the column may come back with a time after the date.
    EXPECT_TRUE(value(QStringLiteral("select Cust_RegTime from Customers where Cust_Name=%1").arg(p(1)),
                      {QStringLiteral("甲公司")})
                    .toString()
                    .startsWith(QStringLiteral("2024-03-05")));
    // Both rows for the customer keep their contacts, so merging the customer does not merge the
    // contacts.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact c join Customers p on c.Cust_ID=p.Cust_ID "
                                   "where p.Cust_Name=%1")
                        .arg(p(1)),
                    {QStringLiteral("甲公司")}),
              2);
    // A row of blanks is skipped, and so is its contact.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Contact where Contact_Name=%1").arg(p(1)), {QStringLiteral("王五")}),
        0);
    // A taken number: neither the customer nor its contact.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name=%1").arg(p(1)),
                    {QStringLiteral("乙公司")}),
              0);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Contact where Contact_Name=%1").arg(p(1)), {QStringLiteral("赵六")}),
        0);
    // A date with its time of day is not a date: the server's date.
    EXPECT_FALSE(value(QStringLiteral("select Cust_RegTime from Customers where Cust_Name=%1").arg(p(1)),
                       {QStringLiteral("丙公司")})
                     .toString()
                     .startsWith(QStringLiteral("2024-03-05")));
    // Every new customer got its own number.
    EXPECT_EQ(count(QStringLiteral("select count(distinct Cust_SerialNO) from Customers where Cust_ID<>'C-OLD'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_SerialNO is null or Cust_SerialNO=''")),
              0);
    // A customer whose demands the file leaves open must not end up with one set.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Demand1<>0")), 0);

    // The result counts the rows and lists every row left out or changed,
    // with the reason: a row without a name (and its contact), a number
    // taken, a date that was no date.
    const QString today = client->GetDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Empty lines part the report into a summary and its lists. The summary adds up: 3 new, 1
    // merged, 2 skipped and 0 refused make the 6 rows read. C-TAKEN appears twice, once in the
    // list of numbers already held and once as the reason for row 4.
    EXPECT_EQ(
        dm->ResultLines,
        (QStringList{QStringLiteral("导入操作已结束，但有的行没有导入或导入时有改动，详见下文。"),
                     QStringLiteral("要想看到导入的数据，请重新登陆！"),
                     QStringLiteral("共读取6行：新增3行，合并到已有记录1行，跳过2行，未能保存0行。"), QString(),
                     QStringLiteral("下列记录因系统已经存在而无法导入："), QStringLiteral("C-TAKEN"), QString(),
                     QStringLiteral("下列记录系统中已经存在，该行已合并到原有记录："), QStringLiteral("甲公司"),
                     QString(), QStringLiteral("下列行没有导入："),
                     QStringLiteral("第3行：客户名称为空，该行的联系人“王五”也没有导入"),
                     QStringLiteral("第4行：客户编号“C-TAKEN”已被其他记录使用"), QString(),
                     QStringLiteral("下列行导入时有改动："),
                     QStringLiteral("第5行：“登记日期”的值“2024-03-05 10:30:00”不是日期，已取当天日期") + today}));
    EXPECT_EQ(dm->RowsRead(), 6);
    // Rows that reached the database, whether new or merged: 3 + 1.
    EXPECT_EQ(dm->RowsImported(), 4);
    ASSERT_FALSE(labels.isEmpty());
    // The label ends in rows done and rows in total, so the last one shows that the count ran to
    // the end, skipped rows included.
    EXPECT_EQ(labels.last(), QStringLiteral("正在导入客户资料...,6/6"));
    // The run empties its mappings and lets the source go.
    EXPECT_EQ(dm->CustDataSet.RecordCount(), 0);
    EXPECT_EQ(dm->Source(), nullptr);
}

// Tries the conversion of single values without a run, on fields that have the types of the real
// tables.
TEST_P(DataInDMTest, ConversionRules)
{
    // Asks for a key that no record has, so the data set arrives without rows but with its fields
    // and their types.
    KzDataSet product;
    product.setData(DM_DataAccessForm->GetData(QStringLiteral("DataInForm_GetProduct"), {QStringLiteral("Product_ID")},
                                               {QStringLiteral("none")}));
    KzDataSet customer;
    customer.setData(DM_DataAccessForm->GetData(QStringLiteral("DataInForm_GetCustomer"), {QStringLiteral("Cust_ID")},
                                                {QStringLiteral("none")}));
    // One new record in each set serves the whole table of cases, with each case setting its field
    // afresh.
    product.Append();
    customer.Append();
    // before is what the field holds when the source value arrives, which matters because a filled
    // field is not overwritten.
    struct Case
    {
        KzDataSet *set;
        QString field;
        QVariant before;
        QVariant source;
        QString after; // the field's text afterwards; "<null>" for null
    };
    const QString null = QStringLiteral("<null>");
    // Money loses its currency sign and is rounded to four decimals, halves away from zero:
    // 0.00005 gives 0.0001 and -0.00005 gives -0.0001. A sign with no number gives null. A price
    // of 5 stays 5 when the file says 7. For a Boolean, false counts as not yet filled: TRUE and 2
    // turn it to true, 0 leaves a true one alone, and an unknown word changes nothing. A date with
    // a time is refused here and leaves null. Text keeps its blanks.
    const Case cases[] = {
        {&product, QStringLiteral("Product_Price"), {}, QStringLiteral("￥1200.50"), QStringLiteral("1200.5")},
        {&product, QStringLiteral("Product_Price"), {}, QStringLiteral(" 0.00005 "), QStringLiteral("0.0001")},
        {&product, QStringLiteral("Product_Price"), {}, QStringLiteral("-0.00005"), QStringLiteral("-0.0001")},
        {&product, QStringLiteral("Product_Price"), {}, QStringLiteral("￥"), null},
        {&product, QStringLiteral("Product_Price"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("5")},
        {&customer, QStringLiteral("Cust_NumberCustom1"), {}, QStringLiteral("1200.5"), QStringLiteral("1200.5")},
        {&customer, QStringLiteral("Cust_RegTime"), {}, QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05")},
        {&customer, QStringLiteral("Cust_LastTime"), {}, QStringLiteral("2024-03-05 10:30:00"), null},
        {&customer, QStringLiteral("Cust_NextTime"), {}, QStringLiteral("明天"), null},
        {&customer, QStringLiteral("Cust_Demand1"), false, QStringLiteral("TRUE"), QStringLiteral("true")},
        {&customer, QStringLiteral("Cust_Demand2"), true, QStringLiteral("0"), QStringLiteral("true")},
        {&customer, QStringLiteral("Cust_Demand3"), false, QStringLiteral("2"), QStringLiteral("true")},
        {&customer, QStringLiteral("Cust_Demand4"), false, QStringLiteral("也许"), QStringLiteral("false")},
        {&customer, QStringLiteral("Cust_Memo"), {}, QStringLiteral("  带空格  "), QStringLiteral("  带空格  ")},
        {&customer, QStringLiteral("Cust_Address"), QStringLiteral("旧"), QStringLiteral("新"), QStringLiteral("旧")},
        {&customer, QStringLiteral("Cust_Address"), {}, QVariant(), null},
    };
    for (const Case &c : cases) {
        KzField &f = c.set->FieldByName(c.field);
        f.setValue(c.before);
        TDataInDMForm::AssignSourceValue(c.source, f);
        QString shown;
        // Null is asked for first, so that it shows apart from zero, false and an empty text.
        if (f.IsNull())
            shown = null;
        else if (f.DataType() == KzFieldType::Boolean)
            shown = f.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
        else if (f.DataType() == KzFieldType::DateTime)
            shown = f.AsDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        else if (f.DataType() == KzFieldType::Currency)
            shown = f.AsCurrency().toString();
        else
            shown = f.AsString();
        EXPECT_EQ(shown, c.after) << c.field.toStdString() << " <- " << c.source.toString().toStdString();
    }
}

// The import writes rows in units. When one row fails, its unit is written again so that the good
// rows around it still go in.
TEST_P(DataInDMTest, AFailedRowCostsOnlyItselfAndItsUnitIsWrittenAgain)
{
    // One row fails on the customer and another on the contact, because the second kind must also
    // take back a customer that is itself acceptable.
    refuse(QStringLiteral("Customers"), QStringLiteral("Cust_Name"), QStringLiteral("客户150"));
    refuse(QStringLiteral("Contact"), QStringLiteral("Contact_Name"), QStringLiteral("坏联系人"));
    QList<QVariantList> rows;
    // The contact of row 20 is the refused one and the customer of row 150 is the other, so 201 of
    // the 203 rows can go in.
    for (int i = 1; i <= 203; ++i)
        rows << QVariantList{QStringLiteral("客户%1").arg(i),
                             i == 20 ? QStringLiteral("坏联系人") : QStringLiteral("联系人%1").arg(i)};
    open(std::make_unique<ImportTestSource>(QStringList{QStringLiteral("客户名称"), QStringLiteral("联系人")}, rows),
         QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 201);
    // The neighbours of the refused row, which show that the failure did not spread.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name in (%1, %2)").arg(p(1), p(2)),
                    {QStringLiteral("客户149"), QStringLiteral("客户151")}),
              2);
    // Neither the refused party nor, for a refused contact, its party.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name in (%1, %2)").arg(p(1), p(2)),
                    {QStringLiteral("客户150"), QStringLiteral("客户20")}),
              0);
    // The same number as the customers: a customer and its contact go in or stay out together.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact")), 201);
    // Numbers must stay distinct even though units were written a second time.
    EXPECT_EQ(count(QStringLiteral("select count(distinct Cust_SerialNO) from Customers")), 201);
    ASSERT_EQ(dm->Refused().size(), 2);
    // Compared by its beginning, since what follows is the reason and its wording depends on the
    // database. The entries come in the order of the rows.
    EXPECT_TRUE(dm->Refused().at(0).startsWith(QStringLiteral("第20行 客户20：")));
    EXPECT_TRUE(dm->Refused().at(1).startsWith(QStringLiteral("第150行 客户150：")));
    EXPECT_TRUE(dm->ResultLines.contains(QStringLiteral("下列行未能保存，其余各行已经导入：")));
}

// A unit written again row by row after one row failed counts a row merged
// into an existing record once: in the merged list and in the result's count.
TEST_P(DataInDMTest, ARowMergedInAUnitWrittenAgainIsCountedOnce)
{
    // The first row merges into this record before the second one fails. Writing the unit again
    // merges it a second time, and that repeat must leave no trace in the lists or counts.
    kzInsertRow(base(), QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("旧客户")}});
    refuse(QStringLiteral("Customers"), QStringLiteral("Cust_Name"), QStringLiteral("坏客户"));
    open(
        std::make_unique<ImportTestSource>(QStringList{QStringLiteral("客户名称"), QStringLiteral("联系人")},
                                           QList<QVariantList>{{QStringLiteral("旧客户"), QStringLiteral("联系人甲")},
                                                               {QStringLiteral("坏客户"), QStringLiteral("联系人乙")},
                                                               {QStringLiteral("新客户"), QStringLiteral("联系人丙")}}),
        QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    ASSERT_EQ(dm->Refused().size(), 1);
    EXPECT_EQ(dm->Merged(), QStringList{QStringLiteral("旧客户")});
    // One merged and one new row; the refused one is not counted.
    EXPECT_EQ(dm->RowsImported(), 2);
    // The four parts add up to the 3 rows read: 1 new, 1 merged, 0 skipped, 1 refused. A row
    // counted twice would break the sum.
    EXPECT_TRUE(
        dm->ResultLines.contains(QStringLiteral("共读取3行：新增1行，合并到已有记录1行，跳过0行，未能保存1行。")))
        << dm->ResultLines.join(u'\n').toStdString();
}

// New customers and contacts get keys of the GUID form that sort in the
// order of the rows, across units: each unit appends to the key indexes
// (what keeps a large import's commits small).
TEST_P(DataInDMTest, NewRecordsGetKeysInTheOrderOfTheirRows)
{
    QList<QVariantList> rows;
    // Three rows more than a unit holds, so the order is also checked where one unit ends and the
    // next begins.
    for (int i = 1; i <= TDataInDMForm::UnitRows + 3; ++i)
        rows << QVariantList{QStringLiteral("客户%1").arg(i), QStringLiteral("联系人%1").arg(i)};
    open(std::make_unique<ImportTestSource>(QStringList{QStringLiteral("客户名称"), QStringLiteral("联系人")}, rows),
         QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    ASSERT_TRUE(dm->Refused().isEmpty()) << dm->Refused().join(u'\n').toStdString();
    // An empty text sorts before a key, so the first comparison in the loop holds without a
    // special case.
    QString lastParty;
    QString lastContact;
    for (int i = 1; i <= rows.size(); ++i) {
        const QString party = value(QStringLiteral("select Cust_ID from Customers where Cust_Name=%1").arg(p(1)),
                                    {QStringLiteral("客户%1").arg(i)})
                                  .toString();
        // Searched with the key of its customer too, so this also shows that the contact is
        // attached to the right one.
        const QString contact =
            value(QStringLiteral("select Contact_ID from Contact where Contact_Name=%1 and Cust_ID=%2").arg(p(1), p(2)),
                  {QStringLiteral("联系人%1").arg(i), party})
                .toString();
        // 36 characters is a GUID with its hyphens and without braces. Upper case matters because
        // the keys are compared as text: mixed cases would sort apart from their values.
        ASSERT_TRUE(IsGUIDText(party) && party.size() == 36 && party == party.toUpper()) << party.toStdString();
        ASSERT_TRUE(IsGUIDText(contact) && contact.size() == 36 && contact == contact.toUpper())
            << contact.toStdString();
        // Names the row at which the order breaks. The check covers the step from one unit to the
        // next as well as the rows within one.
        EXPECT_LT(lastParty, party) << i;
        EXPECT_LT(lastContact, contact) << i;
        lastParty = party;
        lastContact = contact;
    }
}

// Within a unit the numbers are counted on from the last one claimed; a
// typed number moves the count past it, and an existing record given a
// number by the file claims it like a typed one.
TEST_P(DataInDMTest, NumbersCountOnWithinAUnitAndPastATypedOne)
{
    QString prefix;
    int length = 0;
    ASSERT_TRUE(client->SystemOptions()->serialSettings(QStringLiteral("CustomerNO"), &prefix, &length));
    // Builds a number the way the settings ask for it: the prefix, then the count filled with
    // zeros to the set length. With a length of 4, a count of 11 gives the prefix followed by
    // 0011. Taking both from the settings keeps the test valid for other defaults.
    const auto number = [&](int tail) { return prefix + QString::number(tail).rightJustified(length, u'0'); };
    kzInsertRow(base(), QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("旧客户")}});
    // Holds a number outside the counted series, which the second run uses. It does not move the
    // count, as the first new customer still gets 1.
    kzInsertRow(base(), QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-HOLDER")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("占号客户")},
                 {QStringLiteral("Cust_SerialNO"), QStringLiteral("C-TAKEN")}});
    const QStringList columns{QStringLiteral("客户名称"), QStringLiteral("客户编号")};
    // Traced row by row: 甲 takes 1, 乙 takes 2, 丙 brings 10 itself, and 丁 goes on with 11. The
    // second 甲 merges into the first and takes no number, so 戊 gets 12.
    open(std::make_unique<ImportTestSource>(columns,
                                            QList<QVariantList>{{QStringLiteral("甲"), QVariant()},
                                                                {QStringLiteral("乙"), QVariant()},
                                                                {QStringLiteral("丙"), number(10)},
                                                                {QStringLiteral("丁"), QVariant()},
                                                                {QStringLiteral("甲"), QVariant()},
                                                                {QStringLiteral("戊"), QVariant()}}),
         QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    EXPECT_TRUE(dm->Refused().isEmpty()) << dm->Refused().join(u'\n').toStdString();
    const struct
    {
        const char *name;
        int tail;
    } expected[] = {{"甲", 1}, {"乙", 2}, {"丙", 10}, {"丁", 11}, {"戊", 12}};
    for (const auto &e : expected)
        EXPECT_EQ(value(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name=%1").arg(p(1)),
                        {QString::fromUtf8(e.name)})
                      .toString(),
                  number(e.tail))
            << e.name;
    // The file names 甲 twice: one customer, its second row named as merged.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Customers where Cust_Name=%1").arg(p(1)), {QStringLiteral("甲")}),
        1);
    // Merging works within one run too: the second 甲 finds the customer that the first one made,
    // and the list names it once.
    EXPECT_EQ(dm->Merged(), QStringList{QStringLiteral("甲")});
    EXPECT_TRUE(dm->Reported().isEmpty());

    // An existing customer without a number, given one another holds: that
    // row is refused with the claim's message, the others are written.
    open(std::make_unique<ImportTestSource>(columns,
                                            QList<QVariantList>{{QStringLiteral("己"), QVariant()},
                                                                {QStringLiteral("旧客户"), QStringLiteral("c-taken")},
                                                                {QStringLiteral("庚"), QVariant()}}),
         QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    // A taken number refuses the row here, because it would change a customer that exists. For a
    // new customer the same conflict is listed as skipped.
    ASSERT_EQ(dm->Refused().size(), 1);
    EXPECT_TRUE(dm->Refused().at(0).startsWith(QStringLiteral("第2行 旧客户："))) << dm->Refused().at(0).toStdString();
    // The file has c-taken and the database C-TAKEN: numbers that differ in case alone count as
    // the same.
    EXPECT_TRUE(dm->Refused().at(0).contains(QStringLiteral("c-taken")));
    // The refused row leaves the existing customer as it was.
    EXPECT_TRUE(value(QStringLiteral("select Cust_SerialNO from Customers where Cust_ID='C-OLD'")).isNull());
    // The count goes on from the 12 of the run before. 庚 then gets 14 right after this 13, so the
    // refused row in between used up no number.
    EXPECT_EQ(value(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name=%1").arg(p(1)),
                    {QStringLiteral("己")})
                  .toString(),
              number(13));
    EXPECT_EQ(value(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name=%1").arg(p(1)),
                    {QStringLiteral("庚")})
                  .toString(),
              number(14));
}

// A cell beginning with the engine's raw marker is not an expression: its
// row is refused and no existing customer is taken for it.
TEST_P(DataInDMTest, ARowHoldingTheRawMarkerIsRefused)
{
    kzInsertRow(base(), QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("旧客户")}});
    // Read as an expression, this name would compare the column with itself and so match the
    // existing customer. The row must be refused before it gets that far.
    const QString forged = QString::fromLatin1(RawValueMarker) + QStringLiteral("Cust_Name");
    open(std::make_unique<ImportTestSource>(
             QStringList{QStringLiteral("客户名称"), QStringLiteral("联系人")},
             QList<QVariantList>{{QStringLiteral("甲"), QStringLiteral("张三")}, {forged, QStringLiteral("李四")}}),
         QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    ASSERT_EQ(dm->Refused().size(), 1);
    // The name is left out of the comparison, since it contains the marker.
    EXPECT_TRUE(dm->Refused().at(0).startsWith(QStringLiteral("第2行 "))) << dm->Refused().at(0).toStdString();
    EXPECT_TRUE(dm->Refused().at(0).endsWith(QStringLiteral("该行含有系统保留的文字，不能导入")));
    // The row's contact must not have been attached to the existing customer, and the next line
    // checks that this customer was not given a number either.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Cust_ID='C-OLD'")), 0);
    EXPECT_TRUE(value(QStringLiteral("select Cust_SerialNO from Customers where Cust_ID='C-OLD'")).isNull());
    // The existing customer and 甲, whose row stands before the refused one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 2);
}

// An error of the source is different from a refused row: it ends the run and reaches the caller,
// while the rows read before it stay written.
TEST_P(DataInDMTest, AValueOverABoundStopsAtItsRowAfterTheRowsBefore)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 5; ++i)
        rows << QVariantList{QStringLiteral("客户%1").arg(i)};
    auto source = std::make_unique<ImportTestSource>(QStringList{QStringLiteral("客户名称")}, rows);
    // Makes the source raise its error when row 4 is read, so rows 4 and 5 are not imported.
    source->failAtRow = 4;
    open(std::move(source), QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    EXPECT_EQ(errorOf([&] { dm->ImportData(); }), QStringLiteral("第4行超出限制"));
    // Rows 1 to 3, written although the unit they stood in was cut short.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 3);
}

TEST_P(DataInDMTest, ProductsTypesStockAndNumbers)
{
    kzInsertRow(base(), QStringLiteral("Product_Type"),
                {{QStringLiteral("Product_Type_ID"), QStringLiteral("T-A")},
                 {QStringLiteral("Product_Type_Name"), QStringLiteral("A")},
                 {QStringLiteral("Product_Type_ParentID"), QStringLiteral("1")}});
    // A type named B that stands under A and not under the root. The import looks for types right
    // under the root, so it must not settle for this one.
    kzInsertRow(base(), QStringLiteral("Product_Type"),
                {{QStringLiteral("Product_Type_ID"), QStringLiteral("T-DEEP")},
                 {QStringLiteral("Product_Type_Name"), QStringLiteral("B")},
                 {QStringLiteral("Product_Type_ParentID"), QStringLiteral("T-A")}});
    kzInsertRow(base(), QStringLiteral("Product"),
                {{QStringLiteral("Product_ID"), QStringLiteral("P-1")},
                 {QStringLiteral("Product_Type_ID"), QStringLiteral("T-A")},
                 {QStringLiteral("Product_SerialNO"), QStringLiteral("P-EXIST")},
                 {QStringLiteral("Product_Name"), QStringLiteral("旧纸")}});
    // The existing stock is 2 and the file says 5. The result shows whether the quantity is
    // replaced or added to.
    kzInsertRow(base(), QStringLiteral("Product_Num"),
                {{QStringLiteral("Product_Num_ID"), QStringLiteral("N-1")},
                 {QStringLiteral("Product_ID"), QStringLiteral("P-1")},
                 {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")},
                 {QStringLiteral("Product_Num_Amount"), 2}});
    open(kzOpenExcelSource(importWorkbook(QStringLiteral("products.xls"))), QStringLiteral("商品"));
    dm->GetProductList();
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->ProductDataSet, QStringLiteral("Product_Storage")),
              QStringLiteral("库存"));
    // No storage has this name. The stock then goes to the storage with the key 1, as the checks
    // below show.
    dm->ImportProductData(QStringLiteral("没有这个仓库"));
    // "B" exists only deeper in the tree: added once under the root, also
    // for the row whose product is skipped.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type where Product_Type_ParentID='1' and "
                                   "Product_Type_Name='B'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type where Product_Type_Name='A'")), 1);
    // The one present before and two new ones; the row without a name adds none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product")), 3);
    // A new product without a number takes the next one; its price is money.
    EXPECT_FALSE(
        value(QStringLiteral("select Product_SerialNO from Product where Product_Name='笔'")).toString().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_Name='笔' and Product_Price=1200.5")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num n join Product p on n.Product_ID=p.Product_ID "
                                   "where p.Product_Name='笔' and n.Product_Storage_ID='1' and "
                                   "n.Product_Num_Amount=10")),
              1);
    // The existing product keeps its name and type; its stock is replaced.
    EXPECT_EQ(value(QStringLiteral("select Product_Name from Product where Product_ID='P-1'")).toString(),
              QStringLiteral("旧纸"));
    // The row keeps its key and holds 5: replaced, since adding to the earlier 2 would give 7.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Product_Num where Product_Num_ID='N-1' and Product_Num_Amount=5")),
        1);
    // A zero quantity writes no stock row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num n join Product p on n.Product_ID=p.Product_ID "
                                   "where p.Product_Name='墨'")),
              0);
    // Named as the file has it, 纸, while the record keeps its name 旧纸. The two were therefore not
    // matched by name.
    EXPECT_EQ(dm->Merged(), QStringList{QStringLiteral("纸")});
    EXPECT_TRUE(dm->ResultLines.contains(QStringLiteral("纸")));
    // The row without a name is listed with its reason.
    EXPECT_EQ(dm->Skipped(), QStringList{QStringLiteral("第4行：商品名称为空")});
    // The product mapping and the source stay.
    EXPECT_GT(dm->ProductDataSet.RecordCount(), 0);
    EXPECT_NE(dm->Source(), nullptr);
}

TEST_P(DataInDMTest, ActivitiesFindTheirPartyByNamePerKind)
{
    // A customer and a supplier share one name, so the kind of the run must decide which of them
    // gets the activity.
    kzInsertRow(
        base(), QStringLiteral("Customers"),
        {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")}, {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")}});
    kzInsertRow(base(), QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), QStringLiteral("V-1")},
                 {QStringLiteral("Provide_Name"), QStringLiteral("甲公司")}});
    const QStringList columns{QStringLiteral("客户名称"), QStringLiteral("供应商名称"), QStringLiteral("主题"),
                              QStringLiteral("负责人")};
    // Two equal rows, one with an unknown name and one without a name. They cover writing, a party
    // that is not found, and an empty name.
    const QList<QVariantList> rows = {
        {QStringLiteral("甲公司"), QStringLiteral("甲公司"), QStringLiteral("拜访"), QStringLiteral("admin")},
        {QStringLiteral("甲公司"), QStringLiteral("甲公司"), QStringLiteral("拜访"), QStringLiteral("admin")},
        {QStringLiteral("无此公司"), QStringLiteral("无此公司"), QStringLiteral("电话"), QVariant()},
        {QVariant(), QVariant(), QStringLiteral("空"), QVariant()},
    };
    open(std::make_unique<ImportTestSource>(columns, rows), QStringLiteral("T"));
    dm->GetActiveList();
    dm->ActiveKind = 2; // suppliers
    dm->ImportActiveData();
    // No duplicate check: the same row twice gives two activities.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID='V-1' and Active_Type=0")), 2);
    // An activity is stored in two tables: this one holds the activity and Cust_Active_List ties
    // it to its party, with the supplier's key in the column Cust_ID. The counts must agree.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active")), 2);
    // The customer name in the file is ignored in a run for suppliers, although a customer of that
    // name exists.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Cust_Name='' and Provide_Name='甲公司'")),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where User_ID=%1").arg(p(1)),
                    {client->GetUser_IDByName(QStringLiteral("admin"))}),
              2);
    // Holds the names as they were read, so the row without one adds an empty entry. The reasons,
    // which differ for the two rows, stand in the skipped list.
    EXPECT_EQ(dm->Reported(), (QStringList{QStringLiteral("无此公司"), QString()}));
    EXPECT_TRUE(dm->ResultLines.contains(QStringLiteral("下列记录因系统没有对应的客户而无法导入：")));
    EXPECT_EQ(dm->Skipped(),
              (QStringList{QStringLiteral("第3行：系统中没有供应商名称为“无此公司”的记录"),
                           QStringLiteral("第4行：供应商名称为空")}));
}

TEST_P(DataInDMTest, AddressBookDuplicatesPerOwnerAndTheExactType)
{
    const QString owner = client->GetUser_IDByName(QStringLiteral("admin"));
    kzInsertUser(base(), QStringLiteral("U-OTHER"), QStringLiteral("别人"), kAdminDepartment);
    // Two types where one name is the beginning of the other. The run asks for the shorter, which
    // a search by prefix could mistake for the longer.
    kzInsertLookup(base(), QStringLiteral("L-LONG"), QStringLiteral("Address_List_Type"), owner);
    base().exec(QStringLiteral("update lookup set Entry='客户甲' where Lookup_ID='L-LONG'"));
    kzInsertLookup(base(), QStringLiteral("L-SHORT"), QStringLiteral("Address_List_Type"), owner);
    base().exec(QStringLiteral("update lookup set Entry='客户' where Lookup_ID='L-SHORT'"));
    kzInsertRow(base(), QStringLiteral("Address_List"),
                {{QStringLiteral("Address_List_ID"), QStringLiteral("A-1")},
                 {QStringLiteral("User_ID"), owner},
                 {QStringLiteral("Address_List_Type_ID"), QStringLiteral("L-LONG")},
                 {QStringLiteral("Address_List_Name"), QStringLiteral("张三")}});
    // The same name under another owner. Duplicates are looked for among the owner's own entries,
    // so this one must not be completed.
    kzInsertRow(base(), QStringLiteral("Address_List"),
                {{QStringLiteral("Address_List_ID"), QStringLiteral("A-2")},
                 {QStringLiteral("User_ID"), QStringLiteral("U-OTHER")},
                 {QStringLiteral("Address_List_Name"), QStringLiteral("李四")}});
    // The blank after the first name must not keep it from matching the existing entry, and a name
    // of blanks alone counts as empty.
    const QList<QVariantList> rows = {{QStringLiteral("张三 "), QStringLiteral("13900000001")},
                                      {QStringLiteral("李四"), QStringLiteral("13900000002")},
                                      {QStringLiteral("  "), QStringLiteral("13900000003")}};
    open(std::make_unique<ImportTestSource>(QStringList{QStringLiteral("姓名"), QStringLiteral("手机")}, rows),
         QStringLiteral("T"));
    dm->GetAddressListList();
    // The column is mapped by hand here, by writing its heading into SourceField of the row for
    // the target field.
    ASSERT_TRUE(dm->AddressListDataSet.Locate(QStringLiteral("FieldName"), QStringLiteral("Address_List_Mobile")));
    dm->AddressListDataSet.Edit();
    dm->AddressListDataSet.FieldByName(QStringLiteral("SourceField")).setAsString(QStringLiteral("手机"));
    dm->AddressListDataSet.Post();
    dm->AddressListType = QStringLiteral("客户");
    dm->ImportAddressListData();
    // The owner's entry is completed and keeps its type; the other owner's
    // name gives a new entry, filed under exactly the chosen type.
    EXPECT_EQ(
        value(QStringLiteral("select Address_List_Mobile from Address_List where Address_List_ID='A-1'")).toString(),
        QStringLiteral("13900000001"));
    EXPECT_EQ(
        value(QStringLiteral("select Address_List_Type_ID from Address_List where Address_List_ID='A-1'")).toString(),
        QStringLiteral("L-LONG"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List where Address_List_Name='李四' and User_ID=%1 "
                                   "and Address_List_Type_ID='L-SHORT'")
                        .arg(p(1)),
                    {owner}),
              1);
    // The two from before and the one new entry; the completed entry and the skipped row add none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List")), 3);
    EXPECT_EQ(dm->Merged(), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(dm->Skipped(), QStringList{QStringLiteral("第3行：姓名为空")});

    // An owner without types: the default type is made for the run.
    const QList<QVariantList> more = {{QStringLiteral("王五"), QVariant()}};
    open(std::make_unique<ImportTestSource>(QStringList{QStringLiteral("姓名"), QStringLiteral("手机")}, more),
         QStringLiteral("T"));
    // The mapping is filled again for the new source before the next run.
    dm->GetAddressListList();
    // This user was inserted above and has no types. The chosen type belongs to the other owner,
    // so it cannot be used and a default one is made.
    dm->OwnerName = QStringLiteral("别人");
    dm->AddressListType = QStringLiteral("客户");
    dm->ImportAddressListData();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List a join lookup l on "
                                   "a.Address_List_Type_ID=l.Lookup_ID where a.Address_List_Name='王五' and "
                                   "l.Entry='默认类型' and l.FieldValue='U-OTHER'")),
              1);
}

TEST_P(DataInDMTest, EachRunChecksItsRightAgain)
{
    // Goes on when the fixture is ready and has no server; otherwise the test ends here.
    if (!ready || server)
        return;
    // The group has a right for products but none for the general import, so a customer run has to
    // be refused.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-LIMITED"),
                        {{QStringLiteral("rcDataIn"), 0}, {QStringLiteral("rcDataInProduct"), 16}});
    // The new login made the data modules anew.
    dm = kzDataModule<TDataInDMForm>();
    ASSERT_NE(dm, nullptr);
    open(std::make_unique<ImportTestSource>(QStringList{QStringLiteral("客户名称")},
                                            QList<QVariantList>{{QStringLiteral("甲公司")}}),
         QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    // Filling the mappings went through without the right. The check stands in the run itself,
    // which is the step that writes.
    EXPECT_EQ(errorOf([&] { dm->ImportData(); }), QStringLiteral("你没有使用该功能的权限！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 0);
}

// What the result says of each row that did not go in as it was read: the
// row without a name and its contact, the date that became today, the
// Boolean that was no Boolean, and a name longer than its column, refused
// alike on both databases (the embedded one kept it whole).
TEST_P(DataInDMTest, EveryRowLeftOutOrChangedIsListedWithItsReason)
{
    // Longer than the name column in characters. The length is counted in characters and not in
    // bytes, as the message below with its 242 shows.
    const QString longName = QString(242, QChar(0x957F)); // 长 × 242
    const QStringList columns{QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("登记日期"),
                              QStringLiteral("客户需求1")};
    // Rows 1, 4 and 5 go in, the first and the fourth with a value changed or dropped. Row 2 is
    // skipped for its blank name, and rows 3 and 6 are refused for their length.
    const QList<QVariantList> rows = {
        {QStringLiteral("甲公司"), QStringLiteral("张三"), QStringLiteral("2024-13-45"), QVariant()},
        {QStringLiteral(" "), QStringLiteral("李四"), QVariant(), QVariant()},
        {longName, QStringLiteral("王五"), QVariant(), QVariant()},
        {QStringLiteral("乙公司"), QVariant(), QStringLiteral("2024-03-05"), QStringLiteral("也许")},
        // the bound itself: 200 characters go in, 201 do not
        {QString(200, QChar(0x4E19)), QVariant(), QVariant(), QVariant()},
        {QString(201, QChar(0x4E01)), QVariant(), QVariant(), QVariant()},
    };
    open(std::make_unique<ImportTestSource>(columns, rows), QStringLiteral("T"));
    dm->GetCustomerList();
    dm->GetContactList();
    dm->ImportData();
    const QString today = client->GetDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dm->Skipped(), QStringList{QStringLiteral("第2行：客户名称为空，该行的联系人“李四”也没有导入")});
    // A faulty date in this column is replaced by today's date, while a faulty Boolean is just
    // left out. The report names the field by its caption, 需求1, even though the file's heading was
    // 客户需求1.
    EXPECT_EQ(dm->Changed(),
              (QStringList{QStringLiteral("第1行：“登记日期”的值“2024-13-45”不是日期，已取当天日期") + today,
                           QStringLiteral("第4行：“需求1”的值“也许”无法识别，没有导入")}));
    // A name that is too long refuses the row; it is not cut to fit.
    ASSERT_EQ(dm->Refused().size(), 2);
    EXPECT_EQ(dm->Refused().first(),
              QStringLiteral("第3行 ") + longName + QStringLiteral("：“客户名称”有242个字符，超过了200个字符的长度"));
    EXPECT_EQ(dm->Refused().last(),
              QStringLiteral("第6行 ") + QString(201, QChar(0x4E01))
                  + QStringLiteral("：“客户名称”有201个字符，超过了200个字符的长度"));
    // 3 new, 0 merged, 1 skipped and 2 refused make 6. A row whose value was changed still counts
    // as new.
    EXPECT_EQ(dm->ResultLines.value(2),
              QStringLiteral("共读取6行：新增3行，合并到已有记录0行，跳过1行，未能保存2行。"));
    // Refused, skipped or changed rows must not be followed by the line that reports complete
    // success.
    EXPECT_FALSE(dm->ResultLines.contains(QStringLiteral("导入操作已顺利完成！")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name=%1").arg(p(1)),
                    {QString(200, QChar(0x4E19))}),
              1);
    // The contacts of the skipped row and of the refused row stay out together with their
    // customers.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Contact_Name in ('李四', '王五')")), 0);
}

// The captions the import's own description gives are headings too: stock
// from a column headed 库存数量, a contact's address from 联系人地址, the
// demands from 客户需求N and an activity's content from 活动内容.
TEST_P(DataInDMTest, TheImportsOwnCaptionsAreRecognisedAsHeadings)
{
    // No rows are needed, since the headings are compared with the captions when the lists are
    // filled.
    open(std::make_unique<ImportTestSource>(
             QStringList{QStringLiteral("联系人地址"), QStringLiteral("客户需求3"), QStringLiteral("活动内容")},
             QList<QVariantList>{}),
         QStringLiteral("T"));
    dm->GetContactList();
    dm->GetCustomerList();
    dm->GetActiveList();
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->ContactDataSet, QStringLiteral("Contact_Address")),
              QStringLiteral("联系人地址"));
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->CustDataSet, QStringLiteral("Cust_Demand3")),
              QStringLiteral("客户需求3"));
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->ActiveDataSet, QStringLiteral("Cust_Active_Msg")),
              QStringLiteral("活动内容"));

    const QList<QVariantList> rows = {{QStringLiteral("A"), QStringLiteral("尺"), QStringLiteral("7")},
                                      {QStringLiteral("A"), QStringLiteral("规"), QStringLiteral("很多")}};
    open(std::make_unique<ImportTestSource>(
             QStringList{QStringLiteral("商品类别"), QStringLiteral("商品名称"), QStringLiteral("库存数量")}, rows),
         QStringLiteral("T"));
    dm->GetProductList();
    EXPECT_EQ(TDataInDMForm::MappedSource(dm->ProductDataSet, QStringLiteral("Product_Storage")),
              QStringLiteral("库存数量"));
    // Without a storage name the stock goes to the storage with the key 1.
    dm->ImportProductData(QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num n join Product p on n.Product_ID=p.Product_ID "
                                   "where p.Product_Name='尺' and n.Product_Storage_ID='1' and "
                                   "n.Product_Num_Amount=7")),
              1);
    // A quantity that is no number writes no stock, and says so.
    EXPECT_EQ(dm->Changed(), QStringList{QStringLiteral("第2行：“库存”的值“很多”无法识别，没有导入")});
}

// An ODBC source (the real SQLite driver) whose name column is a BLOB and
// whose texts are GBK: every row is imported with its text decoded, and a
// row whose name is no text in any set, or holds a NUL, is refused, named.
// The result counts what went in and what did not.
TEST_P(DataInDMTest, AnOdbcSourceWithABlobNameColumnAndGbkTexts)
{
    importOdbcFolder();
    // The folder and the database in it are deleted when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("source.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table 客户 (名称 blob, 备注 text)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into 客户 values (?, ?)", -1, &insert, nullptr), SQLITE_OK);
    const auto gbk = [](const QString &text) {
        QStringEncoder encoder("GBK");
        // Naming the type QByteArray makes the encoder convert here. encode() returns an object
        // that refers to the encoder, which is gone once the lambda has returned.
        const QByteArray bytes = encoder.encode(text);
        return bytes;
    };
    // Names in GBK and in UTF-8 are mixed, so the character set has to be found for each value and
    // not once for the source. The explicit length 5 keeps the NUL and the byte after it, which
    // would otherwise end the array early.
    const QList<QPair<QByteArray, QByteArray>> rows = {
        {gbk(QStringLiteral("甲公司")), gbk(QStringLiteral("老客户"))},
        {QStringLiteral("乙公司").toUtf8(), QStringLiteral("新客户").toUtf8()},
        {QByteArray("\xff\xfe\x80"), QByteArray("x")},
        {gbk(QStringLiteral("丙公司")), QByteArray()},
        {QByteArray("\xe4\xb8\x81\x00x", 5), QByteArray("y")},
        {gbk(QStringLiteral("丁公司")), QByteArray()},
    };
    for (const auto &[name, memo] : rows) {
        // A statement that has been stepped must be reset before values are bound to it again.
        // Before the first step this does nothing.
        sqlite3_reset(insert);
        // Bound with its length, so a NUL inside the name is stored too. SQLITE_TRANSIENT makes
        // SQLite take its own copy of the bytes.
        sqlite3_bind_blob(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // An empty memo is stored as null. The others are bound as text although some are GBK,
        // which SQLite stores without checking the encoding.
        if (memo.isEmpty())
            sqlite3_bind_null(insert, 2);
        else
            sqlite3_bind_text(insert, 2, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    }
    // The statement goes before the connection, which SQLite would otherwise refuse to close. Both
    // are finished before the ODBC driver opens the file.
    sqlite3_finalize(insert);
    sqlite3_close(db);

    KzOdbcSettings settings;
    settings.kind = KzOdbcSettings::Kind::Other;
    settings.dataSource = QStringLiteral("DRIVER={KzSQLite};Database=") + file;
    open(kzOpenOdbcSource(settings), QStringLiteral("客户"));
    dm->GetCustomerList();
    dm->GetContactList();
    // The heading 名称 is not the caption 客户名称, so the columns are assigned by hand.
    for (const auto &[field, column] : {std::pair{QStringLiteral("Cust_Name"), QStringLiteral("名称")},
                                        std::pair{QStringLiteral("Cust_Memo"), QStringLiteral("备注")}}) {
        ASSERT_TRUE(dm->CustDataSet.Locate(QStringLiteral("FieldName"), field));
        dm->CustDataSet.Edit();
        dm->CustDataSet.FieldByName(QStringLiteral("SourceField")).setAsString(column);
        dm->CustDataSet.Post();
    }
    dm->ImportData();
    // The memo was stored as GBK bytes and must arrive as readable text, as must the name by which
    // it is looked up.
    EXPECT_EQ(value(QStringLiteral("select Cust_Memo from Customers where Cust_Name=%1").arg(p(1)),
                    {QStringLiteral("甲公司")})
                  .toString(),
              QStringLiteral("老客户"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name in ('乙公司', '丙公司', '丁公司')")),
              3);
    // Four of the six: the two refused rows must not have left a customer with a damaged or
    // shortened name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 4);
    // The name could not be read, so nothing stands between the row number and the colon. The
    // message names the column by its heading in the source.
    EXPECT_EQ(dm->Refused(),
              (QStringList{QStringLiteral("第3行 ：“名称”列的文字无法按数据源的字符集读取"),
                           QStringLiteral("第5行 ：“名称”列的文字无法按数据源的字符集读取")}));
    EXPECT_EQ(dm->ResultLines.value(0), QStringLiteral("导入操作已结束，但有的行没有导入或导入时有改动，详见下文。"));
    // 4 new and 2 refused make the 6 rows read, so rows that could not be decoded still count as
    // read.
    EXPECT_EQ(dm->ResultLines.value(2),
              QStringLiteral("共读取6行：新增4行，合并到已有记录0行，跳过0行，未能保存2行。"));
}

// Runs the tests above on three roads: both local databases and PostgreSQL over TCP. The test for
// the missing right ends early where the fixture has a server.
INSTANTIATE_TEST_SUITE_P(Roads, DataInDMTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpPostgres),
                         testRoadName);

} // namespace
