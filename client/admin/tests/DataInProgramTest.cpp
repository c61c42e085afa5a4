#include <QStringList>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "client/admin/tests/ImportWorkbooks.h"
#include "common/engine/TKzRemoteObject.h"

namespace {

// The whole program imports a workbook of customers and one of products
// (into a chosen warehouse) through the wizard: on the embedded default and
// over TCP.
class DataInProgramRun : public PlaceProgramRun
{
};

TEST_P(DataInProgramRun, CustomersAndProductsFromWorkbooksThroughTheWizard)
{
    const QString data = importWorkbook(QString());
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("import customer excel ") + data + QStringLiteral("customers.xls 客户 admin"),
        QStringLiteral("import product excel ") + data + QStringLiteral("products.xls 商品 总仓"),
        QStringLiteral("import customer excel ") + data + QStringLiteral("missing.xls 客户 admin"),
        // A workbook that crashes FreeXL costs its reader only: the message,
        // and the program goes on to the next step.
        QStringLiteral("import customer excel ") + data + QStringLiteral("crashes-freexl.xls 客户 admin"),
        QStringLiteral("import customer excel ") + data + QStringLiteral("customers.xls 客户 admin"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("script: import result 共读取6行：新增4行，合并到已有记录1行，跳过1行，未能保存0行。")))
        << r.log.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("script: import result 甲公司"))) << r.log.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("script: import ok")), 3) << r.log.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("script: import failed: 文件不存在或无法读取：") + data
                               + QStringLiteral("missing.xls")))
        << r.log.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("script: import failed: 文件无法读取（读取时出错或超时）：crashes-freexl.xls")))
        << r.log.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("script: quit"));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where Cust_Name in ('甲公司', '丙公司')")), 2);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Product where Product_Name in ('笔', '纸', '墨')")), 3);
    // the chosen warehouse holds the stock the workbook gives
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Product_Num join Product on Product.Product_ID = "
                                        "Product_Num.Product_ID where Product_Num.Product_Storage_ID = '1' and "
                                        "Product_Name = '笔' and Product_Num_Amount = 10")),
              1);
}

INSTANTIATE_TEST_SUITE_P(Places, DataInProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
