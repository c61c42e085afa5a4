#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include "EngineTestDb.h"
#include "common/engine/KzSchemaUpgrade.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

class UpgradeTest : public EngineKindTest
{
};

// An older database (a missing column, money held as floating point, document
// contents held as bytes, no mail index) is brought up to date on connect,
// and the next connect finds nothing left to do.
TEST_P(UpgradeTest, AnOlderDatabaseIsUpgradedInPlace)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    const bool pg = GetParam() == TKzDBType::ADO;
    db.exec(QStringLiteral("alter table Quote_Detail drop column Product_Serial"));
    db.exec(QStringLiteral("drop table Mail_Index"));
    db.exec(QStringLiteral("insert into Mail_Info (Mail_Info_ID) values ('M-1')"));
    if (pg) {
        db.exec(QStringLiteral("alter table Product_Num alter column Product_Num_Amount type double precision"));
        db.exec(QStringLiteral("alter table Stock_Detail alter column Product_Num type double precision"));
        db.exec(QStringLiteral("alter table Sale_Order_Detail alter column Product_Num type double precision"));
        db.exec(QStringLiteral("alter table Document_File alter column Document_File_Content type bytea "
                               "using convert_to(Document_File_Content, 'LATIN1')"));
        db.exec(QStringLiteral(
            "insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', '\\x61626301'::bytea)"));
        db.exec(QStringLiteral("insert into Product_Num (Product_Num_ID, Product_Num_Amount) values ('N1', 2.5)"));
    } else {
        db.exec(QStringLiteral(
            "insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', x'61626301')"));
    }
    auto ro = db.connect();
    EXPECT_TRUE(ro->database()
                    .columnNames(QStringLiteral("Quote_Detail"))
                    .contains(QStringLiteral("Product_Serial"), Qt::CaseInsensitive));
    EXPECT_TRUE(ro->hasTable(QStringLiteral("Mail_Index")));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Index where Mail_Index_Text='M-1'")), 1);
    const KzDataPacket doc =
        ro->GetData(QStringLiteral("select Document_File_Content from Document_File where Document_File_ID='F1'"));
    ASSERT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(doc.rows.at(0).at(0).toString(), QStringLiteral("abc\x01"));
    if (pg) {
        for (const char *probe : {"select Product_Num_Amount from Product_Num", "select Product_Num from Stock_Detail",
                                  "select Product_Num from Sale_Order_Detail"}) {
            const KzDataPacket p = ro->GetData(QString::fromLatin1(probe) + QStringLiteral(" where 1=2"));
            EXPECT_EQ(p.fields.at(0).type, KzFieldType::Currency) << probe;
        }
        EXPECT_EQ(db.count(QStringLiteral(
                      "select count(*) from information_schema.columns where data_type='double precision' "
                      "and column_name in ('product_num', 'product_num_amount')")),
                  0);
        EXPECT_EQ(
            ro->GetData(QStringLiteral("select Product_Num_Amount from Product_Num")).rows.at(0).at(0).value<KzMoney>(),
            KzMoney::fromUnits(25000));
    } else {
        EXPECT_EQ(
            db.count(QStringLiteral("select count(*) from Document_File where typeof(Document_File_Content)='blob'")),
            0);
    }
    // Done once: a second connect finds everything current.
    TKzRemoteObject again;
    again.setDataBaseType(GetParam());
    QStringList writes;
    again.setStatementTrace([&](const QString &sql) {
        const QString s = sql.trimmed().toLower();
        if (s.startsWith(QLatin1String("alter")) || s.startsWith(QLatin1String("create"))
            || s.startsWith(QLatin1String("insert")))
            writes << sql;
    });
    again.ConnectDB(db.connStr());
    EXPECT_TRUE(writes.isEmpty()) << writes.join(u'\n').toStdString();
}

// Tables, columns and indexes that the schema gained after a database was
// made are added on its next connect, with the schema's types and defaults.
TEST_P(UpgradeTest, WhatTheSchemaGainedReachesAnExistingDatabase)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('C1', 'before')"));
    db.exec(QStringLiteral("drop table Consignment"));
    db.exec(QStringLiteral("drop index IX_Customers_Name"));
    db.exec(QStringLiteral("alter table Customers drop column Cust_Demand5"));
    db.exec(QStringLiteral("alter table Customers drop column Cust_Memo"));
    auto ro = db.connect();
    EXPECT_TRUE(ro->hasTable(QStringLiteral("Consignment")));
    const QStringList columns = ro->database().columnNames(QStringLiteral("Customers"));
    EXPECT_TRUE(columns.contains(QStringLiteral("Cust_Demand5")));
    EXPECT_TRUE(columns.contains(QStringLiteral("Cust_Memo")));
    const QString indexes = GetParam() == TKzDBType::ADO
        ? QStringLiteral("select count(*) from pg_indexes where indexname='ix_customers_name'")
        : QStringLiteral("select count(*) from sqlite_master where type='index' and name='IX_Customers_Name'");
    EXPECT_EQ(db.count(indexes), 1);
    // The Boolean came back NOT NULL DEFAULT 0, also for the row that was there.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_Demand5=0")), 1);
    const KzDataPacket p =
        ro->GetData(QStringLiteral("select Cust_Demand5, Cust_Memo from Customers where Cust_ID='C1'"));
    EXPECT_EQ(p.fields.at(0).type, KzFieldType::Boolean);
    EXPECT_EQ(p.fields.at(1).type, KzFieldType::Memo);
    EXPECT_FALSE(p.rows.at(0).at(1).isValid());
    // The table is usable at once, with its money column exact.
    ro->ExecSQL(
        QStringLiteral("insert into Consignment (Consignment_ID, Consignment_Expense) values ('E1', 12.5)\ngo"));
    EXPECT_EQ(
        ro->GetData(QStringLiteral("select Consignment_Expense from Consignment")).rows.at(0).at(0).value<KzMoney>(),
        KzMoney::fromUnits(125000));
}

