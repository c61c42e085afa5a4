#include <QDate>
#include <QImage>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "client/core/KzSearchTemplate.h"
#include "common/schema/KzSchema.h"

// KzClient as a user runs it with the customer window: log in, the customer
// window is the first window, customers found by keyword (one with a quote in
// its name), and a second start shows the same. On the embedded default and
// against an application server on PostgreSQL over TCP.
namespace {

class CustomerWindowRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    // Customers of the system user: one due today, one with a quote in its
    // name, and a stranger's that nobody here may see.
    static void seed(TestMainDb &db)
    {
        db.exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-STRANGER', '赵六')"));
        const QDateTime today(QDate::currentDate(), QTime(11, 0));
        const struct
        {
            const char *id;
            QString owner;
            const char *name;
            QDateTime next;
        } rows[] = {
            {"C-TODAY", QString(kzSystemUserId), "今日回访贸易", today},
            {"C-QUOTE", QString(kzSystemUserId), "O'Brien 进出口", today.addDays(9)},
            {"C-OTHER", QString(kzSystemUserId), "普通回访公司", today.addDays(30)},
            {"C-STRANGER", QStringLiteral("U-STRANGER"), "别人的回访公司", today},
        };
        for (const auto &r : rows)
            db.exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name, Cust_NextTime) values "
                                   "(%1, %2, %3, %4)")
                        .arg(db.p(1), db.p(2), db.p(3), db.p(4)),
                    {QString::fromLatin1(r.id), r.owner, QString::fromUtf8(r.name), r.next});
        // A saved search of the system user: names containing "进出口".
        db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                               "values (%1, 'SearchTemplate', %2, %3, %4)")
                    .arg(db.p(1), db.p(2), db.p(3), db.p(4)),
                {QStringLiteral("TPL-1"), QString(kzSystemUserId), QStringLiteral("名称含进出口"),
                 kzSearchTemplateText({{QStringLiteral("4"), QStringLiteral("Cust_Name"), QStringLiteral("进出口"),
                                        QStringLiteral("1")}})});
    }

    // The same steps twice: what the first run shows, a restart shows again.
    // The pictures: the window as it opens, and after a keyword search.
    void runTwice(const QString &folder, const QString &picture)
    {
        const QString png = client.file(picture + QStringLiteral(".png"));
        const QString filledPng = client.file(picture + QStringLiteral("-keyword.png"));
        const QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                                QStringLiteral("command 29"),
                                QStringLiteral("grab ") + png,
                                QStringLiteral("keyword 回访"),
                                QStringLiteral("grab ") + filledPng,
                                QStringLiteral("keyword O'Brien"),
                                QStringLiteral("keyword 今日 回访"),
                                QStringLiteral("keyword %"),
                                QStringLiteral("keyword"),
                                QStringLiteral("tree 没有这个节点"),
                                QStringLiteral("tree 本周需联系的客户"),
                                QStringLiteral("tree 名称含进出口"),
                                QStringLiteral("quit")};
        const QStringList expected{
            QStringLiteral("script: login ok"),
            QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
            QStringLiteral("script: grab ") + png,
            QStringLiteral("script: keyword -> 2 rows"),
            QStringLiteral("script: grab ") + filledPng,
            QStringLiteral("script: keyword -> 1 rows"),
            QStringLiteral("script: keyword -> 0 rows"),
            QStringLiteral("script: keyword -> 3 rows"), // "%" matches as in every other window's keyword
            QStringLiteral("script: keyword -> message 查询内容不能为空！"),
            QStringLiteral("script: tree failed: no node 没有这个节点"),
            QStringLiteral("script: tree -> 1 rows"), // the preset: only today's of the week is the user's
            QStringLiteral("script: tree -> 1 rows"), // the saved search
            QStringLiteral("script: quit"),
        };
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            const ProgramRun r = client.run(folder, steps);
            ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
            EXPECT_EQ(ScriptedClientRun::scriptLines(r), expected) << r.log.toStdString();
            EXPECT_GE(QImage(png).width(), 400);
        }
    }

    ScriptedClientRun client;
};

} // namespace

TEST_P(CustomerWindowRun, FindsCustomersByKeywordTreeAndSavedSearchAcrossARestart)
{
    ProgramPlaceFolder place;
    if (!place.open(GetParam()))
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    seed(place.db());
    runTwice(place.path(),
             GetParam() == ProgramPlace::EmbeddedDefault ? QStringLiteral("customers-embedded")
                                                         : QStringLiteral("customers-tcp"));
}

INSTANTIATE_TEST_SUITE_P(Places, CustomerWindowRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);
