// KzClient as a user runs it with the supplier window: log in, open the
// window by its main-window command, add two suppliers (numbered), delete
// one, set two columns over the list (a lookup and the memo); the database
// then holds the other alone, with both values. On the embedded default and
// against an application server on PostgreSQL over TCP.
#include <QImage>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"

namespace {

class ProvideProgramRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    ScriptedClientRun client;
};

TEST_P(ProvideProgramRun, AddsAndDeletesSuppliersThroughTheWindow)
{
    ProgramPlaceFolder place;
    if (!place.open(GetParam()))
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    const QString png = client.file(QStringLiteral("suppliers.png"));
    const QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                            QStringLiteral("command 52"),
                            QStringLiteral("supplier-add 留下的供应商"),
                            QStringLiteral("supplier-add  删除的供应商 "),
                            QStringLiteral("supplier-add 留下的供应商"),
                            QStringLiteral("grab ") + png,
                            QStringLiteral("keyword 删除的"),
                            QStringLiteral("tab 联系人"),
                            QStringLiteral("supplier-delete"),
                            QStringLiteral("tree 全部供应商"),
                            QStringLiteral("keyword 供应商"),
                            QStringLiteral("batch-set Provide_Rate A级"),
                            QStringLiteral("batch-set Provide_Memo 批量备注"),
                            QStringLiteral("batch-set 没有的列 A级"),
                            QStringLiteral("quit")};
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    TestMainDb &db = place.db();
    ASSERT_EQ(db.count(QStringLiteral("select count(*) from Provide")), 1) << r.log.toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Provide where Provide_Name=%1").arg(db.p(1)),
                       {QStringLiteral("留下的供应商")}),
              1);
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_GE(lines.size(), 6) << r.log.toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("script: command 52 -> window TProvideManagerForm"));
    // Two numbers in a row of the series; the name once only.
    ASSERT_TRUE(lines.at(2).startsWith(QStringLiteral("script: supplier-add ok "))) << lines.at(2).toStdString();
    ASSERT_TRUE(lines.at(3).startsWith(QStringLiteral("script: supplier-add ok "))) << lines.at(3).toStdString();
    const QString first = lines.at(2).section(QLatin1Char(' '), 3);
    const QString second = lines.at(3).section(QLatin1Char(' '), 3);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(lines.at(4), QStringLiteral("script: supplier-add failed: 该供应商名称已经存在！"));
    EXPECT_EQ(
        lines.mid(6),
        (QStringList{QStringLiteral("script: keyword -> 1 rows"), QStringLiteral("script: tab -> 0 rows"),
                     QStringLiteral("script: supplier-delete ok"), QStringLiteral("script: tree -> 1 rows"),
                     QStringLiteral("script: keyword -> 1 rows"), QStringLiteral("script: batch-set ok 1 rows"),
                     QStringLiteral("script: batch-set ok 1 rows"),
                     QStringLiteral("script: batch-set failed: no column 没有的列"), QStringLiteral("script: quit")}));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Provide where Provide_Rate=%1").arg(db.p(1)),
                       {QStringLiteral("A级")}),
              1);
    // The memo is one of the list's columns the batch update offers.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Provide where Provide_Memo=%1").arg(db.p(1)),
                       {QStringLiteral("批量备注")}),
              1);
    EXPECT_GE(QImage(png).width(), 400);
}

INSTANTIATE_TEST_SUITE_P(Places, ProvideProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
