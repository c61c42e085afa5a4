#include <gtest/gtest.h>

#include "EngineTestDb.h"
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
        db.exec(QStringLiteral("insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', '\\x61626301'::bytea)"));
        db.exec(QStringLiteral("insert into Product_Num (Product_Num_ID, Product_Num_Amount) values ('N1', 2.5)"));
    } else {
        db.exec(QStringLiteral("insert into Document_File (Document_File_ID, Document_File_Content) values ('F1', x'61626301')"));
    }
    auto ro = db.connect();
    EXPECT_TRUE(ro->database().columnNames(QStringLiteral("Quote_Detail")).contains(QStringLiteral("Product_Serial"), Qt::CaseInsensitive));
    EXPECT_TRUE(ro->hasTable(QStringLiteral("Mail_Index")));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Index where Mail_Index_Text='M-1'")), 1);
    const KzDataPacket doc = ro->GetData(QStringLiteral("select Document_File_Content from Document_File where Document_File_ID='F1'"));
    ASSERT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(doc.rows.at(0).at(0).toString(), QStringLiteral("abc\x01"));
    if (pg) {
        for (const char *probe : {"select Product_Num_Amount from Product_Num", "select Product_Num from Stock_Detail",
                                  "select Product_Num from Sale_Order_Detail"}) {
            const KzDataPacket p = ro->GetData(QString::fromLatin1(probe) + QStringLiteral(" where 1=2"));
            EXPECT_EQ(p.fields.at(0).type, KzFieldType::Currency) << probe;
        }
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from information_schema.columns where data_type='double precision' "
                                          "and column_name in ('product_num', 'product_num_amount')")), 0);
        EXPECT_EQ(ro->GetData(QStringLiteral("select Product_Num_Amount from Product_Num")).rows.at(0).at(0).value<KzMoney>(),
                  KzMoney::fromUnits(25000));
    } else {
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_File where typeof(Document_File_Content)='blob'")), 0);
    }
    // Done once: a second connect finds everything current.
    TKzRemoteObject again;
    again.setDataBaseType(GetParam());
    QStringList writes;
    again.setStatementTrace([&](const QString &sql) {
        const QString s = sql.trimmed().toLower();
        if (s.startsWith(QLatin1String("alter")) || s.startsWith(QLatin1String("create")) || s.startsWith(QLatin1String("insert")))
            writes << sql;
    });
    again.ConnectDB(db.connStr());
    EXPECT_TRUE(writes.isEmpty()) << writes.join(u'\n').toStdString();
}

KZ_ENGINE_KINDS(UpgradeTest);
