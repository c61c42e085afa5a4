// The one mapping from a database's words to the system's texts: which
// failures are the database's own words, which of them say a key would be
// stored twice, and what the command catch point shows for them.
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "client/core/KzCommand.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

namespace {

TEST(DatabaseFailure, TellsTheDatabasesWordsFromTheSystemsTexts)
{
    // The rows mix SQLite wording, PostgreSQL wording in English and Chinese, and the system's own
    // messages. One of those says a name already exists and must still count as neither database
    // text nor duplicate.
    const struct
    {
        const char *text;
        bool database;
        bool duplicate;
    } cases[] = {
        {"UNIQUE constraint failed: Customers.Cust_SerialNO", true, true},
        {"forced failureinsert into Customers (Cust_ID, Cust_Name) values(?1,?2)", true, false},
        {"no such table: Cust_Active_List", true, false},
        {"ERROR:  duplicate key value violates unique constraint \"ix_customers_serial\"\n"
         "DETAIL:  Key (cust_serialno)=(上海01) already exists.",
         true, true},
        {"ERROR:  forced failure\nCONTEXT:  PL/pgSQL function kz_fail()", true, false},
        {"错误:  重复键违反唯一约束\"ix_customers_serial\"", true, true},
        {"数据已被其他用户修改，请刷新后重试！", false, false},
        {"事务中的操作失败，全部更改已撤销！", false, false},
        {"该客户名称已经存在！", false, false},
        {"“Cust_Name”的内容超过200个字符，请缩短后再保存！", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(kzIsDatabaseText(text), c.database) << c.text;
        // The duplicate test is combined with the database test because its answer matters only
        // for database words; the system's own "already exists" texts are settled by the first
        // half.
        EXPECT_EQ(kzIsDatabaseText(text) && kzIsDuplicateKeyText(text), c.duplicate) << c.text;
    }
}

TEST(DatabaseFailure, DatabaseWordsBecomeTheSystemsTextAndTheModulesOwnForADuplicate)
{
    const QString saveFailed = kzDefaultUiText(QStringLiteral("DM_DataAccessForm_SaveFailed"));
    // An empty text would equal the empty string that the helper below returns when nothing is
    // raised, and the comparison would prove nothing.
    ASSERT_FALSE(saveFailed.isEmpty());
    // Sends a text along the path of a failing save and returns the message that finally comes
    // out. The inner catch replaces database words with the general save text, while the bare
    // throw passes other texts on. The outer wrapper then puts the module's own text in place of a
    // duplicate.
    const auto raised = [](const QString &text, const QString &existsKey) -> QString {
        try {
            kzSaveWithExistsText(
                [&] {
                    try {
                        throw KzError(text);
                    } catch (const KzError &e) {
                        kzRaiseIfDatabaseText(e, QStringLiteral("DM_DataAccessForm_SaveFailed"));
                        throw;
                    }
                },
                existsKey);
        } catch (const KzError &e) {
            return e.message();
        }
        return QString();
    };
    const QString exists = QStringLiteral("CustomerForm_CustomerIsExisted");
    // The three outcomes in turn: a duplicate key gives the module's text, another database
    // failure gives the general save text, and a message from the system itself comes through
    // unchanged.
    EXPECT_EQ(raised(QStringLiteral("UNIQUE constraint failed: Customers.Cust_Name"), exists), kzUiText(exists));
    EXPECT_EQ(raised(QStringLiteral("forced failureinsert into Customers"), exists), saveFailed);
    EXPECT_EQ(raised(QStringLiteral("该客户编号已经存在!"), exists), QStringLiteral("该客户编号已经存在!"));
}

TEST(DatabaseFailure, TheCatchPointNeverShowsTheDatabasesWords)
{
    MessageRecorder messages;
    // Here nothing has mapped the error on its way, so the catch point supplies its own general
    // text, under a different key from the one for failed saves.
    const QString shown = kzDefaultUiText(QStringLiteral("DM_DataAccessForm_DatabaseFailed"));
    ASSERT_FALSE(shown.isEmpty());
    kzRunCommand([] { throw KzError(QStringLiteral("near \"selec\": syntax error")); });
    kzRunCommand([] { throw KzError(QStringLiteral("该客户名称已经存在！")); });
    // Comparing the whole list also proves that each command showed exactly one message, in order.
    EXPECT_EQ(messages.errors, (QStringList{shown, QStringLiteral("该客户名称已经存在！")}));
}

} // namespace