KZ_ENGINE_KINDS(UpgradeTest);

namespace {

// "table|column|type" lines, sorted, of what kzExistingColumns returns.
QStringList existingColumnLines(TKzDataBase &db)
{
    QStringList lines;
    const KzExistingColumns columns = kzExistingColumns(db);
    for (auto table = columns.cbegin(); table != columns.cend(); ++table)
        for (auto column = table->cbegin(); column != table->cend(); ++column)
            lines << table.key() + u'|' + column.key() + u'|' + column.value();
    lines.sort();
    return lines;
}

QStringList informationSchemaLines(TKzDataBase &db)
{
    QStringList lines;
    for (const KzRow &row :
         db.query(QStringLiteral("select table_name, column_name, data_type from information_schema.columns "
                                 "where table_schema = current_schema()"))
             .rows)
        lines << row.at(0).toString() + u'|' + row.at(1).toString() + u'|' + row.at(2).toString();
    lines.sort();
    return lines;
}

} // namespace

// The upgrade reads the columns from the catalogue; it must see exactly what
// information_schema shows, type names included, also for the columns a
// database may have gained by hand and for a user who may not see them all.
TEST(ExistingColumnsTest, PostgreSqlListsWhatInformationSchemaLists)
{
    KZ_REQUIRE_POSTGRES();
    EngineTestDb db(TKzDBType::ADO, EngineTestDb::Fresh);
    // Roles belong to the cluster, which parallel tests share.
    const QString role = QStringLiteral("kz_reader_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->bounded(1000000));
    for (const char *sql :
         {"create domain kz_amount as double precision", "create domain kz_amounts as numeric(19,4)[]",
          "create domain kz_nested as kz_amount", "create type kz_mood as enum ('calm', 'cross')",
          "create table kz_odd (k varchar(10), f kz_amount, fs kz_amounts, d kz_nested, m kz_mood, a integer[], "
          "b bytea, r real, gone integer, n numeric(19,4), t timestamp)",
          "alter table kz_odd drop column gone", "create table \"Kz_Mixed\" (\"Col\" integer)",
          "create view kz_view as select k, f from kz_odd", "create materialized view kz_kept as select 1 as one",
          "create sequence kz_counter", "create schema kz_other", "create table kz_other.kz_hidden (x integer)"})
        db.exec(QString::fromLatin1(sql));
    db.exec(QStringLiteral("create role %1").arg(role));
    db.exec(QStringLiteral("grant select (k, r) on kz_odd to %1").arg(role));

    TKzDataBase plain(KzDialect::PostgreSQL);
    plain.ConnectDB(db.connStr());
    const QStringList all = existingColumnLines(plain);
    EXPECT_EQ(all.join(u'\n').toStdString(), informationSchemaLines(plain).join(u'\n').toStdString());
    // The fixture shows what it is meant to.
    for (const char *line : {"kz_odd|f|double precision", "kz_odd|d|USER-DEFINED", "kz_odd|fs|ARRAY",
                             "kz_odd|m|USER-DEFINED", "kz_odd|a|ARRAY", "kz_odd|b|bytea", "kz_odd|r|real",
                             "kz_odd|n|numeric", "Kz_Mixed|Col|integer", "kz_view|f|double precision"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(line))) << line;
    for (const QString &line : all)
        EXPECT_FALSE(line.startsWith(u"kz_kept|") || line.startsWith(u"kz_counter|") || line.startsWith(u"kz_hidden|")
                     || line.startsWith(u"kz_odd|gone|"))
            << line.toStdString();

    plain.exec(QStringLiteral("set role %1").arg(role));
    const QStringList limited = existingColumnLines(plain);
    EXPECT_EQ(limited.join(u'\n').toStdString(), informationSchemaLines(plain).join(u'\n').toStdString());
    EXPECT_EQ(limited.join(u'\n').toStdString(), "kz_odd|k|character varying\nkz_odd|r|real");
    plain.DisConnectDB();
    db.exec(QStringLiteral("drop owned by %1").arg(role));
    db.exec(QStringLiteral("drop role %1").arg(role));
}
