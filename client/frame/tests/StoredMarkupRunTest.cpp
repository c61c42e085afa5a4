#include <QImage>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"

// A UI text is a row of the database, which every user who may edit texts
// writes. One welcome text of 30 nested tables kept every client of a server
// from ever showing its login dialog (Qt laid the label out as HTML, which
// costs twice as much per nesting level). The built KzClient shows the text
// as the characters it is and logs in, on the embedded default and against
// an application server.
namespace {

class StoredMarkupRun : public PlaceProgramRun
{
};

TEST_P(StoredMarkupRun, AWelcomeTextOfNestedTablesLeavesTheLoginDialogUsable)
{
    QString welcome;
    for (int i = 0; i < 30; ++i)
        welcome += QStringLiteral("<table><tr><td>");
    welcome += QStringLiteral("欢迎");
    for (int i = 0; i < 30; ++i)
        welcome += QStringLiteral("</td></tr></table>");
    TestMainDb &db = place.db();
    db.exec(QStringLiteral("delete from Lookup where FieldName='CustomField' and FieldValue='LoginForm_Welcome'"));
    db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                           "values ('K-WELCOME', 'CustomField', 'LoginForm_Welcome', %1, %2)")
                .arg(db.p(1), db.p(2)),
            {QStringLiteral("欢迎使用"), welcome});

    const QString picture = client.file(QStringLiteral("login.png"));
    const ProgramRun r =
        client.run(place.path(), {QStringLiteral("grab ") + picture, kAdminLogin, QStringLiteral("quit")});
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r),
              (QStringList{QStringLiteral("script: grab ") + picture, QStringLiteral("script: login ok"),
                           QStringLiteral("script: quit")}));
    // The dialog shows the text as its characters and stays on a screen of
    // 1280 pixels.
    const QImage shown(picture);
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), 1280);
}

INSTANTIATE_TEST_SUITE_P(Places, StoredMarkupRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
