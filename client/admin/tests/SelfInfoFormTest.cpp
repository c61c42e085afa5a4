// The own company dialog: the first row edited, a new one only on an empty
// table and stored on OK even untouched, two first saves giving one row,
// texts trimmed, the right checked, on each road.
#include <QLineEdit>

#include <memory>

#include "AdminFixture.h"
#include "client/admin/SelfInfo.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

class SelfInfoFormTest : public AdminClientTest
{
protected:
    qint64 rows() { return base().count(QStringLiteral("select count(*) from SelfInfo")); }
    QString stored(const char *field)
    {
        return base().value(QStringLiteral("select %1 from SelfInfo").arg(QString::fromLatin1(field))).toString();
    }
    std::unique_ptr<TSelfInfoForm> open() { return std::unique_ptr<TSelfInfoForm>(CreateForm<TSelfInfoForm>()); }
    static QLineEdit *edit(TSelfInfoForm &form, const char *field)
    {
        return form.findChild<QLineEdit *>(QString::fromLatin1(field));
    }
    // Types the text into the field's edit as a user does.
    static void type(TSelfInfoForm &form, const char *field, const QString &text)
    {
        QLineEdit *box = edit(form, field);
        ASSERT_NE(box, nullptr) << field;
        box->setText(text);
        Q_EMIT box->textEdited(text);
        Q_EMIT box->editingFinished();
    }
};

TEST_P(SelfInfoFormTest, UntouchedNewRowIsStoredOnceThenEdited)
{
    // Cancel on an empty table stores nothing
    open()->reject();
    EXPECT_EQ(rows(), 0);
    // OK on an untouched new row stores its key alone
    {
        auto form = open();
        const QString key = kzFieldText(form->ClientDataSet1, QStringLiteral("SelfInfo_ID"));
        EXPECT_EQ(key.size(), 36);
        form->KzButton1Click();
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(stored("SelfInfo_ID"), key);
    }
    // the next opening edits that row; texts are trimmed
    auto form = open();
    type(*form, "SelfInfo_Name", QStringLiteral("  天津科正软件公司  "));
    type(*form, "SelfInfo_PostCode", QStringLiteral("300000 "));
    form->KzButton1Click();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored("SelfInfo_Name"), QStringLiteral("天津科正软件公司"));
    EXPECT_EQ(stored("SelfInfo_PostCode"), QStringLiteral("300000"));
    EXPECT_EQ(edit(*open(), "SelfInfo_Name")->text(), QStringLiteral("天津科正软件公司"));
}

TEST_P(SelfInfoFormTest, TwoFirstSavesGiveOneRowAndTheRightIsChecked)
{
    // both opened on the empty table; the second save edits the row the
    // first stored
    auto first = open();
    auto second = open();
    type(*first, "SelfInfo_Name", QStringLiteral("甲公司"));
    type(*second, "SelfInfo_Name", QStringLiteral("乙公司"));
    first->DoAction();
    second->DoAction();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored("SelfInfo_Name"), QStringLiteral("乙公司"));
    // without the system right of rcSelf nothing is saved
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-NOSELF"), {{QStringLiteral("rcSelf"), 0}});
    auto limited = open();
    type(*limited, "SelfInfo_Name", QStringLiteral("丙公司"));
    EXPECT_EQ(errorOf([&] { limited->DoAction(); }), QStringLiteral("你没有使用该功能的权限！"));
    EXPECT_EQ(stored("SelfInfo_Name"), QStringLiteral("乙公司"));
}

// A picture of the dialog (looked at by the developer).
TEST_P(SelfInfoFormTest, Picture)
{
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    auto form = open();
    type(*form, "SelfInfo_Name", QStringLiteral("天津科正软件有限公司"));
    form->show();
    kzGrabWidget(form.get(), QStringLiteral("self-info"));
}

INSTANTIATE_TEST_SUITE_P(Roads, SelfInfoFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpSqlite,
                                           TestRoad::TcpPostgres),
                         testRoadName);

} // namespace
